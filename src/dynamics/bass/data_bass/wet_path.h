// The steps by which the data bass makes a block's harmonics, in their order. They run once the block is in the delay
// ring and before the ring advances.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/complex_math.h"
#include "dynamics/bass/data_bass/data_bass.h"

namespace tav {

// One block of a complex time signal.
struct WetRow {
    std::array<float, kWetSamples> re;
    std::array<float, kWetSamples> im;

    Complex4 load(uint32_t n) const { return {F4::load(&re[n]), F4::load(&im[n])}; }
    void store(uint32_t n, Complex4 x) {
        x.re.store(&re[n]);
        x.im.store(&im[n]);
    }
};

// Of one channel, a row for each source band. The harmonics of all bands end up in the first.
using WetRows = std::array<WetRow, kSourceBands>;

// Of one channel, each slot's filterbank bands, which the split replaces by hybrid bins.
using WetSlots = std::array<std::array<vmr_complex, kSplitBins>, kSlots>;

}  // namespace tav

extern "C" {

// From the source bins to time signals of a steady magnitude. `source_buffer` has room for `slots` values.
void TAV_GMX_PVT_data_bass_subqmf_synthesis(tav_gmx_pvt_data_bass_state* state,
                                            const tav_gmx_pvt_data_bass_coefs* coefs, uint32_t channels, uint32_t slots,
                                            vmr_complex* source_buffer, tav::WetRows* wet_rows, void* scratch);

void TAV_GMX_PVT_data_bass_harmonic_generate(const tav_gmx_pvt_data_bass_state* state,
                                             const tav_gmx_pvt_data_bass_coefs* coefs, uint32_t channels, int32_t mode,
                                             tav::WetRows* wet_rows);

// With one gain for all channels, which the loudest of them sets.
void TAV_GMX_PVT_data_bass_dynamic_compressor(tav_gmx_pvt_data_bass_state* state,
                                              const tav_gmx_pvt_data_bass_coefs* coefs, uint32_t channels,
                                              tav::WetRows* wet_rows);

// From the real part of the harmonics to filterbank bands. `scratch` is the filterbank's.
void TAV_GMX_PVT_data_bass_subqmf_analysis(tav_gmx_pvt_data_bass_state* state, uint32_t channels, uint32_t slots,
                                           tav::WetSlots* out, const tav::WetRows* wet_rows, void* scratch);

// From bands to hybrid bins, and into the slots that are about to leave the delay ring.
void TAV_GMX_PVT_data_bass_hybrid_ana(tav_gmx_pvt_data_bass_state* state, const tav_gmx_pvt_data_bass_coefs* coefs,
                                      uint32_t channels, uint32_t slots, tav::WetSlots* out);
}
