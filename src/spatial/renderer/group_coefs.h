// How far away the sources of a render group are. A source's place in the room cube is scaled into a small space around
// the head, and one set of coefficients per group says how, and how many metres a unit of that space stands for.
#pragma once

#include <array>
#include <cstdint>

namespace tav::renderer {

inline constexpr uint32_t kRenderGroups = 4;

struct Bounds {
    float low;
    float high;
};

}  // namespace tav::renderer

struct tav_gmx_pvt_corvane_group_coefs {
    tav::renderer::Bounds front_bounds;
    tav::renderer::Bounds left_bounds;
    tav::renderer::Bounds up_bounds;
    float delay_scale;       // metres per unit
    float ear_offset_scale;  // units per metre
    float left_scale;
    float up_scale;
    float front_scale;
    float min_distance;  // a nearer source fades into one without direction
};

// The shape of the room that all groups share.
struct tav_gmx_pvt_corvane_group_base {
    float width;   // a quarter of the ratio to the room's length
    float height;  // likewise
    float front_offset;
    float left_offset;
    float up_offset;
    float front_extent;
    float left_extent;
    float up_extent;
};

extern "C" {

// Writes four sets. Group 0 gets the delay scale 4 `delay_scale`; the others lie at `distance` times their factor.
void compute_group_scale_coeffs(const tav_gmx_pvt_corvane_group_base* base, float distance, float delay_scale,
                                float factor_1, float factor_2, float factor_3, tav_gmx_pvt_corvane_group_coefs* sets);

// `distance` is that of the room's upper corners, in units of 256 m.
void get_group_coefs(tav_gmx_pvt_corvane_group_coefs* set, float width, float height, float front_offset,
                     float left_offset, float up_offset, float front_extent, float left_extent, float up_extent,
                     float distance);
}
