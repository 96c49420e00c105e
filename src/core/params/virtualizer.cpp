// The setters that all virtualizers share.
#include "core/params/request.h"

using namespace tav;

namespace {

// Both limits are allowed values: a distance of 3 becomes 4, and one of 100 becomes 64.
constexpr int32_t kNearestSource = 4;
constexpr int32_t kFarthestSource = 64;

// `std::type_identity_t` keeps `value` out of template deduction, so the type comes from the
// setting alone and the argument converts to it. Every setter here passes the same `changed`
// member, whichever setting it touches.
template <typename T>
int32_t request_setting(tav_gmx_instance& core, Setting<T>& setting, const std::type_identity_t<T>& value) {
    return request(core, setting, value, core.virtualizer.changed);
}

// Any code other than the basic one selects the advanced mode, so an unknown code is not refused.
VirtualizerMode virtualizer_mode(int32_t mode) {
    return mode == TAV_GMX_VIRTUALIZER_BASIC ? VirtualizerMode::kBasic : VirtualizerMode::kAdvanced;
}

}  // namespace

// The angle is unsigned, so only its upper end needs a limit. The four angle setters below follow
// the same rule.
int32_t tav_gmx_virtualizer_front_speaker_angle_set(tav_gmx_instance* core, uint32_t degrees) {
    return request_setting(*core, core->virtualizer.front_angle, std::min(degrees, kWidestSpeakerAngle));
}

int32_t tav_gmx_virtualizer_surround_speaker_angle_set(tav_gmx_instance* core, uint32_t degrees) {
    return request_setting(*core, core->virtualizer.surround_angle, std::min(degrees, kWidestSpeakerAngle));
}

int32_t tav_gmx_virtualizer_rear_surround_speaker_angle_set(tav_gmx_instance* core, uint32_t degrees) {
    return request_setting(*core, core->virtualizer.rear_surround_angle, std::min(degrees, kWidestSpeakerAngle));
}

int32_t tav_gmx_virtualizer_height_speaker_angle_set(tav_gmx_instance* core, uint32_t degrees) {
    return request_setting(*core, core->virtualizer.height_angle, std::min(degrees, kWidestSpeakerAngle));
}

int32_t tav_gmx_virtualizer_rear_height_speaker_angle_set(tav_gmx_instance* core, uint32_t degrees) {
    return request_setting(*core, core->virtualizer.rear_height_angle, std::min(degrees, kWidestSpeakerAngle));
}

// Bands count from 0, so the last one is the limit: with 20 bands, a request for 25 gives 19. This
// relies on at least one band, because the unsigned subtraction would wrap at zero.
int32_t tav_gmx_virtualizer_start_band_set(tav_gmx_instance* core, uint32_t band) {
    return request_setting(*core, core->virtualizer.start_band, std::min(band, core->coefs->band_count - 1));
}

// The limit is a constant here, not a property of the instance as it is for the start band.
int32_t tav_gmx_advanced_speaker_virtualizer_start_bin_set(tav_gmx_instance* core, uint32_t bin) {
    return request_setting(*core, core->virtualizer.advanced_speaker_start_bin, std::min(bin, kBins - 1));
}

int32_t tav_gmx_headphone_virtualizer_steerer_source_distance_set(tav_gmx_instance* core, int32_t distance) {
    return request_setting(*core, core->virtualizer.steerer_source_distance,
                           std::clamp(distance, kNearestSource, kFarthestSource));
}

int32_t tav_gmx_headphone_virtualizer_mode_set(tav_gmx_instance* core, int32_t mode) {
    return request_setting(*core, core->virtualizer.headphone_mode, virtualizer_mode(mode));
}

int32_t tav_gmx_speaker_virtualizer_mode_set(tav_gmx_instance* core, int32_t mode) {
    return request_setting(*core, core->virtualizer.speaker_mode, virtualizer_mode(mode));
}

// The values are turned into one config before the request, so they change together as a single
// setting.
int32_t tav_gmx_advanced_headphone_virtualizer_rendering_config_set(tav_gmx_instance* core, const int32_t* values) {
    return request_setting(*core, core->virtualizer.headphone_config, make_rendering_config(values));
}

int32_t tav_gmx_advanced_speaker_virtualizer_rendering_config_set(tav_gmx_instance* core, const int32_t* values) {
    return request_setting(*core, core->virtualizer.speaker_config, make_rendering_config(values));
}
