// The arithmetic that the leveller's stages share. A formula is written once, on four lanes, and serves whole rows of
// bands as well as single values.
#pragma once

#include <cstdint>

#include "base/simd.h"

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

template <typename Formula, typename... Values>
float on_one_value(Formula formula, Values... values) {
    return lane<0>(formula(F4(values)...));
}

// out[b] = formula(rows[b]...) for b < bands. `out` may be one of the rows.
template <typename Formula, typename... Rows>
void map_bands(float* out, uint32_t bands, Formula formula, const Rows*... rows) {
    const uint32_t grouped = round_down_to_lanes(bands);
    for (uint32_t b = 0; b < grouped; b += kLanes) formula(F4::load(rows + b)...).store(out + b);
    for (uint32_t b = grouped; b < bands; ++b) out[b] = on_one_value(formula, rows[b]...);
}

}  // namespace tav
