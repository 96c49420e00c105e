// Directions around the listener's head, and the polynomials of a direction in which the head model is written.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace tav::renderer {

struct Vector3 {
    float front;
    float left;
    float up;

    Vector3 operator*(float scale) const { return {front * scale, left * scale, up * scale}; }
    Vector3 operator/(float scale) const { return {front / scale, left / scale, up / scale}; }
    float length() const { return std::sqrt(front * front + left * left + up * up); }
};

// A shorter vector has no direction.
inline constexpr float kShortestVector = 1e-6f;

// Straight ahead for a vector without a direction.
inline Vector3 direction_of(Vector3 vector, float length) {
    return length > kShortestVector ? vector / length : Vector3{1.0f, 0.0f, 0.0f};
}

inline constexpr uint32_t kPanTerms = 36;
using PanVector = std::array<float, kPanTerms>;

// On the unit sphere these span the spherical harmonics up to degree 5. The offsets take out of each monomial its
// share of the lowest one of the same symmetry.
constexpr PanVector pan_vector(Vector3 direction) {
    const auto [x, y, z] = direction;
    const float xx = x * x;
    const float yy = y * y;
    const float xy = x * y;
    const float x4 = xx * xx;
    const float y4 = yy * yy;
    const float xxyy = xx * yy;
    // clang-format off
    return {1.0f,
            x, y, z,
            xx - 1.0f / 3, xy, x * z, yy - 1.0f / 3, y * z,
            x * (xx - 0.6f), y * (xx - 0.2f), z * (xx - 0.2f), x * (yy - 0.2f), xy * z, y * (yy - 0.6f),
            z * (yy - 0.2f),
            x4 - 0.2f, xx * xy, xx * x * z, xxyy - 1.0f / 15, xx * y * z, xy * yy, x * yy * z, y4 - 0.2f, yy * y * z,
            x * (x4 - 3.0f / 7), y * (x4 - 3.0f / 35), z * (x4 - 3.0f / 35), x * (xxyy - 3.0f / 35), xx * xy * z,
            y * (xxyy - 3.0f / 35), z * (xxyy - 1.0f / 35), x * (y4 - 3.0f / 35), xy * yy * z, y * (y4 - 3.0f / 7),
            z * (y4 - 3.0f / 35)};
    // clang-format on
}

}  // namespace tav::renderer
