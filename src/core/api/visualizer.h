/* Meters for a display, of the last block: per band the level that is heard (the excitation, +36 dB for full scale) and
 * the gain that the listener's settings apply. Both lie within -192..576. Only the full variant measures excitations;
 * the others report -192, the reading of silence. Include core/tav_gmx.h, not this file. */
#pragma once

#include "core/api/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* For the processing bands, whose centres are in Hz. Arrays need room for TAV_GMX_MAX_BANDS; any pointer may be null.
 */
int32_t tav_gmx_vis_bands_get(tav_gmx_instance* core, uint32_t* count, int32_t* centres, tav_gmx_db16* gains,
                              tav_gmx_db16* excitations);

/* For 1 to 20 bands of the caller's choice. Writes nothing when a pointer is null, when the centres fall, or when two
 * of them lie at or below 20 Hz or at or above 20000 Hz. */
int32_t tav_gmx_vis_custom_bands_get(tav_gmx_instance* core, uint32_t count, const int32_t* centres,
                                     tav_gmx_db16* gains, tav_gmx_db16* excitations);

#ifdef __cplusplus
}
#endif
