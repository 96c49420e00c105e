/* Harmonic bass: overtones from which the ear infers a bass that the speaker cannot play. An instance has the path
 * that it was opened with (TAV_GMX_BASS_PATH_...) and ignores the other's settings. In every mode the data bass adds
 * 7/4 of a block to the delay, and the virtual bass 4 blocks. Include core/tav_gmx.h, not this file. */
#pragma once

#include "core/api/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* For both paths. 0 is off, the default; 1, 2 and 3 make the harmonics up to the second, third and fourth. Any other
 * mode changes nothing. */
int32_t tav_gmx_virtual_bass_mode_set(tav_gmx_instance* core, int32_t mode);

/* The virtual bass, on the first two outputs. */

/* The bass to make harmonics of: from 30..90 to 90..270 Hz, default 35 to 160. */
int32_t tav_gmx_virtual_bass_src_freqs_set(tav_gmx_instance* core, int32_t low_hz, int32_t high_hz);
/* Where harmonics are added: from 0..375 to 281..938 Hz, default 94 to 469. A reversed range changes nothing. */
int32_t tav_gmx_virtual_bass_mix_freqs_set(tav_gmx_instance* core, int32_t low_hz, int32_t high_hz);
/* -480..0, default 0. */
int32_t tav_gmx_virtual_bass_overall_gain_set(tav_gmx_instance* core, tav_gmx_db16 gain);
/* Of the first `count` of the second to fourth harmonic: -480..96, default -32, -144, -192. */
int32_t tav_gmx_virtual_bass_subgains_set(tav_gmx_instance* core, uint32_t count, const tav_gmx_db16* gains);
/* How the second harmonic falls above about 320 Hz; the higher ones fall faster. -3..0, default 0. */
int32_t tav_gmx_virtual_bass_slope_gain_set(tav_gmx_instance* core, int32_t db_per_octave);

/* The data bass, on every output. A large change of its gains or of the mix range's upper end starts it afresh, which
 * drops the audio inside its delay. */

/* The linear gain of all that it adds, in 1/32: -32..32, default 10. */
int32_t tav_gmx_virtual_bass_blend_linear_gain_set(tav_gmx_instance* core, int32_t gain);
/* Of the first `count` of the source itself and its second to fourth harmonic: -2080..480, default -2080, -48, -528,
 * -528. Mode 3 runs as mode 2 while the last is below -224. */
int32_t tav_gmx_virtual_bass_harmgains_set(tav_gmx_instance* core, uint32_t count, const tav_gmx_db16* gains);
/* Of the first `count` of six source bands, each about 94 Hz wide at 48 kHz: -480..480, default -48. */
int32_t tav_gmx_virtual_bass_hybgains_set(tav_gmx_instance* core, uint32_t count, const tav_gmx_db16* gains);
/* Per octave: -480..0, default 0. */
int32_t tav_gmx_virtual_bass_rolloff_gain_set(tav_gmx_instance* core, tav_gmx_db16 gain);
/* Where harmonics are added: from 0..375 to 0..1500 Hz, default 47 to 564. A reversed range changes nothing. */
int32_t tav_gmx_virtual_bass_mix_frequency_set(tav_gmx_instance* core, int32_t low_hz, int32_t high_hz);

enum { TAV_GMX_DATA_BASS_COMPRESSOR_VALUES = 7 };

/* The compressor on the harmonics, with the defaults in brackets: enable 0..1 (1), make-up gain -384..384 (0),
 * threshold -1600..0 (-320), ratio in sixteenths 16..128 (32), knee 0..192 (32), and the times in which the gain falls
 * and rises, 1..1000 ms (150, 20). */
int32_t tav_gmx_virtual_bass_compressor_tuning_set(tav_gmx_instance* core,
                                                   const int32_t values[TAV_GMX_DATA_BASS_COMPRESSOR_VALUES]);

#ifdef __cplusplus
}
#endif
