/* What the core puts out: the layout, a custom matrix, per-channel curves and the two safeguards at the very end.
 * Include core/tav_gmx.h, not this file. */
#pragma once

#include "core/api/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t tav_gmx_output_mode;
enum {
    TAV_GMX_OUTPUT_MONO = 0,
    TAV_GMX_OUTPUT_STEREO = 1,
    TAV_GMX_OUTPUT_STEREO_MATRIXED = 2, /* folded so that a surround decoder can unfold it */
    TAV_GMX_OUTPUT_5_1 = 3,
    TAV_GMX_OUTPUT_5_1_MATRIXED = 4,
    TAV_GMX_OUTPUT_7_1 = 5,
    TAV_GMX_OUTPUT_5_1_2 = 6,
    TAV_GMX_OUTPUT_7_1_2 = 7,
    TAV_GMX_OUTPUT_HEADPHONE = 8, /* stereo; heights are folded into the plane first */
    TAV_GMX_OUTPUT_HEADPHONE_HEIGHT = 9,
    TAV_GMX_OUTPUT_VIRTUAL_5_1 = 10,   /* stereo with the adaptive speaker virtualizer */
    TAV_GMX_OUTPUT_VIRTUAL_5_1_2 = 11, /* likewise */
    TAV_GMX_OUTPUT_5_1_4 = 12,
    TAV_GMX_OUTPUT_7_1_4 = 13,
    TAV_GMX_OUTPUT_VIRTUAL_5_1_4 = 14,
    TAV_GMX_OUTPUT_VIRTUAL_7_1_4 = 15,
    TAV_GMX_OUTPUT_MODE_COUNT = 16
};

/* An entry of a custom output matrix: Q14, clamped to 0..16384. */
typedef int32_t tav_gmx_mix_matrix;

/* Default stereo, which also replaces an unknown mode and one whose layout has more channels than `max_channels`, even
 * if it would be rendered to two. In the minimal variant a virtualizer's mode becomes the plain one of its layout.
 *
 * `matrix`, when not null, mixes the mode's channels into `count` outputs: entry [channel * count + output]. The mode
 * may then have any number of channels. A matrix with no outputs, or with more than `max_channels`, is ignored. Under
 * the adaptive speaker virtualizer it still has a row for each channel of the layout, and the first two take the
 * rendered pair. It gets the LFE at the level at which it is to be heard, 10 dB above that of an LFE output. */
int32_t tav_gmx_output_mode_set(tav_gmx_instance* core, uint32_t mode, uint32_t count,
                                const tav_gmx_mix_matrix* matrix);

/* The channels of a mode's layout, and 0 for a mode outside 0..TAV_GMX_OUTPUT_MODE_COUNT - 1. How many are written,
 * prepare says. */
int32_t tav_gmx_get_process_channels(tav_gmx_output_mode mode);

/* A peak near 7 kHz that makes a sound seem to come from above, on the first pair of height channels and on the rear
 * pair: 0 none (the default, also for an unknown mode), 1 of 6 dB, 2 of 3 dB. */
int32_t tav_gmx_height_filter_mode_set(tav_gmx_instance* core, int32_t mode);
int32_t tav_gmx_rear_height_filter_mode_set(tav_gmx_instance* core, int32_t mode);

/* A gain curve for each channel of the mode's layout, ahead of the custom matrix. Default off and flat.
 * `gains` is a band set for each of 12 channels: entry [channel * count + point], -480..480. An invalid set makes
 * every curve flat. */
int32_t tav_gmx_process_optimizer_enable_set(tav_gmx_instance* core, int32_t enable);
int32_t tav_gmx_process_optimizer_bands_set(tav_gmx_instance* core, uint32_t count, const int32_t* frequencies,
                                            const tav_gmx_db16* gains);

/* The ceiling of the output in 1/256 of full scale: 1..256, default 256. */
int32_t tav_gmx_peak_limiter_peak_set(tav_gmx_instance* core, int32_t peak);

/* Holds the long-term level of a stereo output at a target. Default off. */
int32_t tav_gmx_hearing_protection_enable_set(tav_gmx_instance* core, int32_t enable);
/* 1..30 s, default 30. */
int32_t tav_gmx_hearing_protection_rms_averaging_time_win_len_set(tav_gmx_instance* core, int32_t seconds);
/* Rms, relative to full scale: -1280..0, default 0. */
int32_t tav_gmx_hearing_protection_rms_attenuation_target_set(tav_gmx_instance* core, tav_gmx_db16 target);
/* 200..6000 ms, defaults 1000 and 2500. */
int32_t tav_gmx_hearing_protection_attenuation_attack_time_set(tav_gmx_instance* core, int32_t milliseconds);
int32_t tav_gmx_hearing_protection_attenuation_release_time_set(tav_gmx_instance* core, int32_t milliseconds);

#ifdef __cplusplus
}
#endif
