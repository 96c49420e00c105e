// What the two harmonic bass paths, data bass and virtual bass, have in common. Both add overtones of a bass that a
// small speaker cannot play, from which the ear infers the missing fundamental.
#pragma once

#include <array>
#include <cstdint>

namespace tav {

// Mode 0 is off. Modes 1, 2 and 3 make the harmonics from the second up to the second, third and fourth.
inline constexpr int32_t kHarmonicsOff = 0;
inline constexpr int32_t kAllHarmonics = 3;
inline constexpr uint32_t kHarmonicOrders = 3;

constexpr bool makes_harmonics(int32_t mode) { return mode > kHarmonicsOff && mode <= kAllHarmonics; }

// Harmonics can be mixed into this many of the lowest hybrid bins.
inline constexpr uint32_t kMixBins = 21;

// Whether a bin lies in a mix range. `low` and `high` count steps of the narrowest bins' width, 94 Hz at 48 kHz.
constexpr bool is_in_mix_range(uint32_t bin, uint32_t low, uint32_t high) {
    constexpr std::array<uint8_t, kMixBins> kHighestLow = {0, 0, 1, 1,  2,  2,  3,  4,  4,  5, 6,
                                                           6, 8, 8, 10, 12, 12, 16, 20, 24, 28};
    constexpr std::array<uint8_t, kMixBins> kLowestHigh = {0, 0, 1, 1,  2,  3,  3,  4,  5,  5, 7,
                                                           7, 9, 9, 11, 13, 14, 18, 22, 26, 30};
    return low <= kHighestLow[bin] && high >= kLowestHigh[bin];
}

}  // namespace tav
