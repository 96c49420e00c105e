// A division for ratios that belong in -1..1: it cannot overflow, and a vanishing denominator gives 0.
#pragma once

#include <algorithm>
#include <cmath>

#include "signal/fast_math.h"

namespace tav {

// 1 / (2 x) for 0.5 <= x < 1, by four Newton steps from a straight line on either side of the square root of a half.
inline float half_reciprocal(float x) {
    float estimate = x > 0.7071228f ? 1.0f - 0.5f * x : 2.0f - 2.0f * x;
    for (int step = 0; step < 4; ++step) estimate = 2.0f * estimate * (1.0f - x * estimate);
    return estimate;
}

inline float saturating_divide(float numerator, float denominator) {
    constexpr float kVanishing = 5e-9f;
    const float divisor = std::fabs(denominator);
    if (divisor <= kVanishing) return 0.0f;
    const float dividend = denominator < 0.0f ? -numerator : numerator;
    if (divisor <= std::fabs(dividend)) return std::copysign(1.0f, dividend);
    const auto [mantissa, exponent] = split_float(divisor);
    return std::clamp(dividend * power_of_two(1 - exponent) * half_reciprocal(mantissa), -1.0f, 1.0f);
}

}  // namespace tav

extern "C" {
float TAV_GMX_PVT_newton_raphson_div(float numerator, float denominator);
float TAV_GMX_PVT_newton_raphson_recip(float x);
}
