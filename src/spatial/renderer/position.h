// From an object's place in the room to its place around the listener's head, in the units of its render group.
#pragma once

#include <array>
#include <cstdint>

#include "base/numbers.h"
#include "spatial/renderer/group_coefs.h"
#include "spatial/renderer/object.h"
#include "spatial/renderer/pan_vector.h"

namespace tav::renderer {

// Q14, row-major. Its transpose turns (front, left, up).
using HeadRotation = std::array<int32_t, 9>;
inline constexpr HeadRotation kHeadStraight = {kQ14One, 0, 0, 0, kQ14One, 0, 0, 0, kQ14One};

struct Position {
    Vector3 vector;
    float radius;

    Vector3 direction() const { return direction_of(vector, radius); }
};

// A position outside the group's bounds is pulled in along its own direction.
Position position_of(const tav_gmx_pvt_corvane_object& object, const tav_gmx_pvt_corvane_group_coefs& set, bool warp);

// Only the direction changes, even when the matrix is no true rotation.
Position rotated(const Position& position, const HeadRotation& rotation);

// A source inside the group's minimum distance is rendered at that distance, and only in part.
struct Nearness {
    float distance;
    float near_factor;  // the directional share, 0..1
};

inline Nearness nearness(float radius, const tav_gmx_pvt_corvane_group_coefs& set) {
    return radius > set.min_distance ? Nearness{radius, 1.0f} : Nearness{set.min_distance, radius / set.min_distance};
}

}  // namespace tav::renderer

extern "C" void TAV_GMX_PVT_get_corvane_pos_from_metadata(const tav_gmx_pvt_corvane_group_coefs* set,
                                                          const tav_gmx_pvt_corvane_object* record, float* front,
                                                          float* left, float* up, float* radius, uint32_t warp);
