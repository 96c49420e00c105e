/*
 * Bounds the error of the fast exponential, logarithm and arc tangent against the standard
 * library, and demands that scalar and vector forms agree bit for bit.
 */
#include "signal/fast_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/signals.h"

namespace tav {
namespace {

TEST(FastMath, Exp2IsCloseAndItsVectorFormGivesTheSameBits) {
    // 203 is not a multiple of four, so the values left over after the full vectors are compared
    // too.
    const test::Signal x = test::uniform_noise(203, 1);
    test::Signal y(x.size());
    TAV_GMX_PVT_hdr_vec_P2powPLPU(y.data(), x.data(), 40.0f, x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(y[i], TAV_GMX_PVT_hdr_P2powLP(x[i], 40.0f));
        EXPECT_NEAR(y[i] / std::exp2(x[i] * 40.0), 1, 1.2e-3);
    }
    EXPECT_EQ(fast_exp2(-1.0f), 0.5f);
}

TEST(FastMath, Exp2SaturatesWhereAFloatEnds) {
    // 200 lies past the exponent range of a float, and 1e30 past that of a 32-bit integer as well.
    for (const float x : {-1e30f, -200.0f, 200.0f, 1e30f}) {
        const float y = fast_exp2(x);
        EXPECT_TRUE(std::isfinite(y) && (x < 0 ? y >= 0 && y < 1e-37f : y > 1e38f)) << x;
        EXPECT_EQ(lane<0>(fast_exp2(F4(x))), y);
    }
}

TEST(FastMath, LogarithmsAreCloseAndExactAtPowersOfTwo) {
    for (float x = 1e-20f; x < 1e20f; x *= 1.37f) {
        EXPECT_NEAR(fast_log2(x), std::log2(x), 0.01);
        EXPECT_NEAR(fast_log2_cubic(x), std::log2(x), 0.002);
        EXPECT_EQ(lane<0>(fast_log2(F4(x))), fast_log2(x));
    }
    EXPECT_EQ(fast_log2(2.0f), 1.0f);
    EXPECT_EQ(fast_log2_cubic(0.5f), -1.0f);
    // Zero gives this finite value, not minus infinity; it is also the logarithm of about 0.155.
    EXPECT_EQ(fast_log2(0.0f), -2.693115234375f);
}

TEST(FastMath, ArcTangentCoversTheCircle) {
    for (double turns = -0.49; turns < 0.5; turns += 0.013) {
        const double angle = 2 * std::numbers::pi * turns;
        EXPECT_NEAR(fast_atan2_turns(3 * std::sin(angle), 3 * std::cos(angle)), turns, 0.3 / 360);
        const float y = std::sin(angle), x = std::cos(angle);
        EXPECT_EQ(lane<0>(fast_atan2_turns(F4(y), F4(x))), fast_atan2_turns(y, x));
    }
    // An eighth of a turn comes out about 0.16 degrees short, within the 0.3 degrees allowed
    // above.
    EXPECT_EQ(fast_atan2_turns(1, 1), 0.124542236328125f);
    EXPECT_EQ(fast_atan2_turns(0, 0), 0.0f);
    EXPECT_EQ(lane<0>(fast_atan2_turns(F4(0.0f), F4(0.0f))), 0.0f);
}

}  // namespace
}  // namespace tav
