/*
 * Estimates the background level per band in one of two ways, chosen in each call by whether an
 * indicator is passed. The legacy way weighs the old floor by how much the levels fluctuate, while
 * the steered way moves toward the minima of four past windows. Both write to `floors`, which is
 * the result and also the previous value for the next block, so a change of mode clears it
 * together with the trackers. Init has to come before any clear, which reuses the filters' lengths
 * and rings.
 */
#include "dynamics/dialogue/noise_floor.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "signal/band_loop.h"
#include "signal/blend.h"

using namespace tav;
using namespace tav::dialogue;

// The header's extern declarations give these constants external linkage, which constexpr alone
// would not.
constexpr uint32_t TAV_GMX_PVT_DE_POW_RATE_32K = 0;
constexpr uint32_t TAV_GMX_PVT_DE_POW_RATE_44K = 1;
constexpr uint32_t TAV_GMX_PVT_DE_POW_RATE_48K = 2;

// These tables run from 48 kHz down, the legacy tunings from 32 kHz up, so an index for one does
// not fit the other.
constexpr std::array<uint32_t, 3> TAV_GMX_PVT_A_DE_MCRA_WIN_DEPTH01 = {30, 28, 20};
constexpr std::array<float, 3> TAV_GMX_PVT_A_DE_MCRA_ALPHA0 = {0.9f, 0.8959593f, 0.853815f};
constexpr uint32_t TAV_GMX_PVT_DE_MCRA_WIN_DEPTH02 = kMinimumWindows;

namespace {

constexpr tav_gmx_pvt_log_gain kLowestFloor = log_gain_from_db(-90);

constexpr std::array<LegacyFloorTuning, 3> kLegacyTunings = {{
    {33, 2, 0.03125f, 0.48129544f, 0.94799805f},
    {45, 3, 0.022735596f, 0.48430037f, 0.68933105f},
    {kLongestLevelMean, kLongestDeviationMean, 0.02041626f, 0.48494771f, 0.63360596f},
}};

// From steady to fluctuating, the legacy floor's weight of its previous value goes from 0.99 to 0.9999 at 48 kHz.
constexpr tav_gmx_pvt_log_gain kSteadyDeviation = log_gain_from_db(0.5);
// Both limits are compared with half the standard deviation, so they stand for a real spread of 1
// and 3 dB.
constexpr tav_gmx_pvt_log_gain kFluctuatingDeviation = log_gain_from_db(1.5);
constexpr float kRiseScale = 2.03125f;

// The minima of noise lie this far below its mean.
constexpr tav_gmx_pvt_log_gain kMinimumBias = log_gain_from_db(4);
// A level this far above the floor is no longer taken for background.
constexpr tav_gmx_pvt_log_gain kForegroundMargin = log_gain_from_db(1);
constexpr tav_gmx_pvt_log_gain kNoMinimum = 1.0f;

void follow_legacy(LegacyFloorTracker& tracker, const LegacyFloorTuning& tuning, uint32_t bands,
                   const BandArray& levels, BandArray& floors) {
    const float* mean = TAV_GMX_PVT_vmr_ex_avg_filter_run(&tracker.level_mean, levels.data());
    BandArray deviations;
    // Has to follow the run of the level filter, so that the mean and the ring describe the same
    // frames.
    TAV_GMX_PVT_de_powmin_get_current_rms_err(deviations.data(), mean, &tracker.level_mean, tuning.deviation_scale, 0,
                                              bands, tuning.level_mean_length);
    const float* mean_deviations = TAV_GMX_PVT_vmr_ex_avg_filter_run(&tracker.deviation_mean, deviations.data());

    const auto next_floor = [&](F4 floor, F4 level, F4 deviation) {
        const F4 fluctuation = clamp(deviation, kSteadyDeviation, kFluctuatingDeviation);
        // At 32 kHz the weight runs from 0.985 to 0.99985, less than at 48 kHz because there are
        // fewer blocks in a second.
        const F4 weight = (tuning.rise_base + fluctuation * tuning.rise_slope) * kRiseScale;
        // A level below the old floor wins the minimum and is taken at once. A level 10 dB above
        // it, with a weight of 0.99, lifts the floor by only 0.1 dB.
        return fast_max(fast_min(level, blend(weight, floor, level)), kLowestFloor);
    };
    map_bands(floors.data(), bands, next_floor, floors.data(), levels.data(), mean_deviations);
    std::fill(floors.begin() + bands, floors.end(), 0.0f);
}

// Takes half the lowest minimum and half the mean of all four, then adds the bias. Windows not yet
// filled count as 0 dB: at a steady -60 dB the estimate is -30 - 7.5 + 4 = -33.5 dB after one
// window and -56 dB after four.
BandArray estimate_from_minima(const tav_gmx_pvt_de_mcra_state& tracker) {
    BandArray estimates;
    for (uint32_t b = 0; b < kMaxBands; b += kLanes) {
        F4 lowest = kNoMinimum;
        F4 sum = 0.0f;
        for (const BandArray& minima : tracker.window_minima) {
            lowest = fast_min(lowest, F4::load(&minima[b]));
            sum += F4::load(&minima[b]);
        }
        const F4 mean = sum * (1.0f / kMinimumWindows);
        fast_min(lowest * 0.5f + mean * 0.5f + kMinimumBias, 0.0f).store(&estimates[b]);
    }
    return estimates;
}

// Closes a window every `window_length` blocks and overwrites the oldest of the four. The running
// minimum then restarts above the usual levels, so that the next block's level replaces it.
void track_minima(tav_gmx_pvt_de_mcra_state& tracker, uint32_t window_length, uint32_t bands, const float* levels) {
    float* running = tracker.running_minimum.data();
    map_bands(
        running, bands, [](F4 minimum, F4 level) { return fast_min(minimum, level); }, running, levels);
    if (++tracker.position < window_length) return;

    std::copy_n(running, bands, tracker.window_minima[tracker.window].begin());
    std::fill_n(running, bands, kNoMinimum);
    tracker.position = 0;
    tracker.window = (tracker.window + 1) % kMinimumWindows;
}

}  // namespace

