/* The upmixers and the virtualizers. Include core/tav_gmx.h, not this file. */
#pragma once

#include "core/api/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Upmixes an input without heights to the layout of the output mode. Default on. Without an upmixer, stereo is not
 * virtualized. */
int32_t tav_gmx_surround_decoder_enable_set(tav_gmx_instance* core, int32_t enable);
/* Shares the centre of an upmix with left and right. Default off. */
int32_t tav_gmx_surround_decoder_center_spreading_enable_set(tav_gmx_instance* core, int32_t enable);

/* An upmixer for matrix-encoded stereo, which runs whatever the output mode. While it is on, the surround decoder is
 * off for every input. Default off. */
int32_t tav_gmx_ltrt3d_decoder_enable_set(tav_gmx_instance* core, int32_t enable);
/* 0 no upmix, 1 to 5.1.2, 2 to 7.1.4 (the default). Other values are ignored. */
int32_t tav_gmx_ltrt3d_decoder_mode_set(tav_gmx_instance* core, int32_t mode);

enum {
    /* The height virtualizer for headphones, the per-pair virtualizer for loudspeakers. */
    TAV_GMX_VIRTUALIZER_BASIC = 1,
    /* The binaural renderer, for loudspeakers with crosstalk cancellation. The default, also for an unknown mode. */
    TAV_GMX_VIRTUALIZER_ADVANCED = 2
};

int32_t tav_gmx_headphone_virtualizer_mode_set(tav_gmx_instance* core, int32_t mode);
int32_t tav_gmx_speaker_virtualizer_mode_set(tav_gmx_instance* core, int32_t mode);

/* Where the real loudspeakers stand, off the centre line: 0..30 degrees, default 10. At 0 the per-pair virtualizer
 * leaves a pair alone. The adaptive one reads only the front angle, and takes anything below 8 degrees for 6. */
int32_t tav_gmx_virtualizer_front_speaker_angle_set(tav_gmx_instance* core, uint32_t degrees);
int32_t tav_gmx_virtualizer_surround_speaker_angle_set(tav_gmx_instance* core, uint32_t degrees);
int32_t tav_gmx_virtualizer_rear_surround_speaker_angle_set(tav_gmx_instance* core, uint32_t degrees);
int32_t tav_gmx_virtualizer_height_speaker_angle_set(tav_gmx_instance* core, uint32_t degrees);
int32_t tav_gmx_virtualizer_rear_height_speaker_angle_set(tav_gmx_instance* core, uint32_t degrees);

/* The lowest processing band that the per-pair virtualizer works on: 0..19 (18 at 32 kHz), default 0. */
int32_t tav_gmx_virtualizer_start_band_set(tav_gmx_instance* core, uint32_t band);
/* The lowest hybrid bin in which crosstalk is cancelled: 0..76, default 6. */
int32_t tav_gmx_advanced_speaker_virtualizer_start_bin_set(tav_gmx_instance* core, uint32_t bin);
/* For the height virtualizer: 4..64, default 4. */
int32_t tav_gmx_headphone_virtualizer_steerer_source_distance_set(tav_gmx_instance* core, int32_t distance);

enum { TAV_GMX_RENDERING_CONFIG_VALUES = 8 };

/* How far away the binaural renderer puts its sources. Null restores {103, 32568, 11164, 5090, 0, 3, 3, 3}.
 *   [0]     the overall distance, 4..160
 *   [1..3]  the share of it for render groups 2, 3 and 1: Q15, 820..32767, and at least a distance of 4
 *   [4]     non-zero takes the room away from the near group
 *   [5..7]  the render group, 0..3, of the front pair, of the centre and of the other channels */
int32_t tav_gmx_advanced_headphone_virtualizer_rendering_config_set(tav_gmx_instance* core, const int32_t* values);
int32_t tav_gmx_advanced_speaker_virtualizer_rendering_config_set(tav_gmx_instance* core, const int32_t* values);

/* Replaces the room and the head of the headphone renderer; the blob's format is described in
 * spatial/renderer/tuning_blob.h. It is copied. A blob that is damaged, too large, made for another base rate, or
 * whose room might not lose a share of its energy on each pass, has an allpass gain of -1 or exponents beyond the
 * built-in tuning's changes nothing. Null restores the built-in tuning. */
int32_t tav_gmx_advanced_headphone_virtualizer_tuning_set(tav_gmx_instance* core, const int32_t* blob);

#ifdef __cplusplus
}
#endif
