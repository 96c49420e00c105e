/* The volume, and what the core should know about the gains around it. Include core/tav_gmx.h, not this file. */
#pragma once

#include "core/api/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The volume that the core applies: -2080..480, default 0. */
int32_t tav_gmx_system_gain_set(tav_gmx_instance* core, tav_gmx_db16 gain);

/* Boosts on top of the volume, together at most 12 dB; the second counts only while the leveller is on.
 * 0..192, defaults 0 and 144. */
int32_t tav_gmx_calibration_boost_set(tav_gmx_instance* core, tav_gmx_db16 boost);
int32_t tav_gmx_volmax_boost_set(tav_gmx_instance* core, tav_gmx_db16 boost);

/* Gains that the caller applies before and after the core. They only correct its idea of the listening level.
 * -2080..480, default 0. */
int32_t tav_gmx_pregain_set(tav_gmx_instance* core, tav_gmx_db16 gain);
int32_t tav_gmx_postgain_set(tav_gmx_instance* core, tav_gmx_db16 gain);

/* Shifts the listening level that the volume modeler assumes: -320..320, default 0. */
int32_t tav_gmx_volume_modeler_calibration_set(tav_gmx_instance* core, tav_gmx_db16 calibration);

/* The loudness that the leveller aims at, and the one it expects of the input: -640..0, default -320. */
int32_t tav_gmx_volume_leveler_out_target_set(tav_gmx_instance* core, tav_gmx_db16 target);
int32_t tav_gmx_volume_leveler_in_target_set(tav_gmx_instance* core, tav_gmx_db16 target);

#ifdef __cplusplus
}
#endif
