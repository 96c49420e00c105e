// The arithmetic that the leveller's stages share. A formula is written once, on four lanes, and serves whole rows of
// bands as well as single values.
#pragma once

#include "base/simd.h"
#include "signal/band_loop.h"

namespace tav {

// Two steps below 1. It stands for 1 in the leveller's weights and bounds, so that a bounded value is never mistaken
// for -1, the mark of silence.
inline constexpr float kAlmostOne = 0.99999988f;

inline F4 clamp_inside_unit(F4 x) { return clamp(x, -kAlmostOne, kAlmostOne); }

// A one-pole step; a `weight` of kAlmostOne all but freezes the value. T is float or F4.
template <typename T>
T follow(T weight, T previous, T input) {
    return weight * previous + (kAlmostOne - weight) * input;
}

// Slows a one-pole weight down: `pace` 1 leaves it as it is, 0 freezes the filter.
inline float paced(float weight, float pace) { return (kAlmostOne - pace) + pace * weight; }

}  // namespace tav
