// The regulator's sibilance detector. It recognises the "s" sounds of speech as short bursts in which the bands from
// about 3.5 to 12 kHz carry most of the power although they have been weak for a while. Its value jumps to 1 and
// decays; the regulator scales the sibilance amounts by it. Levels are in the log unit.
#pragma once

#include <cstdint>

#include "dynamics/regulator/regulator_coefs.h"

struct tav_gmx_pvt_arle_sibilance {
    // The share of the high bands in the whole, below which they count as weak and above which as a burst.
    static constexpr tav_gmx_pvt_log_gain kWeakShare = tav::log_gain_from_db(-8);
    static constexpr tav_gmx_pvt_log_gain kBurstShare = tav::log_gain_from_db(-5);

    const tav::SibilanceCoefs* coefs = nullptr;
    uint32_t band_count = 0;
    tav_gmx_pvt_log_gain high_smooth = tav::kLogSilence;
    bool shape_failed = false;    // the last onset did not look like a percussive hit
    tav::BandArray level{};       // of the last block
    tav::BandArray level_prev{};  // and of the one before
    tav_gmx_pvt_log_gain threshold_wide = kWeakShare;
    tav_gmx_pvt_log_gain threshold_narrow = kBurstShare;
    bool burst = false;
    tav_gmx_pvt_log_gain rel_min = kWeakShare;    // the lowest share since the last burst
    tav_gmx_pvt_log_gain rel_floor = kWeakShare;  // the usual share between bursts
    float value = 0.0f;
};

extern "C" {
void TAV_GMX_PVT_arle_sibilance_init(tav_gmx_pvt_arle_sibilance* state, const tav::SibilanceCoefs* coefs,
                                     uint32_t band_count);
// One block. `out` receives 0..1.
void TAV_GMX_PVT_arle_sibilance_calculation(tav_gmx_pvt_arle_sibilance* state, const tav_gmx_pvt_band_vector* levels,
                                            float* out);
}
