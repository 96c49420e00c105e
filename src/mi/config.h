// The record that configures the content analysis, with its defaults and its check.
//
// Mode 3 is the one that the chain runs. Modes 1 and 2 can be checked, sized, opened and flushed, but have no models.
#pragma once

#include <cstdint>

// The enables and options are off when 0.
struct vmr_milib_init_config {
    int32_t rate_index;    // 1: 48 kHz, 2: 44.1 kHz, 3: 32 kHz
    int32_t frame_length;  // samples
    int32_t clip_frames;
    int32_t mode;
    int32_t input_type;
    int32_t channel_mode;  // how three channels are mixed to one
    int32_t pcm_option;
    int32_t bins;
    int32_t frame_skip;        // frames left out between two that are analysed
    int32_t clip_start_frame;  // the frames of silence that the first clip opens with
    int32_t sben_enable;
    int32_t sbpp_enable;
    int32_t sbsc_enable;
    int32_t mfcc_enable;
    int32_t resi_enable;
    int32_t zcr_enable;
    int32_t acorr_enable;
    int32_t chroma_enable;
    int32_t spec_flux_enable;
    int32_t extra_feature_enable;
    int32_t feature_flag;
    int32_t sben_option_a;  // rhythm over more than one clip
    int32_t lfra_enable;
    int32_t hfra_enable;
    int32_t clip32_tables;  // sub-band tables, frame weights and cepstral deltas, for clips of 32 frames
    int32_t icsc_enable;
    int32_t sben_option_b;  // the values for the music refinement
    int32_t clip_hop;       // frames from one clip to the next
    int32_t clip_skip;      // calls for which a finished clip waits for the classifier
    int32_t model0_enable;
    int32_t model1_enable;
    int32_t model2_enable;
    int32_t model3_enable;
    int32_t stage2_enable;
    int32_t binaural_enable;
    int32_t music_refine_enable;
    int32_t legacy_clip_option;
    int32_t option_37;
    float silence_threshold;
};
static_assert(sizeof(vmr_milib_init_config) == 39 * sizeof(int32_t));

namespace tav::mi {

enum Status : int32_t {
    kOk = 0,
    kBadRate = 1,
    kRateNotInMode = 2,
    kClipTooLong = 3,
    kBadMode = 4,
    kBadChannelMode = 5,
    kBadPcmOption = 6,
    kBadInputType = 8,
    kBadFrameSize = 9,
    kBadClipStart = 10,
    kFeatureNotInMode = 11,
    kBadClipHop = 12,
    kOption37Missing = 13,
    kModelNotInMode = 14,
    kClipLengthNotLegacy = 15,
    kFlushFinished = 16,
    kNullArgument = 17,
};

enum Mode : int32_t { kPcmMode = 1, kLongClipMode = 2, kSteeringMode = 3 };
enum InputType : int32_t { kPcmInput = 1, kFilterbankInput = 2 };
enum ChannelMode : int32_t { kFrontChannels = 1, kCentreOnly = 2 };
enum PcmOption : int32_t { kHalfRatePcm = 1, kFullRatePcm = 2 };

inline constexpr uint32_t kMaxClipFrames = 48;
// The one clip length that has frame weights and sub-band tables.
inline constexpr uint32_t kWeightedClipFrames = 32;

// The rows of every table that depends on the rate.
inline constexpr uint32_t kRates = 3;
inline constexpr uint32_t kRatesHz[kRates] = {48000, 44100, 32000};

constexpr uint32_t rate_row(const vmr_milib_init_config& config) {
    return config.input_type == kFilterbankInput ? config.rate_index - 1 : 0;
}

// The check, and beyond it what the pipeline needs to stay within its arrays.
Status check_usable(const vmr_milib_init_config& config);

}  // namespace tav::mi

extern "C" {
// An unknown mode gets only `rate_index` and `mode`; `pcm_option` is written for PCM input alone.
void TAV_GMX_PVT_vmr_milib_get_default_init(int32_t mode, int32_t sample_rate, int32_t binaural,
                                            vmr_milib_init_config* config);
// The status of the first fault.
int32_t mi_check_init_configuration(const vmr_milib_init_config* config);
}
