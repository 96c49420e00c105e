// The level of two uncorrelated signals together, worked out in the log unit without leaving it.
// The float and the four-lane forms give the same bits.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

#include "base/simd.h"
#include "signal/gain.h"

namespace tav {

// A level this far below the other adds nothing.
inline constexpr tav_gmx_pvt_log_gain kPowerSumReach = log_gain_from_db(20);

// What the weaker level adds to the stronger: 3.01 dB at distance 0, falling to nothing at kPowerSumReach.
template <typename T>
T power_sum_excess(T distance) {
    return (((distance * -0.63515127f + 0.23647338f) * distance + -0.030754402f) * distance + 0.0014472456f) * 16.0f;
}

inline tav_gmx_pvt_log_gain power_sum(tav_gmx_pvt_log_gain a, tav_gmx_pvt_log_gain b) {
    const float distance = std::fabs(a - b);
    const float stronger = std::max(a, b);
    return distance < kPowerSumReach ? std::clamp(stronger + power_sum_excess(distance), -1.0f, 1.0f) : stronger;
}

inline F4 power_sum(F4 a, F4 b) {
    const F4 distance = abs(a - b);
    const F4 stronger = fast_max(a, b);
    return select(distance < kPowerSumReach, clamp(stronger + power_sum_excess(distance), -1.0f, 1.0f), stronger);
}

// Added in order, starting from silence.
inline tav_gmx_pvt_log_gain power_sum(std::span<const tav_gmx_pvt_log_gain> levels) {
    tav_gmx_pvt_log_gain sum = kLogSilence;
    for (const float level : levels) sum = power_sum(sum, level);
    return sum;
}

// sum[i] becomes the power sum of itself and levels[i], for any count.
void add_powers(tav_gmx_pvt_log_gain* sum, const tav_gmx_pvt_log_gain* levels, uint32_t count);

}  // namespace tav

extern "C" float TAV_GMX_PVT_power_log_add(float a, float b);
