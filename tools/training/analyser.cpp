/*
 * Runs planar float audio through a core, one clip of 2048 samples at a time, either to collect
 * what the content analysis computed or to render for headphones. Both entry points build a Core,
 * choose its switches or output mode before the first clip, then call process for one clip after
 * another on that same instance. analyse_audio discards the rendered sound and copies the analysis
 * state out after each call, before the next clip can change it. Frames after the last whole clip
 * are left out.
 */
#include "training/analyser.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/instance.h"
#include "core/tav_gmx.h"
#include "mi/steering/steering.h"

namespace tav::training {
namespace {

// Has to agree with kSamplesPerClip: 2048 samples in 8 blocks makes 256 per block.
constexpr int32_t kBlocksPerClip = 8;
constexpr uint32_t kOutputChannels = 2;

// Owns an instance and the memory it is built in. When the memory query yields zero bytes, init is
// skipped and get() returns null, so callers test get() before they process anything.
class Core {
public:
    explicit Core(const tav_gmx_init_info& info)
        : memory_(tav_gmx_query_memory(&info)),
          scratch_(tav_gmx_query_scratch(&info)),
          instance_(memory_.empty() ? nullptr : tav_gmx_init(&info, memory_.data())) {}
    ~Core() {
        if (instance_ != nullptr) tav_gmx_shutdown(instance_);
    }
    // A copy would hold the same instance pointer, and the instance would be shut down twice.
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    tav_gmx_instance* get() const { return instance_; }

    // One clip's worth of audio from `start`, into the given rows.
    std::optional<tav_gmx_mi_metadata> process(const Audio& audio, uint32_t start, float* left, float* right) {
        std::vector<void*> inputs;
        for (size_t channel = 0; channel < audio.channels; ++channel) {
            // Channels lie one after another, so with 5000 frames, clip 1 of channel 1 starts at
            // 5000 + 2048 = 7048. The cast is there because the buffer takes pointers to
            // non-const.
            inputs.push_back(const_cast<float*>(audio.samples) + channel * audio.frames + start);
        }
        const std::array<void*, kOutputChannels> outputs = {left, right};
        const tav_gmx_pcm_buffer input = {static_cast<int32_t>(audio.channels), 1, TAV_GMX_SAMPLE_FLOAT, inputs.data()};
        const tav_gmx_pcm_buffer output = {kOutputChannels, 1, TAV_GMX_SAMPLE_FLOAT, outputs.data()};
        // Any count other than 1 or 2 is passed as 5.1, so the caller must really supply six
        // channels then.
        const tav_gmx_process_format format = audio.channels == 1   ? TAV_GMX_FORMAT_MONO
                                              : audio.channels == 2 ? TAV_GMX_FORMAT_STEREO
                                                                    : TAV_GMX_FORMAT_5_1;
        const int32_t channels =
            tav_gmx_prepare(instance_, kBlocksPerClip, &input, format, nullptr, nullptr, nullptr, nullptr);
        // The rows given are for two channels, so any other result from prepare ends the call
        // before processing.
        if (channels != output.channels) return std::nullopt;
        return tav_gmx_process(instance_, &output, scratch_.data());
    }

private:
    // The order matters: members are initialised as declared, so both buffers exist before init
    // runs, and the destructor shuts the instance down before they are freed.
    std::vector<std::byte> memory_;
    std::vector<std::byte> scratch_;
    tav_gmx_instance* instance_;
};

tav_gmx_init_info info_for(const Audio& audio, int32_t variant) {
    tav_gmx_init_info info{};
    info.sample_rate = audio.rate;
    info.max_channels = kOutputChannels;
    info.variant = variant;
    return info;
}

Clip clip_of(const tav_gmx_pvt_mi_internal& analysis, const tav_gmx_mi_metadata& metadata) {
    // Scales by 2^-31, so 0x40000000 becomes 0.5.
    const auto unit = [](int32_t q31) { return static_cast<float>(q31) * 0x1p-31f; };
    const tav_gmx_pvt_mi_output_record& output = analysis.output;
    const tav_gmx_pvt_adaboost_model* refinement = analysis.classifier->models[mi::kRefinementModel];
    Clip clip = {
        .values = {},
        .stump_sums = {output.speech.stump_sum, output.music.stump_sum, output.class2.stump_sum,
                       output.class3.stump_sum, output.second_stage.stump_sum, output.binaural.stump_sum,
                       refinement ? mi::evaluate(*refinement, analysis.clip->values).stump_sum : 0.0f},
        .metadata = {unit(metadata.volume_leveler_weight), unit(metadata.intelligent_equalizer_weight),
                     unit(metadata.dialog_enhancer_speech_confidence),
                     unit(metadata.surround_compressor_music_confidence), unit(metadata.adaptive_virtualizer_amount)}};
    std::copy_n(analysis.clip->values, clip.values.size(), clip.values.begin());
    return clip;
}

}  // namespace

bool analyse_audio(const Audio* audio, const Setup* setup, Clip* clips) {
    tav_gmx_init_info info = info_for(*audio, TAV_GMX_VARIANT_MINIMAL);
    info.low_latency = setup->low_latency;
    info.mi_option = setup->steers_by_binaural;
    Core core(info);
    if (core.get() == nullptr) return false;
    // Any one switch runs the whole analysis and fills all of the metadata.
    tav_gmx_mi2ieq_steering_enable_set(core.get(), setup->steers_by_content);
    tav_gmx_mi2virtualizer_binaural_steering_enable_set(core.get(), setup->steers_by_binaural);

    // Refers to state inside the core, so it shows the latest clip after each process call and is
    // valid only while core lives.
    const tav_gmx_pvt_mi_internal& analysis = *core.get()->content.state->library->internal;
    // Swapped in before the first clip, so every clip is judged by the same models. The core keeps
    // pointers into the caller's array, not copies.
    if (setup->models != nullptr) {
        for (uint32_t model = 0; model < mi::kModels; ++model)
            analysis.classifier->models[model] = &setup->models[model];
    }

    std::array<float, kSamplesPerClip> left{};
    std::array<float, kSamplesPerClip> right{};
    // 5000 frames give two clips, and the last 904 frames are not analysed. If a later clip fails,
    // the earlier ones have already been written.
    for (uint32_t clip = 0; clip < audio->frames / kSamplesPerClip; ++clip) {
        const auto metadata = core.process(*audio, clip * kSamplesPerClip, left.data(), right.data());
        if (!metadata) return false;
        clips[clip] = clip_of(analysis, *metadata);
    }
    return true;
}

bool render_for_headphones(const Audio* audio, float* output) {
    Core core(info_for(*audio, TAV_GMX_VARIANT_FULL));
    if (core.get() == nullptr) return false;
    tav_gmx_output_mode_set(core.get(), TAV_GMX_OUTPUT_HEADPHONE, 0, nullptr);
    // The output needs room for 2 * frames floats: the right channel starts at output + frames,
    // even though samples after the last whole clip are not written in either channel.
    for (uint32_t start = 0; start + kSamplesPerClip <= audio->frames; start += kSamplesPerClip) {
        if (!core.process(*audio, start, output + start, output + audio->frames + start)) return false;
    }
    return true;
}

}  // namespace tav::training
