/*
 * Brings a caller's rendering values into range and makes pending virtualizer settings active in
 * one batch.
 */
#include "spatial/virtualizer_params.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/numbers.h"
#include "signal/bands.h"

namespace tav {
namespace {

constexpr int32_t kMinDistance = 4;
constexpr int32_t kMaxDistance = 160;
// About 4 / 160 in Q15, so at the largest distance the smallest share still comes to 4.
constexpr int32_t kMinFactor = 820;
constexpr uint32_t kLastRenderGroup = 3;

// No group comes nearer than the smallest distance.
int32_t distance_factor(int32_t value, int32_t distance) {
    const int32_t factor = std::clamp<int32_t>(value, kMinFactor, INT16_MAX);
    const auto overall = static_cast<float>(distance);
    // With distance 103 and value 820 the share is about 2.6, which is too near, so the factor
    // becomes 4 / 103 in Q15, or 1273. At distance 4 the quotient is a full 1, which the limit
    // holds to INT16_MAX.
    if (from_q15(factor) * overall >= kMinDistance) return factor;
    return std::min<int32_t>(std::lrint(kMinDistance / overall * kQ15One), INT16_MAX);
}

// A negative value wraps to a huge unsigned one and so ends up as group 3.
uint32_t render_group(int32_t value) { return std::min(static_cast<uint32_t>(value), kLastRenderGroup); }

}  // namespace

RenderingConfig make_rendering_config(const int32_t* values) {
    if (values == nullptr) return {};
    const int32_t distance = std::clamp(values[0], kMinDistance, kMaxDistance);
    return {.distance = distance,
            .distance_factors = {distance_factor(values[1], distance), distance_factor(values[2], distance),
                                 distance_factor(values[3], distance)},
            .near_is_anechoic = values[4] != 0,
            .front_group = render_group(values[5]),
            .centre_group = render_group(values[6]),
            .other_group = render_group(values[7])};
}

}  // namespace tav

void tav_gmx_pvt_virtualizer_param_init(tav_gmx_pvt_virtualizer_params* params) { *params = {}; }

void tav_gmx_pvt_virtualizer_update_control(tav_gmx_pvt_virtualizer_params* params, const uint32_t* band_ends) {
    if (!std::exchange(params->changed, false)) return;
    // Asked before the commit, while the new configuration is still pending. The |= keeps a flag
    // that the chain has not cleared yet.
    params->hp_config_changed |= params->headphone_config.is_pending();
    params->spk_config_changed |= params->speaker_config.is_pending();
    tav::commit(params->front_angle, params->surround_angle, params->rear_surround_angle, params->height_angle,
                params->rear_height_angle, params->start_band, params->advanced_speaker_start_bin,
                params->steerer_source_distance, params->headphone_mode, params->speaker_mode, params->headphone_config,
                params->speaker_config);
    // Needs the start band that was just committed. Another band table alone does not refresh it;
    // `changed` must be set.
    params->start_bin = tav::band_start(band_ends, params->start_band.active);
}
