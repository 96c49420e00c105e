#include "spatial/renderer/group_coefs.h"

#include <algorithm>
#include <cmath>

using namespace tav::renderer;

namespace {

using GroupCoefs = tav_gmx_pvt_corvane_group_coefs;
using GroupBase = tav_gmx_pvt_corvane_group_base;

// The base values hold a quarter of each proportion, so that four times the room's length fits Q15.
constexpr float kRoomLength = 0.25f;
// Keeps the room's corners just inside the unit sphere.
constexpr float kLongestDiagonal = 0.24975f;
// Distances come in units of 256 m, and the proportions in quarters.
constexpr float kDistanceUnit = 64.0f;
constexpr float kExtentUnit = 16.0f;
constexpr float kMinDistanceMetres = 0.1f;

Bounds bounds(float offset, float extent, float units_per_metre) {
    return {std::max(-1.0f, -kExtentUnit * (1.0f + offset) * extent * units_per_metre),
            std::min(1.0f, kExtentUnit * (1.0f - offset) * extent * units_per_metre)};
}

GroupCoefs scaled_room(const GroupBase& base, float length, float metres_per_unit, float units_per_metre) {
    return {.front_bounds = bounds(base.front_offset, base.front_extent, units_per_metre),
            .left_bounds = bounds(base.left_offset, base.left_extent, units_per_metre),
            .up_bounds = bounds(base.up_offset, base.up_extent, units_per_metre),
            .delay_scale = metres_per_unit,
            .ear_offset_scale = units_per_metre,
            .left_scale = std::clamp(length / kRoomLength * base.width, -1.0f, 1.0f),
            .up_scale = std::clamp(length / kRoomLength * base.height, -1.0f, 1.0f),
            .front_scale = length,
            .min_distance = kMinDistanceMetres * units_per_metre};
}

GroupCoefs room_at(const GroupBase& base, float distance) {
    const float diagonal = std::sqrt(base.width * base.width + base.height * base.height + kRoomLength * kRoomLength);
    const float length = diagonal > kLongestDiagonal ? kLongestDiagonal / diagonal : 1.0f;
    const float largest_in_metres = length / kDistanceUnit;
    // A small room is held in metres as it is; a larger one fills the unit sphere, and the unit grows instead.
    if (largest_in_metres > distance) return scaled_room(base, kDistanceUnit * distance, 1.0f, 1.0f);
    return scaled_room(base, length, distance / largest_in_metres, largest_in_metres / distance);
}

}  // namespace

void compute_group_scale_coeffs(const GroupBase* base, float distance, float delay_scale, float factor_1,
                                float factor_2, float factor_3, GroupCoefs* sets) {
    sets[0] = scaled_room(*base, 1.0f, 1.0f, 1.0f);
    sets[0].delay_scale = delay_scale / kRoomLength;
    sets[0].ear_offset_scale = 1.0f / sets[0].delay_scale;
    sets[1] = room_at(*base, distance * factor_1);
    sets[2] = room_at(*base, distance * factor_2);
    sets[3] = room_at(*base, distance * factor_3);
}

void get_group_coefs(GroupCoefs* set, float width, float height, float front_offset, float left_offset, float up_offset,
                     float front_extent, float left_extent, float up_extent, float distance) {
    *set =
        room_at({width, height, front_offset, left_offset, up_offset, front_extent, left_extent, up_extent}, distance);
}
