// Powers of two made from, and read out of, the exponent field of a float.
#pragma once

#include <bit>
#include <cstdint>

namespace tav {

inline constexpr int kMantissaBits = 23;

// x 2^exponent, by an addition to the exponent field. Meaningless when x or the result is not a normal number.
constexpr float add_to_exponent(float x, int32_t exponent) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(x) + (static_cast<uint32_t>(exponent) << kMantissaBits));
}

// Exact for -126 <= exponent <= 127, meaningless outside.
constexpr float power_of_two(int32_t exponent) { return add_to_exponent(1.0f, exponent); }

}  // namespace tav
