/*
 * Fills a configuration with the defaults of a mode and checks one before use. Defaults are built
 * in layers, the shared ones first and those of the mode over them. The checks run from the
 * general to the particular and stop at the first fault, so their order decides which status a
 * caller sees. The exported check covers the rules of the modes; check_usable adds limits on frame
 * size and clip start, so it can refuse a configuration that the exported one accepts.
 */
#include "mi/config.h"

#include "mi/frame.h"
#include "signal/bands.h"

using namespace tav;
using namespace tav::mi;

namespace {

using Config = vmr_milib_init_config;

constexpr int32_t kRateIndex48k = 1;
constexpr int32_t kPcmBins = 512;
constexpr int32_t kPcmFrameSamples = 2048;
constexpr int32_t kPcmClipFrames = 24;

// Counts from 1, in the order of kRatesHz: 44100 gives 2. Any other rate gives 0, which
// check_shared refuses as kBadRate.
int32_t rate_index_of(int32_t sample_rate) {
    for (uint32_t row = 0; row < kRates; ++row) {
        if (kRatesHz[row] == static_cast<uint32_t>(sample_rate)) return static_cast<int32_t>(row + 1);
    }
    return 0;
}

void set_clip(Config& config, int32_t frames, int32_t start_frame, int32_t hop) {
    config.clip_frames = frames;
    config.clip_start_frame = start_frame;
    config.clip_hop = hop;
}

// Describes filterbank input and sets no clip length or hop. A mode's own defaults must follow, or
// the check fails on the hop.
void set_shared_defaults(Config& config) {
    config.frame_length = kFrameSlots * kSlotSamples;
    config.input_type = kFilterbankInput;
    config.channel_mode = kFrontChannels;
    config.bins = kBins;
    config.sben_enable = config.sbpp_enable = config.sbsc_enable = 1;
    config.mfcc_enable = config.resi_enable = config.spec_flux_enable = 1;
    config.feature_flag = config.sben_option_a = 1;
}

// Runs after the shared defaults, since it replaces their frame length, input type and bins.
void set_pcm_defaults(Config& config) {
    config.frame_length = kPcmFrameSamples;
    config.input_type = kPcmInput;
    config.pcm_option = kHalfRatePcm;
    config.bins = kPcmBins;
    // The first clip starts half full, at frame 12 of 24, as check_fixed_mode demands.
    set_clip(config, kPcmClipFrames, kPcmClipFrames / 2, 1);
    config.chroma_enable = config.lfra_enable = config.hfra_enable = config.clip32_tables = 1;
    config.legacy_clip_option = config.option_37 = 1;
}

void set_long_clip_defaults(Config& config) {
    set_clip(config, kMaxClipFrames, kMaxClipFrames / 2, 1);
    config.model1_enable = 1;
    config.legacy_clip_option = config.option_37 = 1;
}

void set_steering_defaults(Config& config, int32_t binaural) {
    constexpr int32_t kHop = 2;
    // Starts at frame 30 of 32, so the first clip is complete after one hop of two frames, like
    // those that follow.
    set_clip(config, kWeightedClipFrames, kWeightedClipFrames - kHop, kHop);
    config.clip32_tables = config.sben_option_b = 1;
    // Binaural analysis needs both its feature and its model, so one argument switches the two
    // together.
    config.icsc_enable = config.binaural_enable = binaural;
    config.model0_enable = config.model1_enable = config.model2_enable = config.model3_enable = 1;
    config.stage2_enable = config.music_refine_enable = 1;
    config.silence_threshold = 0.1f;
}

bool is_within(int32_t value, int32_t first, int32_t last) { return value >= first && value <= last; }

Status check_shared(const Config& config) {
    if (!is_within(config.mode, kPcmMode, kSteeringMode)) return kBadMode;
    if (!is_within(config.rate_index, 1, kRates)) return kBadRate;
    if (!is_within(config.channel_mode, kFrontChannels, kCentreOnly)) return kBadChannelMode;
    // Zero passes here, but no hop can satisfy the later check for so short a clip.
    if (!is_within(config.clip_frames, 0, kMaxClipFrames)) return kClipTooLong;
    if (!is_within(config.input_type, kPcmInput, kFilterbankInput)) return kBadInputType;
    return kOk;
}

// The first four features are barred from both fixed modes. The other four are barred from mode 2
// alone, as the PCM defaults turn them on.
bool has_feature_outside_mode(const Config& config) {
    if (config.acorr_enable || config.zcr_enable || config.extra_feature_enable || config.icsc_enable) return true;
    return config.mode == kLongClipMode &&
           (config.chroma_enable || config.clip32_tables || config.lfra_enable || config.hfra_enable);
}

// Modes 1 and 2 leave little to choose.
Status check_fixed_mode(const Config& config) {
    const bool is_pcm = config.mode == kPcmMode;
    if (config.rate_index != kRateIndex48k) return kRateNotInMode;
    if (config.input_type != (is_pcm ? kPcmInput : kFilterbankInput)) return kBadInputType;
    if (is_pcm && !is_within(config.pcm_option, kHalfRatePcm, kFullRatePcm)) return kBadPcmOption;
    if (config.bins != (is_pcm ? kPcmBins : int32_t{kBins})) return kBadFrameSize;
    if (config.clip_start_frame != config.clip_frames / 2) return kBadClipStart;
    if (has_feature_outside_mode(config)) return kFeatureNotInMode;
    if (!config.option_37) return kOption37Missing;
    if (is_pcm && (config.model0_enable || config.model1_enable || config.stage2_enable)) return kModelNotInMode;
    // 24 frames for PCM and 48 for long clips. Without legacy_clip_option, other lengths up to 48
    // pass too.
    const int32_t standard_frames = is_pcm ? kPcmClipFrames : int32_t{kMaxClipFrames};
    if (config.legacy_clip_option && config.clip_frames != standard_frames) return kClipLengthNotLegacy;
    return kOk;
}

Status check(const Config& config) {
    Status status = check_shared(config);
    if (status == kOk && config.mode != kSteeringMode) status = check_fixed_mode(config);
    // A clip of 32 frames allows hops of 1 to 15. The shortest clip that allows one is 4 frames,
    // where only a hop of 1 fits.
    if (status == kOk && !is_within(config.clip_hop, 1, config.clip_frames / 2 - 1)) status = kBadClipHop;
    return status;
}

}  // namespace

