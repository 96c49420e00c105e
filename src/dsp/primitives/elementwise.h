// The loop behind every element-wise primitive. `formula` is written once and runs on four lanes, then on the rest.
#pragma once

#include <cstdint>
#include <functional>

#include "base/float_bits.h"
#include "dsp/complex_math.h"

namespace tav {

inline F4 load_lanes(const float* from) { return F4::load(from); }
inline Complex4 load_lanes(const vmr_complex* from) { return Complex4::load(from); }

// out[i] = formula(in[i]...) for whole groups of four only.
template <typename Out, typename Formula, typename... In>
void map_groups(Out* out, uint32_t n, Formula formula, const In*... in) {
    for (uint32_t i = 0; i + kLanes <= n; i += kLanes) formula(load_lanes(in + i)...).store(out + i);
}

// out[i] = formula(in[i]...)
template <typename Out, typename Formula, typename... In>
void map_elements(Out* out, uint32_t n, Formula formula, const In*... in) {
    map_groups(out, n, formula, in...);
    for (uint32_t i = round_down_to_lanes(n); i < n; ++i) out[i] = formula(in[i]...);
}

template <typename T>
bool overlap(const T* a, const T* b, uint32_t n) {
    return std::less<>()(a, b + n) && std::less<>()(b, a + n);
}

// The same for vectors that may overlap in part: those are worked through one element at a time, upwards.
template <typename T, typename Formula, typename... In>
void map_in_order(T* out, uint32_t n, Formula formula, const In*... in) {
    if (((out == in || !overlap(out, in, n)) && ...)) return map_elements(out, n, formula, in...);
    for (uint32_t i = 0; i < n; ++i) out[i] = formula(in[i]...);
}

// Shift counts travel unsigned; a negative one in two's complement shifts the other way.
constexpr float shift_left_factor(uint32_t count) { return power_of_two(static_cast<int32_t>(count)); }
constexpr float shift_right_factor(uint32_t count) { return shift_left_factor(0 - count); }

}  // namespace tav
