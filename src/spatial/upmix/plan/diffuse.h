// Spreads a node's ambience over all its outputs. For loudspeakers it adds three signals made of delayed ambience, so
// that the outputs do not carry copies of one another; the delays run from 31 slots in the bass to one in the treble.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/complex.h"

// The delay lines of all bins lie end to end in one ring, which turns by an entry per slot.
struct tav_gmx_pvt_ngcs_decorrelator {
    struct Entry {
        vmr_complex a;
        vmr_complex b;
    };
    static constexpr uint32_t kRingLength = 1024;

    std::array<Entry, kRingLength> ring;
    uint32_t position;
};

extern "C" {

// All three empty the delay lines.
void TAV_GMX_PVT_init_hcqmf_3ch_decorr(tav_gmx_pvt_ngcs_decorrelator* decorrelator);
void TAV_GMX_PVT_ngcs_diffuse_init(tav_gmx_pvt_ngcs_decorrelator* decorrelator);
void TAV_GMX_PVT_ngcs_diffuse_reset(tav_gmx_pvt_ngcs_decorrelator* decorrelator);

// One slot: reads the two ambience rows at the start of `components` and writes the three rows after them.
void TAV_GMX_PVT_calc_hcqmf_3ch_decorr(tav_gmx_pvt_ngcs_decorrelator* decorrelator, vmr_complex* const* components);

// One slot: adds gains[output][band][component] times each component to each output. With two components the
// decorrelator stands still.
void TAV_GMX_PVT_ngcs_diffuse_run(tav_gmx_pvt_ngcs_decorrelator* decorrelator, vmr_complex* const* outputs,
                                  vmr_complex* const* components, const float* gains, uint32_t component_count,
                                  uint32_t output_count, const uint32_t* band_ends);
}