Status tav::mi::check_usable(const Config& config) {
    if (const Status status = check(config); status != kOk) return status;
    // Mode 3 skips check_fixed_mode, so its bins are first compared here.
    if (config.input_type == kFilterbankInput && config.bins != int32_t{kBins}) return kBadFrameSize;
    if (config.frame_length < 1) return kBadFrameSize;
    // The clip has at least 4 frames by now, so the range is never empty. For 32 frames it is 0 to
    // 31.
    if (!is_within(config.clip_start_frame, 0, config.clip_frames - 1)) return kBadClipStart;
    return kOk;
}

void TAV_GMX_PVT_vmr_milib_get_default_init(int32_t mode, int32_t sample_rate, int32_t binaural, Config* config) {
    if (config == nullptr) return;
    if (is_within(mode, kPcmMode, kSteeringMode)) {
        Config defaults{};
        // Carries the caller's value over, because the whole record is replaced below. The caller
        // must therefore have set this field beforehand.
        if (mode != kPcmMode) defaults.pcm_option = config->pcm_option;
        set_shared_defaults(defaults);
        if (mode == kPcmMode) set_pcm_defaults(defaults);
        if (mode == kLongClipMode) set_long_clip_defaults(defaults);
        if (mode == kSteeringMode) set_steering_defaults(defaults, binaural);
        *config = defaults;
    }
    // Written after the copy, which would otherwise set both fields back to zero. An unknown mode
    // or rate is recorded as it comes out and left for the check to refuse.
    config->rate_index = rate_index_of(sample_rate);
    config->mode = mode;
}

int32_t mi_check_init_configuration(const Config* config) { return config ? check(*config) : kNullArgument; }
