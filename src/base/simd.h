// Four lanes of float (F4), of int32 (I4) and of truth values (Mask4), on NEON or SSE2.
//
// Every operation rounds as its scalar form does, so a loop gives the same bits on both machines, with one
// exception: NEON always treats subnormals as zero. Loads and stores need only the element's alignment.
#pragma once

#include <cstdint>

#if defined(__ARM_NEON)
#include "base/simd_neon.h"
#elif defined(__SSE2__)
#include "base/simd_sse2.h"
#else
#error "The library needs NEON or SSE2."
#endif

namespace tav {

inline constexpr uint32_t kLanes = 4;

constexpr uint32_t round_up_to_lanes(uint32_t count) { return (count + kLanes - 1) & ~(kLanes - 1); }
constexpr uint32_t round_down_to_lanes(uint32_t count) { return count & ~(kLanes - 1); }

inline F4& operator+=(F4& a, F4 b) { return a = a + b; }
inline F4& operator-=(F4& a, F4 b) { return a = a - b; }
inline F4& operator*=(F4& a, F4 b) { return a = a * b; }

inline Mask4 operator>(F4 a, F4 b) { return b < a; }
inline Mask4 operator>=(F4 a, F4 b) { return b <= a; }

// For operands that are not NaN.
inline F4 clamp(F4 x, F4 low, F4 high) { return fast_min(fast_max(x, low), high); }

// (x0 + x2) + (x1 + x3)
inline float sum_lanes(F4 x) {
    const F4 halves = x + swap_halves(x);
    return lane<0>(halves) + lane<1>(halves);
}

inline float max_lane(F4 x) {
    const F4 halves = max(x, swap_halves(x));
    return lane<0>(max(halves, swap_pairs(halves)));
}

// For |x| < 2^31.
inline I4 floor_to_int(F4 x) {
    const I4 truncated = truncate(x);
    return truncated + as_int(to_float(truncated) > x);
}

// Rows become columns.
inline void transpose(F4& a, F4& b, F4& c, F4& d) {
    const F4Pair ab = zip(a, b);
    const F4Pair cd = zip(c, d);
    a = low_halves(ab.first, cd.first);
    b = high_halves(ab.first, cd.first);
    c = low_halves(ab.second, cd.second);
    d = high_halves(ab.second, cd.second);
}

}  // namespace tav
