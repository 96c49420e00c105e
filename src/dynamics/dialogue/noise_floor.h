// The level of the background in each band, in the log unit, against which the dialogue enhancer looks for speech.
//
// The legacy floor follows the level down at once and rises slowly, the more slowly the more the level fluctuates.
// The steered floor is a minima-controlled recursive average (MCRA): it moves toward the minima of the last 0.6 s, and
// stands still as far as the content analysis hears speech.
#pragma once

#include <array>
#include <cstdint>

#include "dynamics/dialogue/frame_filters.h"
#include "dynamics/dialogue/groups.h"

namespace tav::dialogue {

// In blocks, at 48 kHz.
inline constexpr uint32_t kLongestLevelMean = 50;
inline constexpr uint32_t kLongestDeviationMean = 4;
inline constexpr uint32_t kMinimumWindows = 4;

struct LegacyFloorTuning {
    uint32_t level_mean_length;
    uint32_t deviation_mean_length;
    float deviation_scale;  // about 1 / (level_mean_length - 1)
    float rise_base;
    float rise_slope;
};

struct LegacyFloorTracker {
    tav_gmx_pvt_vmr_ex_avg_filter level_mean;
    tav_gmx_pvt_vmr_ex_avg_filter deviation_mean;
    std::array<BandArray, kLongestLevelMean> level_ring;
    std::array<BandArray, kLongestDeviationMean> deviation_ring;
};

struct McraTuning {
    float alpha0;            // of the previous floor, where nothing stands above it
    uint32_t window_length;  // blocks
};

}  // namespace tav::dialogue

struct tav_gmx_pvt_de_mcra_state {
    tav::BandArray running_minimum;
    std::array<tav::BandArray, tav::dialogue::kMinimumWindows> window_minima;
    uint32_t position;  // within the running window
    uint32_t window;
    uint32_t frames_seen;  // stops counting once all windows are filled
};

struct tav_gmx_pvt_de_powmin_state {
    tav::dialogue::LegacyFloorTuning legacy_tuning;
    std::array<tav::dialogue::LegacyFloorTracker, tav::dialogue::kAnalysedGroups> legacy;
    tav::dialogue::McraTuning mcra_tuning;
    std::array<tav_gmx_pvt_de_mcra_state, tav::dialogue::kAnalysedGroups> mcra;
    tav::dialogue::AnalysedRows floors;
    bool was_steered;
};

extern "C" {

// Each rate's place in the legacy floor's tuning.
extern const uint32_t TAV_GMX_PVT_DE_POW_RATE_32K;
extern const uint32_t TAV_GMX_PVT_DE_POW_RATE_44K;
extern const uint32_t TAV_GMX_PVT_DE_POW_RATE_48K;

// The length of a window and `alpha0` at 48, 44.1 and 32 kHz, and the number of windows.
extern const std::array<uint32_t, 3> TAV_GMX_PVT_A_DE_MCRA_WIN_DEPTH01;
extern const std::array<float, 3> TAV_GMX_PVT_A_DE_MCRA_ALPHA0;
extern const uint32_t TAV_GMX_PVT_DE_MCRA_WIN_DEPTH02;

void TAV_GMX_PVT_de_powmin_state_init(tav_gmx_pvt_de_powmin_state* powmin, uint32_t base_rate);
void TAV_GMX_PVT_de_powmin_state_clear(tav_gmx_pvt_de_powmin_state* powmin);

// Steered by `indicator` (-1..1), or in legacy mode when that is null; a change of mode starts afresh. Returns
// `floors`.
const tav::BandArray* TAV_GMX_PVT_de_powmin_process(tav_gmx_pvt_de_powmin_state* powmin, uint32_t groups,
                                                    uint32_t bands, const float* indicator,
                                                    const tav::BandArray* levels);

// Half the standard deviation of the first `length` frames in the ring of `level_mean`; zero in unused bands.
void TAV_GMX_PVT_de_powmin_get_current_rms_err(float* deviation, const float* mean,
                                               const tav_gmx_pvt_vmr_ex_avg_filter* level_mean, float scale,
                                               int32_t unused, uint32_t bands, uint32_t length);

void TAV_GMX_PVT_de_powmin_get_new_pow_min_mi_mcra(tav_gmx_pvt_de_mcra_state* tracker,
                                                   const tav::dialogue::McraTuning* tuning, uint32_t bands,
                                                   float indicator, const float* levels, float* floors);
}
