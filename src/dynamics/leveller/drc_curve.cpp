/*
 * Builds the curves that `evaluate` runs on. Each half is described by a start, a signed width and
 * a slope, from which the line's offset and the knee's quadratic term follow. The tables for
 * amounts 0 to 10 are computed this way at compile time in double, and the run-time update of the
 * cut half goes through the same code in float.
 */
#include "dynamics/leveller/drc_curve.h"

#include <algorithm>

#include "base/const_math.h"

using namespace tav;

namespace {

using Curve = tav_gmx_pvt_drc_curve;

// A loudness ratio of 1.25.
constexpr double kKneeWidth = 0.013828519;
// A narrower knee is a corner.
constexpr double kMinKneeWidth = 1e-8;

// One half of a curve. The width is negative on the boost side; the slope is of the gain.
template <typename T>
struct Side {
    T start;
    T width;
    T slope;

    constexpr float end() const { return static_cast<float>(start + width); }
    // The line, extended, crosses zero gain in the middle of the knee. That makes value and slope
    // agree at the knee's end: with start 0, width 2 and slope -0.5, the knee gives -0.125 * 4 =
    // -0.5 and the line -0.5 * 2 + 0.5 = -0.5.
    constexpr float offset() const { return static_cast<float>(-slope * (start + width / 2)); }
    constexpr float quadratic() const {
        // Avoids dividing by a width at or near 0. The sign of the width carries over, so a boost
        // knee bends upward.
        return const_math::abs(double{width}) < kMinKneeWidth ? 0.0f : static_cast<float>(slope / (2 * width));
    }
};

template <typename T>
constexpr void set_cut_side(Curve& curve, const Side<T>& cut) {
    curve.null_top = static_cast<float>(cut.start);
    curve.cut_start = cut.end();
    curve.cut_offset = cut.offset();
    curve.cut_slope = static_cast<float>(cut.slope);
    // The knee is purely quadratic here, so a linear term left in the curve would break the join.
    curve.cut_knee_linear = 0.0f;
    curve.cut_knee_quadratic = cut.quadratic();
}

// The power of two just above the magnitude: -18.08 gives 5, as it lies between 16 and 32.
constexpr int32_t exponent_of(double x) {
    return x == 0 ? 0 : static_cast<int32_t>(const_math::floor(const_math::log2(const_math::abs(x)))) + 1;
}

constexpr Curve make_curve(const Side<double>& cut, const Side<double>& boost, float level_min) {
    Curve curve{};
    curve.level_max = 1.0f;
    set_cut_side(curve, cut);
    curve.cut_knee_exponent = exponent_of(double{cut.quadratic()});
    curve.null_bottom = static_cast<float>(boost.start);
    curve.boost_start = boost.end();
    curve.boost_knee_quadratic = boost.quadratic();
    curve.boost_knee_exponent = exponent_of(double{boost.quadratic()});
    curve.boost_offset = boost.offset();
    curve.boost_slope = static_cast<float>(boost.slope);
    curve.level_min = level_min;
    return curve;
}

// Up to this amount the ratio grows from 2:1 to 10:1. The amounts above go on toward a limiter.
constexpr size_t kTenToOneAmount = 7;

// Amount 0 gives -0.5, amount 3 about -0.671, and 7 or more gives -0.9, where output rises by a
// tenth of the input.
constexpr double slope_for(size_t amount) { return -0.5 - 0.4 * std::min(amount, kTenToOneAmount) / kTenToOneAmount; }
// 0 up to amount 7, then 1, 2 and 3, the index into the four-entry tables below. Taking the
// maximum first keeps the unsigned difference from wrapping.
constexpr size_t steps_beyond(size_t amount) { return std::max(amount, kTenToOneAmount) - kTenToOneAmount; }

constexpr Curve leveler_curve(size_t amount) {
    constexpr std::array kNullTops = {0.010728032, 0.0083641475, 0.0059065064, 0.0};
    constexpr double kNullBottom = -0.021865074;
    constexpr float kLevelMin = -0.15073098f;
    // At -1 the output stays level above the knee. The boost side stops at -0.9.
    const double cut_slope = amount == kMaxLevelerAmount ? -1.0 : slope_for(amount);
    return make_curve({kNullTops[steps_beyond(amount)], kKneeWidth, cut_slope},
                      {kNullBottom, -kKneeWidth, slope_for(amount)}, kLevelMin);
}

// Symmetric, and without a null band.
constexpr Curve agc_curve(size_t amount) {
    // The last two widths are under `kMinKneeWidth`, so amounts 9 and 10 have a corner.
    constexpr std::array kWidths = {kKneeWidth, 0.007299179, 1.8468918e-09, 0.0};
    constexpr float kLevelMin = -0.12886591f;
    const double width = kWidths[steps_beyond(amount)];
    // Amount 8 gives -0.95 and 9 gives -1; the bound holds 10 there too, as a steeper slope would
    // make louder input come out quieter.
    const double slope = std::max(slope_for(amount) - 0.05 * steps_beyond(amount), -1.0);
    return make_curve({0.0, width, slope}, {0.0, -width, slope}, kLevelMin);
}

}  // namespace

constexpr CurvesByAmount TAV_GMX_PVT_A_TAV_GMX_LVL_DRC_COMP =
    const_math::tabulate<Curve, kMaxLevelerAmount + 1>(leveler_curve);
constexpr CurvesByAmount TAV_GMX_PVT_A_TAV_GMX_AGC_COMP = const_math::tabulate<Curve, kMaxLevelerAmount + 1>(agc_curve);

float TAV_GMX_PVT_compressor_calcscale(float loudness, const Curve* curve) {
    return lane<0>(evaluate(*curve, loudness));
}

int32_t TAV_GMX_PVT_volume_and_ieq_update_drc_cut_params(float knee_start, float slope, float knee_width,
                                                         Curve* curve) {
    // Output over input becomes a slope of gain: 0.5, or 2:1, turns into -0.5, and 1 into no cut.
    // The boost half, the outer limits and the exponents stay as they were.
    set_cut_side<float>(*curve, {knee_start, knee_width, slope - 1.0f});
    return 0;
}
