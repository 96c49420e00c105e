// Powers of two made from, and read out of, the exponent field of a float.
#pragma once

#include <bit>
#include <cstdint>

namespace tav {

inline constexpr int kMantissaBits = 23;

// The biased exponent: 0 for zero and the subnormals, 255 for infinity and NaN.
constexpr int32_t exponent_field(float x) { return std::bit_cast<int32_t>(x) >> kMantissaBits & 0xFF; }
inline constexpr int32_t kExponentOfHalf = exponent_field(0.5f);

// Lets a decaying value end at zero, whatever the processor's mode.
constexpr float flush_subnormal(float x) { return exponent_field(x) == 0 ? 0.0f : x; }

// x 2^exponent, by an addition to the exponent field. Meaningless when x or the result is not a normal number.
constexpr float add_to_exponent(float x, int32_t exponent) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(x) + (static_cast<uint32_t>(exponent) << kMantissaBits));
}

// Exact for -126 <= exponent <= 127, meaningless outside.
constexpr float power_of_two(int32_t exponent) { return add_to_exponent(1.0f, exponent); }

}  // namespace tav
