/* The stages that are tuned to the playback device. Except for bass extraction they exist in the full variant only.
 * Include core/tav_gmx.h, not this file. */
#pragma once

#include "core/api/types.h"
#include "signal/mbdrc_band.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One gain curve for all channels. Default off and flat; gains -576..576. */
int32_t tav_gmx_graphic_equalizer_enable_set(tav_gmx_instance* core, int32_t enable);
int32_t tav_gmx_graphic_equalizer_bands_set(tav_gmx_instance* core, uint32_t count, const int32_t* frequencies,
                                            const tav_gmx_db16* gains);

/* A gain curve for each output channel. Default off and flat; gains -480..480, a null channel is flat. */
int32_t tav_gmx_audio_optimizer_enable_set(tav_gmx_instance* core, int32_t enable);
int32_t tav_gmx_audio_optimizer_bands_set(tav_gmx_instance* core, uint32_t count, const int32_t* frequencies,
                                          const tav_gmx_db16* const gains[TAV_GMX_MAX_CHANNELS]);

/* A complex gain for each of the 77 hybrid bins of each output channel. Default off, and no channel has gains.
 * Both arrays have `max_channels` entries. A channel's gains are 77 pairs of a real and an imaginary part in Q15, or
 * null for none, and are scaled by 2^headroom, -30..30. */
int32_t tav_gmx_complex_equalizer_enable_set(tav_gmx_instance* core, int32_t enable);
int32_t tav_gmx_complex_equalizer_tuning_set(tav_gmx_instance* core, const int32_t* headrooms,
                                             const int32_t* const* gains);

/* Moves the bass of all channels into the LFE, so a fold that drops the LFE loses it. Default off. */
int32_t tav_gmx_bass_extraction_enable_set(tav_gmx_instance* core, int32_t enable);
/* 45..500 Hz, default 200. A negative value counts as the largest. */
int32_t tav_gmx_bass_extraction_cutoff_frequency_set(tav_gmx_instance* core, int32_t hz);

enum { TAV_GMX_MBDRC_BANDS = 8 };

/* A compressor in each of the eight lowest processing bands, up to about 1.1 kHz. Default off and without any gain.
 * A band whose four levels are out of order keeps its tuning. */
int32_t tav_gmx_bass_mbdrc_enable_set(tav_gmx_instance* core, int32_t enable);
int32_t tav_gmx_bass_mbdrc_tuning_set(tav_gmx_instance* core,
                                      const tav_gmx_mbdrc_band* const bands[TAV_GMX_MBDRC_BANDS]);

/* A low shelf. Default off. */
int32_t tav_gmx_bass_enhancer_enable_set(tav_gmx_instance* core, int32_t enable);
/* 0..384, default 192. */
int32_t tav_gmx_bass_enhancer_boost_set(tav_gmx_instance* core, tav_gmx_db16 boost);
/* Where the boost has ended: 20..2000 Hz, default 200. A negative value counts as the largest. */
int32_t tav_gmx_bass_enhancer_cutoff_frequency_set(tav_gmx_instance* core, int32_t hz);
/* The length of the slope in 1/16 octave: 2..64, default 16. */
int32_t tav_gmx_bass_enhancer_width_set(tav_gmx_instance* core, int32_t width);

/* The regulator, a multiband limiter that keeps the loudspeakers clean. Default on. */
int32_t tav_gmx_regulator_enable_set(tav_gmx_instance* core, int32_t enable);
/* Limits each band at its tuned threshold, not only ahead of the peak limiter. Default off. */
int32_t tav_gmx_regulator_speaker_distortion_enable_set(tav_gmx_instance* core, int32_t enable);
/* Thresholds -2080..0, defaults -192 and 0. An isolated band is limited on its own; by default none is. */
int32_t tav_gmx_regulator_tuning_set(tav_gmx_instance* core, uint32_t count, const int32_t* frequencies,
                                     const tav_gmx_db16* low_thresholds, const tav_gmx_db16* high_thresholds,
                                     const int32_t* isolated);
/* Raises all thresholds: 0..192, default 0. */
int32_t tav_gmx_regulator_overdrive_set(tav_gmx_instance* core, tav_gmx_db16 overdrive);
/* How far the bands are turned down together: 0..16, default 16. */
int32_t tav_gmx_regulator_timbre_preservation_set(tav_gmx_instance* core, int32_t amount);
/* How fast distortion is taken to fall from one band to the next, in 1/16 dB: 0..16, default 8. */
int32_t tav_gmx_regulator_distortion_slope_set(tav_gmx_instance* core, int32_t slope);

enum {
    TAV_GMX_REGULATOR_MAX_SETS = 4, /* of stress amounts, sibilance amounts and reported channels */
    TAV_GMX_SIBILANCE_AMOUNTS = 6   /* in one set */
};

/* How far the tuned thresholds drop where the programme would not mask distortion: 0..288, by default one amount of 0.
 * With as many amounts as there are channels to regulate, each has its own; otherwise all take the first. */
int32_t tav_gmx_regulator_stress_amount_set(tav_gmx_instance* core, uint32_t count, const tav_gmx_db16* amounts);
/* Lowers the tuned thresholds on sibilants. Default off. */
int32_t tav_gmx_regulator_sibilance_suppress_enable_set(tav_gmx_instance* core, int32_t enable);
/* A set has one amount for each processing band from about 3 to 9 kHz: -560..0, by default one set of zeros. Sets go to
 * the channels as the stress amounts do. */
int32_t tav_gmx_regulator_sibilance_suppress_amounts_set(tav_gmx_instance* core, uint32_t count,
                                                         const tav_gmx_db16* const* sets);

/* Gives the woofer a peak limiter of its own and, while the main regulator is on, a regulator too. Default off. */
int32_t tav_gmx_woofer_regulator_enable(tav_gmx_instance* core, int32_t enable);
/* As for the main regulator. */
int32_t tav_gmx_woofer_regulator_tuning_set(tav_gmx_instance* core, uint32_t count, const int32_t* frequencies,
                                            const tav_gmx_db16* low_thresholds, const tav_gmx_db16* high_thresholds,
                                            const int32_t* isolated);
/* The woofer among the outputs of a custom matrix, default 0; without a matrix it is the LFE. An index that is not
 * below `max_channels` is ignored. */
int32_t tav_gmx_custom_woofer_channel_index_set(tav_gmx_instance* core, int32_t index);

/* What the regulators reported of the last block, as values -2080..0 per band: in `rows` the gains of each channel
 * that is regulated on its own (at most TAV_GMX_REGULATOR_MAX_SETS; one row when all share their gains), and in
 * `band_values` the level of the loudest channel before regulation. Any pointer may be null. */
int32_t tav_gmx_regulator_tuning_info_get(tav_gmx_instance* core, uint32_t* channels, uint32_t* bands,
                                          tav_gmx_db16* const* rows, tav_gmx_db16* band_values);
int32_t tav_gmx_woofer_regulator_tuning_info_get(tav_gmx_instance* core, uint32_t* channels, uint32_t* bands,
                                                 tav_gmx_db16* const* rows, tav_gmx_db16* band_values);

#ifdef __cplusplus
}
#endif
