/* Whether a module follows what the audio is: speech, music, effects, noise, or binaural already. That is known from
 * the content analysis or from metadata given to prepare; without either the switches do nothing. The analysis runs
 * only while one of them is on, and all are off by default. A speaker virtualizer is steered only under a custom matrix
 * with two outputs. Include core/tav_gmx.h, not this file. */
#pragma once

#include "core/api/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The intelligent equalizer works on music only. */
int32_t tav_gmx_mi2ieq_steering_enable_set(tav_gmx_instance* core, int32_t enable);

/* The leveller does not raise background noise. Where it runs ahead of them, stereo that it takes for noise also fades
 * out of the height virtualizer and of a steered per-pair one, and plays up to 5 dB lower through a custom matrix. */
int32_t tav_gmx_mi2zv_leveler_steering_enable_set(tav_gmx_instance* core, int32_t enable);

/* The dialogue enhancer works on speech only. */
int32_t tav_gmx_mi2dialog_enhancer_steering_enable_set(tav_gmx_instance* core, int32_t enable);

/* The surround compressor leaves music alone. */
int32_t tav_gmx_mi2surround_compressor_steering_enable_set(tav_gmx_instance* core, int32_t enable);

/* The virtualizer leaves stereo music alone. */
int32_t tav_gmx_mi2adaptive_virtualizer_steering_enable_set(tav_gmx_instance* core, int32_t enable);

/* The virtualizer leaves stereo alone that is binaural already. The analysis needs `mi_option` for this. */
int32_t tav_gmx_mi2virtualizer_binaural_steering_enable_set(tav_gmx_instance* core, int32_t enable);

#ifdef __cplusplus
}
#endif
