#include "dynamics/bass/bass_enhancer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "signal/power_sum.h"

using namespace tav;

namespace {

// The curve is worked out at 1/64 of its size, so that a steep slope stays within the range of the log unit.
constexpr float kScale = 64.0f;
constexpr float kWidthUnit = 0.015624523f;

// The power sum of two scaled gains: the larger one, with the corner between them rounded.
float soft_max(float x, float y) {
    const float larger = std::max(x, y);
    const float distance = kScale * std::fabs(x - y);
    return distance < kPowerSumReach ? std::clamp(larger + power_sum_excess(distance) / kScale, -1.0f, 1.0f) : larger;
}

}  // namespace

void TAV_GMX_PVT_tav_pvt_bass_enhancer_param_init(TAV_GMX_PVT_tav_pvt_bass_enhancer* enhancer,
                                                  const uint32_t* band_centres, uint32_t band_count) {
    *enhancer = {};
    enhancer->band_centres = band_centres;
    enhancer->band_count = band_count;
    bass_enhancer_configure(enhancer);
}

// Two parallel lines, one boost apart, fall with log frequency onto a common floor. The shelf is the gap between them.
void bass_enhancer_configure(TAV_GMX_PVT_tav_pvt_bass_enhancer* enhancer) {
    const float boost = log_gain_from_db16(enhancer->boost.requested) / kScale;
    const float slope_per_octave = boost * -0.25f / (static_cast<float>(enhancer->width.requested) * kWidthUnit);
    const float floor = boost + slope_per_octave * fast_log2(static_cast<float>(enhancer->cutoff_hz.requested));
    for (uint32_t band = 0; band < enhancer->band_count; ++band) {
        const float line = slope_per_octave * fast_log2(static_cast<float>(enhancer->band_centres[band]));
        enhancer->curve[band] = (soft_max(floor, boost + line) - soft_max(floor, line)) * kScale;
    }
}

void TAV_GMX_PVT_tav_pvt_bass_enhancer_update_control(TAV_GMX_PVT_tav_pvt_bass_enhancer* enhancer) {
    if (std::exchange(enhancer->changed, false)) {
        bass_enhancer_configure(enhancer);
        commit(enhancer->boost, enhancer->cutoff_hz, enhancer->width);
    }
    enhancer->enable.commit();
    enhancer->gains = enhancer->enable.active ? enhancer->curve : BandArray{};
}
