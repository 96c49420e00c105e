/* The volume leveller, the intelligent equalizer and the volume modeler, all off by default. They work on perceived
 * loudness, and learn the listening level from the targets and gains in gains.h. Include core/tav_gmx.h, not this
 * file. */
#pragma once

#include "core/api/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The leveller brings every programme toward the output target. Its amount is 0..10, default 7. */
int32_t tav_gmx_volume_leveler_enable_set(tav_gmx_instance* core, int32_t enable);
int32_t tav_gmx_volume_leveler_amount_set(tav_gmx_instance* core, int32_t amount);

/* Without its compressor the leveller raises soft programmes but hardly lowers loud ones, unless the output target lies
 * below the input target. */
int32_t tav_gmx_volume_leveler_compressor_enable_set(tav_gmx_instance* core, int32_t enable);

/* The equalizer moves every programme's spectral balance toward a target. Its amount is 0..16, default 10. */
int32_t tav_gmx_ieq_enable_set(tav_gmx_instance* core, int32_t enable);
int32_t tav_gmx_ieq_amount_set(tav_gmx_instance* core, int32_t amount);

/* The target, as a band set of -480..480. The default of 0 asks for the same loudness in every band. */
int32_t tav_gmx_ieq_bands_set(tav_gmx_instance* core, uint32_t count, const int32_t* frequencies,
                              const tav_gmx_db16* gains);

/* The modeler gives back the bass and treble that the ear loses at a low volume. */
int32_t tav_gmx_volume_modeler_enable_set(tav_gmx_instance* core, int32_t enable);

#ifdef __cplusplus
}
#endif
