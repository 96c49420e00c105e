/* The caller's tuning of one band of the bass compressor. Levels and gains are in 1/16 dB: levels within -2080..0 and
 * in rising order, gains within -2080..480. Valid C. */
#pragma once

#include <stdint.h>

typedef struct tav_gmx_mbdrc_band {
    int32_t enable;
    int32_t low_threshold; /* at and below this level the band gets low_gain */
    int32_t low_gain;
    int32_t null_low; /* between these two it gets no gain */
    int32_t null_high;
    int32_t high_threshold; /* at and above this level it gets high_gain */
    int32_t high_gain;
    int32_t attack; /* half-lives in ms, 1..1000 */
    int32_t release;
    int32_t makeup_gain;
} tav_gmx_mbdrc_band;
