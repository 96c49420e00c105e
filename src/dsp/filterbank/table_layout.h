// Lays filterbank tables out at compile time, in the groups of four that the vector loops read.
#pragma once

#include <array>
#include <cstddef>

#include "base/const_math.h"
#include "base/simd.h"
#include "dsp/filterbank/modulated_tables.h"

namespace tav {

// Four values of `first`, then the same four of `second`, and so on.
template <size_t Count, typename First, typename Second>
constexpr std::array<float, 2 * Count> alternate_groups(First first, Second second) {
    return const_math::tabulate<float, 2 * Count>([&](size_t i) {
        const size_t group = i / kLanes;
        const auto n = static_cast<double>(group / 2 * kLanes + i % kLanes);  // NOLINT(bugprone-integer-division)
        return group % 2 == 0 ? first(n) : second(n);
    });
}

enum class TapOrder { kNatural, kReversed };

template <size_t Length>
constexpr std::array<float, Length> mfb_prototype(const std::array<float, Length>& impulse_response,
                                                  TapOrder order = TapOrder::kNatural) {
    return const_math::tabulate<float, Length>([&](size_t i) {
        const size_t position = i / (kMfbTaps * kLanes) * kLanes + i % kLanes;
        const size_t tap = i / kLanes % kMfbTaps;
        const size_t slot = order == TapOrder::kNatural ? tap : kMfbTaps - 1 - tap;
        return impulse_response[slot * (Length / kMfbTaps) + position];
    });
}

// A prototype of odd length is centred on a sample, one of even length between two.
enum class PrototypeLength { kOdd, kEven };

template <uint32_t Bands>
constexpr MfbTwiddles<Bands> mfb_twiddles(PrototypeLength length) {
    const double offset = length == PrototypeLength::kEven ? 0.5 : 0.0;
    return alternate_groups<Bands>([&](double n) { return const_math::cos_turns((n + offset) / (4 * Bands)); },
                                   [&](double n) { return -const_math::sin_turns((n + offset) / (4 * Bands)); });
}

}  // namespace tav
