// The static curve of the leveller and of its AGC: from a loudness, relative to the reference, to a change of loudness.
// Around a null band it has a quadratic knee and a straight segment on either side, cutting above and boosting below.
#pragma once

#include <array>
#include <cstdint>

#include "base/simd.h"

// The six levels fall in this order. The exponents are part of the exported tables' layout; nothing reads them.
struct tav_gmx_pvt_drc_curve {
    float level_max;  // the curve is flat above
    float cut_start;
    float null_top;
    float null_bottom;
    float boost_start;
    float level_min;  // and below

    float cut_offset;
    float cut_slope;
    int32_t cut_exponent;

    float cut_knee_linear;  // in powers of the distance from `null_top`
    float cut_knee_quadratic;
    int32_t cut_knee_exponent;

    float boost_knee_linear;  // in powers of the distance from `null_bottom`
    float boost_knee_quadratic;
    int32_t boost_knee_exponent;

    float boost_offset;
    float boost_slope;
    int32_t boost_exponent;
};

namespace tav {

inline constexpr int32_t kMaxLevelerAmount = 10;

using CurvesByAmount = std::array<tav_gmx_pvt_drc_curve, kMaxLevelerAmount + 1>;

inline F4 evaluate(const tav_gmx_pvt_drc_curve& curve, F4 loudness) {
    const F4 x = fast_min(loudness, curve.level_max);
    const F4 above = x - curve.null_top;
    const F4 cut_knee = above * (above * curve.cut_knee_quadratic + curve.cut_knee_linear);
    const F4 cut = x * curve.cut_slope + curve.cut_offset;

    const F4 floored = fast_max(x, curve.level_min);
    const F4 below = floored - curve.null_bottom;
    const F4 boost_knee = below * (below * curve.boost_knee_quadratic + curve.boost_knee_linear);
    const F4 boost = select(floored > curve.boost_start, boost_knee, floored * curve.boost_slope + curve.boost_offset);

    return select(x > curve.cut_start, cut,
                  select(x > curve.null_top, cut_knee, select(x > curve.null_bottom, 0.0f, boost)));
}

}  // namespace tav

extern "C" {

extern const tav::CurvesByAmount TAV_GMX_PVT_A_TAV_GMX_LVL_DRC_COMP;
extern const tav::CurvesByAmount TAV_GMX_PVT_A_TAV_GMX_AGC_COMP;

float TAV_GMX_PVT_compressor_calcscale(float loudness, const tav_gmx_pvt_drc_curve* curve);

// Rebuilds the cut side, its knee meeting the straight segment smoothly. `slope` is of output over input. Returns 0.
int32_t TAV_GMX_PVT_volume_and_ieq_update_drc_cut_params(float knee_start, float slope, float knee_width,
                                                         tav_gmx_pvt_drc_curve* curve);
}
