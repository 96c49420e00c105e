/* The records and codes that cross the core's interface. Include core/tav_gmx.h, not this file. */
#pragma once

#include <stdint.h>

#include "signal/clvec_buffer.h"
#include "signal/drc_profile.h"

typedef struct tav_gmx_instance tav_gmx_instance;

/* A gain or a level in steps of 1/16 dB. */
typedef int32_t tav_gmx_db16;

enum {
    TAV_GMX_MAX_CHANNELS = 12,
    TAV_GMX_MAX_BLOCKS = 8, /* in one buffer */
    TAV_GMX_MAX_BANDS = 20  /* processing bands (19 at 32 kHz), and points of a band set */
};

enum { TAV_GMX_BASS_PATH_NONE = 0, TAV_GMX_BASS_PATH_DATA_BASS = 1, TAV_GMX_BASS_PATH_VIRTUAL_BASS = 2 };

enum {
    TAV_GMX_VARIANT_FULL = 0,
    /* Without the stages that are tuned to a device: equalizers, bass enhancer, audio optimizer, regulator. */
    TAV_GMX_VARIANT_NO_DEVICE_PROCESSING = 1,
    /* Also without the virtualizers and the surround compressor. */
    TAV_GMX_VARIANT_MINIMAL = 2
};

/* What is fixed for the life of an instance. */
typedef struct tav_gmx_init_info {
    /* 32000, 44100, 48000 (blocks of 256 samples), 88200, 96000 (512), 176400 or 192000 (1024). */
    int32_t sample_rate;
    /* 0 or 1: a delay of 1025 or 512 samples. Ignored above 48 kHz, where the delay is two blocks. */
    int32_t low_latency;
    int32_t reserved[3];
    /* Non-zero leaves out the analysis of speech and music. */
    int32_t mi_process_disable;
    /* Non-zero adds the analysis that recognises binaural content. */
    int32_t mi_option;
    /* TAV_GMX_BASS_PATH_...; any other value counts as none. */
    int32_t virtual_bass_process_enable;
    /* The most output channels that will be asked for, clamped to 2..12. The input may always have 12. */
    int32_t max_channels;
    /* TAV_GMX_VARIANT_...; any other value counts as the full variant. */
    int32_t variant;
} tav_gmx_init_info;

typedef int32_t tav_gmx_sample_type;
enum {
    TAV_GMX_SAMPLE_NATIVE = 3, /* the core's own sample, which is a float */
    TAV_GMX_SAMPLE_INT16 = 4,
    TAV_GMX_SAMPLE_INT32_INPUT = 5, /* Q31; an output of this type is not written */
    TAV_GMX_SAMPLE_INT32 = 6,       /* Q31 */
    TAV_GMX_SAMPLE_FLOAT = 7,
    TAV_GMX_SAMPLE_DOUBLE = 8
};

typedef struct tav_gmx_pcm_buffer {
    int32_t channels;
    int32_t stride; /* in samples: the channel count for interleaved data, 1 for planar data */
    tav_gmx_sample_type sample_type;
    void* const* data; /* each channel's first sample */
} tav_gmx_pcm_buffer;

/* A channel layout. The order is L, R, C, LFE, the surround pair, the rear pair of 7.x, then the heights. */
typedef int32_t tav_gmx_process_format;
enum {
    TAV_GMX_FORMAT_MONO = 0x11,
    TAV_GMX_FORMAT_STEREO = 0x22,
    TAV_GMX_FORMAT_5_1 = 0x156,
    TAV_GMX_FORMAT_7_1 = 0x178,
    TAV_GMX_FORMAT_5_1_2 = 0x2158,
    TAV_GMX_FORMAT_7_1_2 = 0x217a,
    TAV_GMX_FORMAT_5_1_4 = 0x415a,
    TAV_GMX_FORMAT_7_1_4 = 0x417c
};

/* What the content analysis makes of the audio, each value 0..1 in Q31. */
typedef struct tav_gmx_mi_metadata {
    int32_t volume_leveler_weight;
    int32_t intelligent_equalizer_weight;
    int32_t dialog_enhancer_speech_confidence;
    int32_t surround_compressor_music_confidence;
    int32_t adaptive_virtualizer_amount;
} tav_gmx_mi_metadata;

enum { TAV_GMX_METADATA_ABSENT = -1 };

/* The gains of the fold to stereo in Q15. Each enters the fold doubled. The fold of 5.1.2 has fixed gains. */
typedef struct tav_gmx_downmix_coefs {
    int32_t center_gain;         /* 0..23167, default 0.3535 */
    int32_t surround_gain;       /* 0..28472, default 0.5 (0.435 for matrixed stereo) */
    int32_t cross_surround_gain; /* 0..23167, default 0.25 */
    int32_t lfe_gain;            /* 0..30862, default 0 */
} tav_gmx_downmix_coefs;

/* Turns the scene around the listener's head: 3 by 3, row after row, in Q14. */
typedef struct tav_gmx_render_matrix {
    int32_t values[9];
} tav_gmx_render_matrix;
