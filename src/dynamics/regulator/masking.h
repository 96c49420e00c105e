// How well the programme itself would mask a loudspeaker's distortion products: per band a factor from 0 (exposed, as
// with a piano or a pure tone) to 1 (masked, as with dense music or noise). The regulator lowers its thresholds by the
// stress amount where distortion would be exposed. Levels are in the log unit.
#pragma once

#include <array>
#include <cstdint>

#include "dynamics/regulator/regulator_coefs.h"

struct tav_gmx_pvt_arle_distortion {
    const tav::MaskingCoefs* coefs = nullptr;
    uint32_t band_count = 0;
    int32_t onset_hold = 0;  // blocks
    int32_t centroid_hold = 0;
    std::array<bool, tav::kMaxBands> rising{};
    tav::BandArray track{};
    tav_gmx_pvt_log_gain low_smooth = tav::kLogSilence;
    tav_gmx_pvt_log_gain high_smooth = tav::kLogSilence;
    float centroid_smooth = 0.0f;
    float mask = 0.0f;  // the value that the band factors follow
    tav::BandArray factor{};
};

extern "C" {
void TAV_GMX_PVT_arle_distortion_init(tav_gmx_pvt_arle_distortion* state, const tav::MaskingCoefs* coefs,
                                      uint32_t band_count);

// One block. `slope` is the fall of the masking curve per band; while `is_silence` is set the mask cannot rise.
// Frequencies are fractions of half the base rate, and `band_freq` is also divided by the band count. `final_gains`
// are the regulator's gains of the block before.
void TAV_GMX_PVT_arle_distortion_masking_calculation(tav_gmx_pvt_arle_distortion* state, tav_gmx_pvt_log_gain slope,
                                                     int32_t is_silence, const float* band_freq, float inv_bands,
                                                     float sib_high, float sib_low,
                                                     const tav_gmx_pvt_band_vector* levels,
                                                     const tav::BandArray* final_gains, uint32_t groups);

const float* TAV_GMX_PVT_arle_distortion_get_band_masking_factor(const tav_gmx_pvt_arle_distortion* state);
}
