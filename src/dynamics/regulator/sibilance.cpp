#include "dynamics/regulator/sibilance.h"

#include <algorithm>
#include <numeric>
#include <span>

#include "signal/power_sum.h"

namespace tav {
namespace {

using Detector = tav_gmx_pvt_arle_sibilance;
using Bands = std::span<const float>;

consteval tav_gmx_pvt_log_gain db(double value) { return log_gain_from_db(value); }

// After a percussive hit only a block that is nearly all high band counts as sibilant.
constexpr tav_gmx_pvt_log_gain kShareAfterHit = db(-0.5);

Bands bands(const BandArray& values, uint32_t first, uint32_t last) { return {&values[first], last - first + 1}; }

float mean(Bands values) {
    return std::accumulate(values.begin(), values.end(), 0.0f) / static_cast<float>(values.size());
}

// The least-squares line through the levels.
struct Line {
    float slope;     // per band
    float residual;  // mean square
};

Line fit_line(Bands levels) {
    const auto count = static_cast<float>(levels.size());
    const float centre = mean(levels);
    float position = (1.0f - count) / 2;
    float covariance = 0.0f;
    float variance = 0.0f;
    for (const float level : levels) {
        covariance += position * (level - centre);
        variance += (level - centre) * (level - centre);
        position += 1.0f;
    }
    const float slope = covariance / (count * (count * count - 1) / 12);
    return {slope, (variance - slope * covariance) / count};
}

// `rise` is the change of each band over two blocks.
bool is_broad_onset(const BandArray& rise) {
    const float high_rise = mean(bands(rise, 10, 17));
    if (high_rise > db(20)) return true;
    if (high_rise <= db(15) || std::ranges::min(bands(rise, 10, 17)) <= db(3)) return false;
    return std::ranges::max(bands(rise, 0, 5)) > db(20) || mean(bands(rise, 8, 9)) > db(15) || rise[18] > db(15);
}

// Audible, level within -8..+5 dB per band at the top and +-5 dB per band in the middle, and within 5.5 dB of a line.
bool is_flat_and_smooth(const BandArray& levels) {
    constexpr float kAudible = -0.5385f;
    constexpr float kSteepestFall = -0.0615f;
    constexpr float kSteepestSlope = 0.0385f;
    constexpr float kRoughest = 0.0018f;
    const float top_slope = fit_line(bands(levels, 15, 18)).slope;
    return mean(bands(levels, 10, 18)) > kAudible && top_slope > kSteepestFall && top_slope < kSteepestSlope &&
           std::abs(fit_line(bands(levels, 10, 14)).slope) < kSteepestSlope &&
           fit_line(bands(levels, 8, 18)).residual < kRoughest;
}

// An onset that failed the shape test in the block before is not given a second chance.
void update_thresholds(Detector& state, const BandArray& levels) {
    BandArray rise;
    std::ranges::transform(levels, state.level_prev, rise.begin(), std::minus());
    state.level_prev = state.level;
    state.level = levels;

    const bool is_onset = is_broad_onset(rise);
    const bool has_shape = is_onset && is_flat_and_smooth(levels);
    if (has_shape && !state.shape_failed) {
        state.threshold_wide = state.threshold_narrow = kShareAfterHit;
    } else {
        state.threshold_wide = state.coefs->slow.step(state.threshold_wide, Detector::kWeakShare);
        state.threshold_narrow = state.coefs->slow.step(state.threshold_narrow, Detector::kBurstShare);
    }
    state.shape_failed = is_onset && !has_shape;
}

// True in the block in which a burst starts.
bool track_burst(Detector& state, float share) {
    if (state.burst) {
        if (share < Detector::kWeakShare) {
            state.burst = false;
            state.rel_min = share;
        }
        return false;
    }
    state.burst = share > Detector::kBurstShare;
    if (!state.burst) state.rel_min = std::min(state.rel_min, share);
    return state.burst;
}

void update_floors(Detector& state, float high_level, float share) {
    const SibilanceCoefs& coefs = *state.coefs;
    const bool is_weak = share < Detector::kWeakShare;
    const bool burst_starts = track_burst(state, share);
    // A floor far below anything seen since the last burst is out of date.
    if (burst_starts && state.rel_min < db(-11) && state.rel_floor < db(-20) &&
        state.rel_min - state.rel_floor > db(5)) {
        state.rel_floor = std::min(state.rel_min, db(-15));
    } else {
        state.rel_floor =
            is_weak ? coefs.fast.step(state.rel_floor, share) : coefs.slow.step(state.rel_floor, Detector::kWeakShare);
    }
    state.high_smooth = (is_weak ? coefs.fast : coefs.slow).step(state.high_smooth, high_level);
}

bool is_sibilant(const Detector& state, float high_level, float share) {
    if (high_level - state.high_smooth <= db(3) || state.rel_floor >= db(-12)) return false;
    return share > (share - state.rel_floor > db(20) ? state.threshold_wide : state.threshold_narrow);
}

}  // namespace
}  // namespace tav

using namespace tav;

void TAV_GMX_PVT_arle_sibilance_init(Detector* state, const SibilanceCoefs* coefs, uint32_t band_count) {
    *state = {.coefs = coefs, .band_count = band_count};
}

void TAV_GMX_PVT_arle_sibilance_calculation(Detector* state, const tav_gmx_pvt_band_vector* levels, float* out) {
    const BandArray loudest = loudest_levels(*levels);
    const float high_level = power_sum(bands(loudest, 12, 17));
    const float whole_level = power_sum(Bands(loudest).first(state->band_count));
    const float share = high_level >= db(-70) ? high_level - whole_level : db(-30);

    update_thresholds(*state, loudest);
    update_floors(*state, high_level, share);

    const float detection = is_sibilant(*state, high_level, share) ? 1.0f : 0.0f;
    state->value = detection > state->value ? detection : state->coefs->decay.step(state->value, detection);
    *out = state->value;
}
