/* The surround boost and the band modulation gain. Include core/tav_gmx.h, not this file. */
#pragma once

#include "core/api/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The most by which quiet surround channels are raised ahead of a virtualizer: 0..96, default 0. */
int32_t tav_gmx_surround_boost_set(tav_gmx_instance* core, tav_gmx_db16 boost);

/* Raises each band while it swells and lowers it while it decays. Off by default. The amount is 0..16, default 0; at 16
 * the gain moves between +4.5 and -11.5 dB. */
int32_t tav_gmx_rs_enable_set(tav_gmx_instance* core, int32_t enable);
int32_t tav_gmx_rs_amount_set(tav_gmx_instance* core, int32_t amount);

#ifdef __cplusplus
}
#endif
