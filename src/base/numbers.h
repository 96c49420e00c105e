// The float constants and fixed-point scales that more than one module needs. A module whose figure differs from one of
// these in its last places, on purpose, keeps that figure and says so.
#pragma once

#include <cstdint>
#include <numbers>

namespace tav {

inline constexpr float kPi = std::numbers::pi_v<float>;
// The cosine of 45 degrees, and the gain that halves the power: -3 dB.
inline constexpr float kRootHalf = std::numbers::sqrt2_v<float> / 2;

// What stands for 1 in the integers of callers and tunings.
inline constexpr int32_t kQ14One = 1 << 14;
inline constexpr int32_t kQ15One = 1 << 15;

constexpr float from_q14(int32_t value) { return static_cast<float>(value) / kQ14One; }
constexpr float from_q15(int32_t value) { return static_cast<float>(value) / kQ15One; }

}  // namespace tav
