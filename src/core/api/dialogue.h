/* The dialogue enhancer. Include core/tav_gmx.h, not this file. */
#pragma once

#include "core/api/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0..16, default 0. From 5 up it also weakens the content analysis's opening guess that the audio is music. */
int32_t tav_gmx_de_amount_set(tav_gmx_instance* core, int32_t amount);

#ifdef __cplusplus
}
#endif
