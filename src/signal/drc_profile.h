/* A caller's own dynamic-range curve for the volume leveller. Valid C. */
#pragma once

#include <stdint.h>

/* In dB, relative to the profile's reference level. */
typedef struct tav_gmx_drc_point {
    int32_t level;
    int32_t gain;
} tav_gmx_drc_point;

/* Levels between the two ends of the null band are left alone; lower ones are boosted and higher ones cut. */
typedef struct tav_gmx_drc_profile {
    int32_t reference_level; /* dB, -31..-7 */
    int32_t boost_point_count;
    tav_gmx_drc_point boost_points[2];
    int32_t null_band_bottom;
    int32_t null_band_top;
    int32_t cut_point_count;
    tav_gmx_drc_point cut_points[2];
    int32_t attack_ms;
    int32_t release_ms;
    int32_t fast_attack_ms;
    int32_t fast_release_ms;
} tav_gmx_drc_profile;
