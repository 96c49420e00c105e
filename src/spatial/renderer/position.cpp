/*
 * Turns an object's Q15 room coordinates into a vector around the head and its length, in units of
 * the group. position_of centres the coordinates on the listener, bends the cube into a ball if
 * asked, scales each axis and then pulls the point inside the bounds. The order matters: the
 * bending works on the unscaled cube, and the bounds apply to scaled values.
 */
#include "spatial/renderer/position.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"

namespace tav::renderer {
namespace {

// By how much the edge of a square lies further out than its inner circle, in the direction of (a, b).
float corner_stretch(float a, float b) {
    // Takes magnitudes, of which one must be above 0; cube_to_ball returns early on the vertical
    // axis for that reason.
    const float slope = std::min(a, b) / std::max(a, b);
    return std::sqrt(1.0f + slope * slope);
}

// The result is as long as the point's largest coordinate: the corner (1, 1, 1) becomes (0.5, 0.5,
// 0.707), of length 1.
Vector3 cube_to_ball(Vector3 point) {
    const float front = std::fabs(point.front);
    const float side = std::fabs(point.left);
    if (front == 0.0f && side == 0.0f) return point;
    const float vertical = corner_stretch(std::max(front, side), std::fabs(point.up));
    const float horizontal = corner_stretch(front, side) * vertical;
    return {point.front / horizontal, point.left / horizontal, point.up / vertical};
}

float factor_into(Bounds bounds, float coordinate) {
    if (coordinate == 0.0f) return 1.0f;
    if (coordinate < bounds.low) return bounds.low / coordinate;
    return coordinate > bounds.high ? bounds.high / coordinate : 1.0f;
}

}  // namespace

Position position_of(const tav_gmx_pvt_corvane_object& object, const tav_gmx_pvt_corvane_group_coefs& set, bool warp) {
    // Both horizontal axes are flipped: y = 0, the front wall, gives front 1, and x = 0 gives left
    // 1.
    Vector3 point = {1.0f - 2.0f * from_q15(object.y), 1.0f - 2.0f * from_q15(object.x), from_q15(object.z)};
    if (warp) point = cube_to_ball(point);
    point = {point.front * set.front_scale, point.left * set.left_scale, point.up * set.up_scale};
    // One factor for all axes keeps the direction: (4, 1, 0) with a front bound of 2 becomes (2,
    // 0.5, 0).
    point = point * std::min({1.0f, factor_into(set.front_bounds, point.front),
                              factor_into(set.left_bounds, point.left), factor_into(set.up_bounds, point.up)});
    return {point, point.length()};
}

Position rotated(const Position& position, const HeadRotation& rotation) {
    const auto column = [&](size_t i) {
        return 0x1p-14f * (static_cast<float>(rotation[i]) * position.vector.front +
                           static_cast<float>(rotation[3 + i]) * position.vector.left +
                           static_cast<float>(rotation[6 + i]) * position.vector.up);
    };
    const Vector3 turned = {column(0), column(1), column(2)};
    // Drops the turned length and restores the old radius; a vector that the matrix shrinks to
    // nothing comes out straight ahead.
    return {direction_of(turned, turned.length()) * position.radius, position.radius};
}

}  // namespace tav::renderer

void TAV_GMX_PVT_get_corvane_pos_from_metadata(const tav_gmx_pvt_corvane_group_coefs* set,
                                               const tav_gmx_pvt_corvane_object* record, float* front, float* left,
                                               float* up, float* radius, uint32_t warp) {
    const tav::renderer::Position position = tav::renderer::position_of(*record, *set, warp != 0);
    *front = position.vector.front;
    *left = position.vector.left;
    *up = position.vector.up;
    *radius = position.radius;
}
