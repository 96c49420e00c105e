// The band modulation gain ("rs") raises a band by up to 4.5 dB while its envelope swells and lowers it by up to
// 11.5 dB while it decays, which sharpens onsets and dries reverberant tails. It listens to channel group 0 and treats
// all groups alike. The front end runs it on the band vectors once per block, ahead of the dialogue enhancer.
#pragma once

#include <array>
#include <cstdint>

#include "signal/band_vector.h"
#include "signal/log_smoothing.h"

namespace tav {

// A band-pass for envelopes, at the block rate: b0 (1 - z^-2) / (1 + a1 z^-1 + a2 z^-2).
struct ModulationFilter {
    float b0;
    float a1;
    float a2;
};

}  // namespace tav

struct tav_gmx_pvt_rs_coefs {
    std::array<tav::ModulationFilter, 6> filters;  // narrower toward the treble
    std::array<uint8_t, tav::kMaxBands> filter_of_band;
    tav::KneeSmoothing envelope;
};

struct tav_gmx_pvt_rs_state {
    tav::KneeSmoothing envelope_smoothing;
    tav::BandArray b0, a1, a2;
    float memory;  // the weight of the previous value in `holds` and `applied_amount`
    float amount;  // 0..1
    float applied_amount;

    tav::BandArray envelopes;
    tav::BandArray x1, x2, y1, y2;
    // Linear factors, from the low target to 1.
    tav::BandArray holds;
    tav::BandArray ratios;  // smoothed across bands
};

namespace tav {

extern const tav_gmx_pvt_rs_coefs kBandModulation32k;
extern const tav_gmx_pvt_rs_coefs kBandModulation44k;
extern const tav_gmx_pvt_rs_coefs kBandModulation48k;

}  // namespace tav

extern "C" {
uint32_t TAV_GMX_PVT_rs_query_memory();
tav_gmx_pvt_rs_state* TAV_GMX_PVT_rs_init(const tav_gmx_pvt_rs_coefs* coefs, uint32_t base_rate, void* memory);
// Keeps the amount, which then fades in again.
void TAV_GMX_PVT_rs_clear_state(tav_gmx_pvt_rs_state* state, uint32_t base_rate);
// 0..16
void TAV_GMX_PVT_rs_set_amount(tav_gmx_pvt_rs_state* state, int32_t amount);
// Adds its gain to every group of both vectors.
void TAV_GMX_PVT_rs_process(tav_gmx_pvt_rs_state* state, const tav_gmx_pvt_band_vector* levels,
                            const tav_gmx_pvt_band_vector* gains);
}
