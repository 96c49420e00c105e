/*
 * Files and commits the elevation filter modes of the front and rear heights, which are set
 * independently.
 */
#include "core/params/height_filter.h"

#include "core/params/request.h"

using namespace tav;

namespace {

// The enum's underlying type is int32_t, so the cast is valid for every value and unlisted ones
// can be compared: 2 gives kMild, while 3 and -1 give kOff.
HeightFilterMode known_mode(int32_t value) {
    const auto mode = static_cast<HeightFilterMode>(value);
    return mode == HeightFilterMode::kStrong || mode == HeightFilterMode::kMild ? mode : HeightFilterMode::kOff;
}

}  // namespace

void tav::commit_height_filter(HeightFilter& filter) { commit(filter.front, filter.rear); }

int32_t tav_gmx_height_filter_mode_set(tav_gmx_instance* core, int32_t mode) {
    return request(*core, core->height_filter.front, known_mode(mode));
}

int32_t tav_gmx_rear_height_filter_mode_set(tav_gmx_instance* core, int32_t mode) {
    return request(*core, core->height_filter.rear, known_mode(mode));
}
