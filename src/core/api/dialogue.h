/* The dialogue enhancer. Include core/tav_gmx.h, not this file. */
#pragma once

#include "core/api/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Raises speech in the centre, or in what left and right have in common. Off by default. */
int32_t tav_gmx_de_enable_set(tav_gmx_instance* core, int32_t enable);

/* 0..16, default 0; when steered, a step allows 0.75 dB of boost. From 5 up it also weakens the content analysis's
 * opening guess that the audio is music. */
int32_t tav_gmx_de_amount_set(tav_gmx_instance* core, int32_t amount);

/* How far the other channels give way where they would cover the speech: 0..16, default 0. */
int32_t tav_gmx_de_ducking_set(tav_gmx_instance* core, int32_t ducking);

#ifdef __cplusplus
}
#endif