void TAV_GMX_PVT_de_powmin_state_init(tav_gmx_pvt_de_powmin_state* powmin, uint32_t base_rate) {
    const LegacyFloorTuning& tuning = powmin->legacy_tuning = kLegacyTunings[for_base_rate(
        base_rate, TAV_GMX_PVT_DE_POW_RATE_32K, TAV_GMX_PVT_DE_POW_RATE_44K, TAV_GMX_PVT_DE_POW_RATE_48K)];
    for (LegacyFloorTracker& tracker : powmin->legacy) {
        TAV_GMX_PVT_vmr_ex_avg_filter_init(&tracker.level_mean, tuning.level_mean_length, tracker.level_ring.data());
        TAV_GMX_PVT_vmr_ex_avg_filter_init(&tracker.deviation_mean, tuning.deviation_mean_length,
                                           tracker.deviation_ring.data());
    }
    const size_t mcra_rate = for_base_rate(base_rate, 2u, 1u, 0u);
    powmin->mcra_tuning = {TAV_GMX_PVT_A_DE_MCRA_ALPHA0[mcra_rate], TAV_GMX_PVT_A_DE_MCRA_WIN_DEPTH01[mcra_rate]};
    TAV_GMX_PVT_de_powmin_state_clear(powmin);
}

void TAV_GMX_PVT_de_powmin_state_clear(tav_gmx_pvt_de_powmin_state* powmin) {
    for (LegacyFloorTracker& tracker : powmin->legacy) {
        TAV_GMX_PVT_vmr_ex_avg_filter_clear(&tracker.level_mean);
        TAV_GMX_PVT_vmr_ex_avg_filter_clear(&tracker.deviation_mean);
    }
    for (tav_gmx_pvt_de_mcra_state& tracker : powmin->mcra) {
        tracker = {};
        tracker.running_minimum.fill(kNoMinimum);
    }
    powmin->floors = {};
    powmin->was_steered = false;
}

