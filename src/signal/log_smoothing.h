// Attack and release for values in the log unit. Each function takes one step from `previous` toward `input`.
// Smoothing a level linearly in dB reacts late to an onset, so every form bounds how far it may lag behind a rise.
#pragma once

#include <algorithm>

#include "base/simd.h"
#include "signal/blend.h"

namespace tav {

// A one-pole filter with separate weights for the two directions, each with a bound.
struct BoundedSmoothing {
    float rise_lag;     // negative: a rising output stays within this of the input
    float fall_limit;   // negative: the largest fall in one step
    float rise_weight;  // of the input
    float fall_weight;
};

inline float smooth_bounded(const BoundedSmoothing& s, float previous, float input) {
    if (input >= previous) {
        return std::max(input + s.rise_lag, blend(s.rise_weight, input, previous));
    }
    return std::max(previous + s.fall_limit, blend(s.fall_weight, input, previous));
}

// A release that is proportional and limited in rate, and an attack with a soft knee, above which the output jumps to
// just below the input. All figures refer to half the distance from the previous value to the input.
struct KneeSmoothing {
    float fall_limit;  // negative
    float fall_weight;
    float knee_scale;
    float knee_end;
    float rise_lag;  // negative
};

namespace log_smoothing_detail {

template <typename Knee>
float step(const KneeSmoothing& s, float previous, float input, Knee knee) {
    const float half = previous * 0.5f;
    const float d = input * 0.5f - half;
    const float move = d < 0.0f          ? std::max(s.fall_limit, s.fall_weight * d)
                       : d <= s.knee_end ? knee(d)
                                         : d + s.rise_lag;
    return (half + move) * 2.0f;
}

template <typename Knee>
F4 step(const KneeSmoothing& s, F4 previous, F4 input, Knee knee) {
    const F4 half = previous * 0.5f;
    const F4 d = input * 0.5f - half;
    const F4 rise = select(d <= s.knee_end, knee(d), d + s.rise_lag);
    return (half + select(d < 0.0f, fast_max(s.fall_limit, d * s.fall_weight), rise)) * 2.0f;
}

}  // namespace log_smoothing_detail

// T is float or F4.
template <typename T>
T smooth_quadratic_knee(const KneeSmoothing& s, T previous, T input) {
    return log_smoothing_detail::step(s, previous, input, [&](T d) {
        const T x = d * 4.0f;
        return x * x * s.knee_scale;
    });
}

template <typename T>
T smooth_cubic_knee(const KneeSmoothing& s, T previous, T input) {
    return log_smoothing_detail::step(s, previous, input, [&](T d) {
        const T x = d * 2.0f;
        return x * x * x * s.knee_scale * 4.0f;
    });
}

}  // namespace tav

// The same three under their exported names; `p` holds the fields of their records in order.
extern "C" {
float TAV_GMX_PVT_log_smoothing_approximation(const float* p, float previous, float input);
float TAV_GMX_PVT_log_smoothing_approximation2(const float* p, float previous, float input);
float TAV_GMX_PVT_log_smoothing_approximation3(const float* p, float previous, float input);
}
