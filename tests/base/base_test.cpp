/*
 * Checks the base helpers on their edge cases: vector lanes, the subnormal guard, arena layouts
 * and the compile-time maths.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "base/arena.h"
#include "base/const_math.h"
#include "base/simd.h"
#include "base/subnormal_guard.h"

namespace tav {
namespace {

using Lanes = std::array<float, 4>;

Lanes lanes(F4 x) { return {lane<0>(x), lane<1>(x), lane<2>(x), lane<3>(x)}; }

TEST(Simd, MinimumAndMaximumPassNanOnAndOrderTheZeros) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Lanes 0 and 1 put the NaN on either side and lanes 2 and 3 do the same with the negative
    // zero, so an operation that simply returns one of its operands fails.
    const F4 a(nan, 1.0f, 0.0f, -0.0f);
    const F4 b(1.0f, nan, -0.0f, 0.0f);
    const Lanes low = lanes(min(a, b));
    const Lanes high = lanes(max(a, b));
    for (int i : {0, 1}) EXPECT_TRUE(std::isnan(low[i]) && std::isnan(high[i]));
    // Compares sign bits because -0.0 == 0.0 holds.
    for (int i : {2, 3}) EXPECT_TRUE(std::signbit(low[i]) && !std::signbit(high[i]));
}

TEST(Simd, ShufflesAgreeOnBothMachines) {
    F4 a(0, 1, 2, 3), b(4, 5, 6, 7), c(8, 9, 10, 11), d(12, 13, 14, 15);
    EXPECT_EQ(lanes(reverse(a)), (Lanes{3, 2, 1, 0}));
    EXPECT_EQ(lanes(swap_pairs(a)), (Lanes{1, 0, 3, 2}));
    EXPECT_EQ(lanes(unzip(a, b).second), (Lanes{1, 3, 5, 7}));
    // Truncation would turn -1.5 into -1; the floor is -2.
    EXPECT_EQ(lanes(to_float(floor_to_int(F4(-1.5f, -1.0f, 0.5f, 2.0f)))), (Lanes{-2, -1, 0, 2}));
    EXPECT_EQ(sum_lanes(b), 22);
    EXPECT_EQ(max_lane(F4(1, 2, 9, 3)), 9);
    // Works in place: b becomes the second column of the four rows, hence 1, 5, 9, 13.
    transpose(a, b, c, d);
    EXPECT_EQ(lanes(b), (Lanes{1, 5, 9, 13}));
    EXPECT_EQ(lanes(c), (Lanes{2, 6, 10, 14}));
}

TEST(SubnormalGuard, FlushesOnlyWhileItLives) {
    // Volatile keeps the multiplications at run time; folded by the compiler, they would not feel
    // the guard.
    volatile float smallest = std::numeric_limits<float>::min();
    volatile float half;
    {
        const SubnormalGuard guard;
        half = smallest * 0.5f;
    }
    EXPECT_EQ(half, 0.0f);
    half = smallest * 0.5f;
    EXPECT_GT(half, 0.0f);
}

TEST(Arena, TheCountedSizeHoldsTheLayoutAtAnyAddress) {
    const auto lay_out = [](Arena& arena) {
        // Three chars before a double force padding, and the amount depends on the start address,
        // so the counted size has to allow for the worst one.
        arena.take<char>(3);
        arena.take<double>();
        float* row = arena.take<float>(5, kRowAlignment);
        arena.take<int16_t>();
        return row;
    };
    alignas(kRowAlignment) std::array<char, 256> memory;
    for (size_t offset = 0; offset < kRowAlignment; ++offset) {
        Arena arena(&memory[offset]);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(lay_out(arena)) % kRowAlignment, 0u);
        EXPECT_LE(static_cast<char*>(arena.rest()), &memory[offset] + bytes_for(lay_out));
    }
}

TEST(ConstMath, MatchesTheMathLibrary) {
    static_assert(const_math::cos_turns(0.25) == 0 && const_math::sin_turns(0.75) == -1);
    // The odd start and step keep the samples off round values.
    for (double x = -20.03; x < 20; x += 0.37) {
        EXPECT_NEAR(const_math::sin(x), std::sin(x), 1e-14);
        EXPECT_NEAR(const_math::cos(x), std::cos(x), 1e-14);
        // Compared as a ratio, since exp(20) is about 4.9e8 and an absolute error of 1e-14 is out
        // of reach for a double there.
        EXPECT_NEAR(const_math::exp(x) / std::exp(x), 1, 1e-14);
        EXPECT_NEAR(const_math::log(std::exp(x)), x, 1e-14);
        EXPECT_NEAR(const_math::sqrt(x * x), std::abs(x), 1e-14);
    }
}

}  // namespace
}  // namespace tav
