/*
 * Holds level arithmetic to the formulas it approximates and to its limits: adding powers,
 * smoothing with different steps up and down, and division. The power sum works on a logarithmic
 * scale where 1.0 stands for 130 dB.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "signal/log_smoothing.h"
#include "signal/power_sum.h"
#include "signal/saturating_divide.h"
#include "support/signals.h"

namespace tav {
namespace {

TEST(PowerSum, FollowsTheSumOfPowersInBothForms) {
    const test::Signal a = test::scaled(test::uniform_noise(203, 1), 0.2);
    const test::Signal b = test::scaled(test::uniform_noise(203, 2), 0.2);
    test::Signal sum = a;
    add_powers(sum.data(), b.data(), sum.size());
    for (size_t i = 0; i < sum.size(); ++i) {
        EXPECT_EQ(sum[i], TAV_GMX_PVT_power_log_add(a[i], b[i]));
        EXPECT_NEAR(130.0 * sum[i], 10 * std::log10(std::pow(10, 13.0 * a[i]) + std::pow(10, 13.0 * b[i])), 0.1);
    }
    // The second level is 20 dB down, where the true sum is only 0.04 dB higher, and the
    // approximation adds nothing.
    EXPECT_EQ(power_sum(0.0f, -0.15384616f), 0.0f);
    // The true sum would be about 1.013, past the upper limit of 1.
    EXPECT_EQ(power_sum(0.99f, 0.99f), 1.0f);
}

TEST(LogSmoothing, EachSegmentTakesItsOwnStep) {
    constexpr float kBounded[] = {-0.1f, -0.02f, 0.5f, 0.1f};
    constexpr float kKnee[] = {-0.01f, 0.1f, 0.25f, 0.1f, -0.06f};
    // The bounded falling step is a tenth of the distance but at most 0.02. Rising by 0.1 sets the
    // last two columns apart: the quadratic knee moves 0.02 and the cubic one 0.002.
    const struct {
        float distance, bounded, quadratic, cubic;
    } cases[] = {{-0.5f, -0.02f, -0.02f, -0.02f},
                 {-0.1f, -0.01f, -0.01f, -0.01f},
                 {0.1f, 0.05f, 0.02f, 0.002f},
                 {0.5f, 0.4f, 0.38f, 0.38f}};
    constexpr float kFrom = -0.25f;
    for (const auto& c : cases) {
        const float to = kFrom + c.distance;
        EXPECT_NEAR(TAV_GMX_PVT_log_smoothing_approximation(kBounded, kFrom, to), kFrom + c.bounded, 1e-6);
        EXPECT_NEAR(TAV_GMX_PVT_log_smoothing_approximation2(kKnee, kFrom, to), kFrom + c.quadratic, 1e-6);
        EXPECT_NEAR(TAV_GMX_PVT_log_smoothing_approximation3(kKnee, kFrom, to), kFrom + c.cubic, 1e-6);
        const KneeSmoothing knee = {kKnee[0], kKnee[1], kKnee[2], kKnee[3], kKnee[4]};
        EXPECT_EQ(lane<0>(smooth_cubic_knee<F4>(knee, kFrom, to)), smooth_cubic_knee(knee, kFrom, to));
    }
}

TEST(SaturatingDivide, DividesForEverySignAndSizeAndSaturates) {
    for (float size = 1e-8f; size < 1e8f; size *= 1.9f) {
        for (const float denominator : {size, -size}) {
            EXPECT_NEAR(saturating_divide(0.3f * denominator, denominator), 0.3f, 2e-7);
            EXPECT_EQ(saturating_divide(denominator, denominator), 1.0f);
            EXPECT_EQ(saturating_divide(-7 * denominator, denominator), -1.0f);
        }
    }
    // A denominator this small gives 0 instead of saturating; the loop above starts at 1e-8.
    EXPECT_EQ(TAV_GMX_PVT_newton_raphson_div(1.0f, 5e-9f), 0.0f);
    // This returns half the reciprocal: 1 / 0.8 is 1.25.
    EXPECT_NEAR(TAV_GMX_PVT_newton_raphson_recip(0.8f), 0.625f, 2e-7);
}

}  // namespace
}  // namespace tav