const BandArray* TAV_GMX_PVT_de_powmin_process(tav_gmx_pvt_de_powmin_state* powmin, uint32_t groups, uint32_t bands,
                                               const float* indicator, const BandArray* levels) {
    const bool is_steered = indicator != nullptr;
    if (is_steered != powmin->was_steered) TAV_GMX_PVT_de_powmin_state_clear(powmin);
    // Set after the clear, which resets the flag.
    powmin->was_steered = is_steered;

    // `groups` may be at most kAnalysedGroups, the number of trackers. When steered, all groups
    // share the one indicator.
    for (uint32_t group = 0; group < groups; ++group) {
        BandArray& floors = powmin->floors[group];
        if (is_steered) {
            TAV_GMX_PVT_de_powmin_get_new_pow_min_mi_mcra(&powmin->mcra[group], &powmin->mcra_tuning, bands, *indicator,
                                                          levels[group].data(), floors.data());
        } else {
            follow_legacy(powmin->legacy[group], powmin->legacy_tuning, bands, levels[group], floors);
        }
    }
    return powmin->floors.data();
}

void TAV_GMX_PVT_de_powmin_get_current_rms_err(float* deviation, const float* mean,
                                               const tav_gmx_pvt_vmr_ex_avg_filter* level_mean, float scale,
                                               int32_t /*unused*/, uint32_t bands, uint32_t length) {
    for (uint32_t b = 0; b < kMaxBands; b += kLanes) {
        const F4 centre = F4::load(mean + b);
        F4 squares = 0.0f;
        for (const BandArray& frame : std::span(level_mean->ring, length)) {
            // Halved before squaring, which halves the root: 33 frames that each lie 2 dB off the
            // mean, with a scale of 1/32, give about 1 dB.
            const F4 half_distance = (centre - F4::load(&frame[b])) * 0.5f;
            squares += half_distance * half_distance;
        }
        sqrt(squares * scale).store(deviation + b);
    }
    std::fill(deviation + bands, deviation + kMaxBands, 0.0f);
}

void TAV_GMX_PVT_de_powmin_get_new_pow_min_mi_mcra(tav_gmx_pvt_de_mcra_state* tracker, const McraTuning* tuning,
                                                   uint32_t bands, float indicator, const float* levels,
                                                   float* floors) {
    const F4 alpha0 = tuning->alpha0;
    // The weight of the old floor in bands that stand out: 1 for an indicator of 1, which holds
    // the floor, 0.71 for 0, and 0 for -1, which moves it to the estimate at once. Below -1 the
    // root would not be a number.
    const F4 speech_presence = std::sqrt(0.5f * indicator + 0.5f);
    const auto approach = [](F4 floor, F4 target, F4 alpha) {
        return fast_max(target + alpha * (floor - target), kLowestFloor);
    };
    const auto warm_up = [&](F4 floor, F4 estimate) { return approach(floor, estimate, alpha0); };
    const auto follow = [&](F4 floor, F4 estimate, F4 level) {
        // A level at or below the floor gives 0, and the floor then moves toward the level itself
        // with `alpha0`, even during speech. From 1 dB above it on, the target is the estimate and
        // the indicator sets the pace.
        const F4 foreground = clamp(level - floor, 0.0f, kForegroundMargin) * (1.0f / kForegroundMargin);
        return approach(floor, blend(foreground, estimate, level), blend(foreground, speech_presence, alpha0));
    };

    // Uses closed windows only; the current block joins the running minimum at the end and counts
    // once its window closes.
    const BandArray estimates = estimate_from_minima(*tracker);
    if (tracker->frames_seen < tuning->window_length * kMinimumWindows) {
        map_bands(floors, bands, warm_up, floors, estimates.data());
        ++tracker->frames_seen;
    } else {
        map_bands(floors, bands, follow, floors, estimates.data(), levels);
    }
    track_minima(*tracker, tuning->window_length, bands, levels);
}
