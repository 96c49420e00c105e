/*
 * Prepares the levels for the analysis: adds the offset, limits them from below and keeps them
 * both as they are and smoothed over time. The weight of a new level depends on the direction and
 * size of its jump from the smoothed one, with a set of weights for each rate. All kMaxBands bands
 * are processed, so each row of levels must be readable to its end.
 */
#include "dynamics/dialogue/power_smoothing.h"

#include "signal/blend.h"

using namespace tav;
using namespace tav::dialogue;

namespace {

constexpr tav_gmx_pvt_log_gain kLowestLevel = log_gain_from_db(-120);

// The smoothing speeds up between these two sizes of a jump.
constexpr tav_gmx_pvt_log_gain kSmallJump = log_gain_from_db(2);
constexpr tav_gmx_pvt_log_gain kLargeJump = log_gain_from_db(10);

constexpr SmoothingWeights kWeights48k = {{0.60858154f, 0.0f, 0.4f}, {0.30944824f, 0.0f, 0.05f}};
constexpr SmoothingWeights kWeights44k = {{0.66750693f, -0.1091646f, 0.36886549f},
                                          {0.30052742f, -0.043656833f, 0.038363032f}};
constexpr SmoothingWeights kWeights32k = {{0.93674678f, -0.71536642f, 0.2529822f},
                                          {0.23892574f, -0.14522738f, 0.01118034f}};

// `size` reaches about 0.25 for a large jump, so the factor of 4 brings the squared term close to
// 1 there.
F4 weight_at(const JumpWeight& weight, F4 size) {
    const F4 near_unit = size * 4.0f;
    return weight.constant + size * weight.linear + near_unit * near_unit * weight.quadratic;
}

// At 48 kHz a rise of 6 dB gets a weight of about 0.71 and moves the result by 4.2 dB; a fall of 6
// dB gets 0.32 and moves it by 1.9 dB.
F4 smooth(const SmoothingWeights& weights, F4 previous, F4 level) {
    const F4 jump = level - previous;
    const F4 size = (clamp(abs(jump), kSmallJump, kLargeJump) - kSmallJump) * 4.0f;
    const F4 weight = select(jump >= 0.0f, weight_at(weights.attack, size), weight_at(weights.release, size));
    return blend(weight, level, previous);
}

}  // namespace

void TAV_GMX_PVT_de_pow_smooth_init(tav_gmx_pvt_de_pow_smooth_state* state, uint32_t base_rate) {
    state->weights = for_base_rate(base_rate, kWeights32k, kWeights44k, kWeights48k);
    TAV_GMX_PVT_de_pow_smooth_clear(state);
}

// Smoothing restarts from 0 dB, so lower levels are approached from above at the release weights.
void TAV_GMX_PVT_de_pow_smooth_clear(tav_gmx_pvt_de_pow_smooth_state* state) { state->smoothed = state->floored = {}; }

void TAV_GMX_PVT_de_pow_smooth_process(const tav_gmx_pvt_log_gain* const* levels,
                                       tav_gmx_pvt_de_pow_smooth_state* state, uint32_t groups,
                                       tav_gmx_pvt_log_gain level_offset) {
    const SmoothingWeights weights = state->weights;
    for (uint32_t group = 0; group < groups; ++group) {
        for (uint32_t b = 0; b < kMaxBands; b += kLanes) {
            const F4 level = fast_max(F4::load(levels[group] + b) + level_offset, kLowestLevel);
            level.store(&state->floored[group][b]);
            float* smoothed = &state->smoothed[group][b];
            smooth(weights, F4::load(smoothed), level).store(smoothed);
        }
    }
}
