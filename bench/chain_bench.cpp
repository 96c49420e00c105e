// The whole effect on a minute of pink noise, at 48 kHz in float, one block of 5.33 ms per call. The core is opened as
// the game effect opens it. bench/yardstick sets the first two cases beside the nearest chains of ffmpeg.
//
//   x_real_time             seconds of audio per second of CPU time
//   slowest_us, p99.9_us    of the blocks; each counts with its best of several passes, which leaves out interruptions
//   persistent, scratch     the core's two blocks of memory, in bytes
#include <benchmark/benchmark.h>
#include <standin/local_service.h>
#include <standin/log_sink.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <span>
#include <vector>

#include "core/tav_gmx.h"
#include "effect/chain/stereo_matrices.h"
#include "host/layouts.h"
#include "host/loaded_effect.h"
#include "signal/layout.h"
#include "support/memory.h"
#include "support/signals.h"

namespace tav::test {
namespace {

// Plays a minute of input through a fresh player in each pass and reports the speed and the times
// of the blocks. measure() holds the shared loop: it takes a block from a Programme, hands it to
// the player's play() and keeps the shortest time seen for that block. CorePlayer drives the core
// directly, in memory sized by the core's own queries and with the settings of a Scene;
// EffectPlayer goes through the library's commands. chain() and effect() pick the player and its
// input, and the captures at the end pick the settings. The players' constructors finish all
// setting up, so that play() is all that is timed per block.
constexpr int32_t kRate = 48000;
constexpr size_t kBlockFrames = 256;
constexpr size_t kSeconds = 60;
// 60 s at 48000 frames per second are 2,880,000 frames, which make 11250 blocks of 256 with
// nothing left over.
constexpr size_t kBlocks = kSeconds * kRate / kBlockFrames;
// Short enough to stay in the cache, as a buffer does that the mixer has just written.
constexpr size_t kLoopBlocks = 32;
constexpr int kPasses = 5;
constexpr double kLevelDb = -20;

constexpr tav_gmx_init_info kGameInfo = {.sample_rate = kRate,
                                         .low_latency = 1,
                                         .reserved = {},
                                         .mi_process_disable = 0,
                                         .mi_option = 1,
                                         .virtual_bass_process_enable = TAV_GMX_BASS_PATH_NONE,
                                         .max_channels = TAV_GMX_MAX_CHANNELS,
                                         .variant = TAV_GMX_VARIANT_FULL};

// Interleaved noise that repeats, or that plays once and gives way to silence.
class Programme {
public:
    enum class Kind { kNoise, kBurstThenSilence };

    // One block more than the loop is allocated and the noise fills the first 32, which leaves the
    // last one silent. block_size_ must stay declared above samples_: members are initialised in
    // the order of their declaration, and the size of samples_ depends on it.
    Programme(size_t channels, Kind kind)
        : block_size_(channels * kBlockFrames), samples_((kLoopBlocks + 1) * block_size_), kind_(kind) {
        for (size_t channel = 0; channel < channels; ++channel) {
            const Signal noise = pink_noise(kLoopBlocks * kBlockFrames, kLevelDb, channel + 1);
            // Interleaves by frame: in stereo, frame 3 of channel 1 lands at 3 * 2 + 1 = 7.
            for (size_t frame = 0; frame < noise.size(); ++frame) samples_[frame * channels + channel] = noise[frame];
        }
    }

    float* block(size_t index) {
        // Noise wraps round, so that index 33 gives block 1 again. A burst stops at index 32
        // instead, and every later index gives that same silent block.
        return &samples_[block_size_ * (kind_ == Kind::kNoise ? index % kLoopBlocks : std::min(index, kLoopBlocks))];
    }

private:
    size_t block_size_;
    Signal samples_;  // ends with a silent block
    Kind kind_;
};

struct Scene {
    tav_gmx_process_format format;
    // Runs once, after the core is opened and before its first block.
    void (*set_up)(tav_gmx_instance* core);
    Programme::Kind kind = Programme::Kind::kNoise;
    int32_t bass_path = TAV_GMX_BASS_PATH_NONE;

    // The bass path is part of what the core is opened with, and the memory queries take it as
    // well. The player and the report in chain() both start from here, so that the sizes reported
    // are those of the core that was timed.
    tav_gmx_init_info info() const {
        tav_gmx_init_info info = kGameInfo;
        info.virtual_bass_process_enable = bass_path;
        return info;
    }
};

class CorePlayer {
public:
    // The members are initialised in the order of their declaration, which has to stay as it is:
    // both queries read info_, and the core is then built inside persistent_.
    explicit CorePlayer(const Scene& scene)
        : info_(scene.info()),
          format_(scene.format),
          persistent_(tav_gmx_query_memory(&info_)),
          scratch_(tav_gmx_query_scratch(&info_)),
          core_(tav_gmx_init(&info_, persistent_.get())) {
        scene.set_up(core_);
    }
    // A copy would shut the same core down twice.
    CorePlayer(const CorePlayer&) = delete;
    CorePlayer& operator=(const CorePlayer&) = delete;
    // The body of a destructor runs before the members go, so the core is shut down while the
    // memory it lives in still exists.
    ~CorePlayer() { tav_gmx_shutdown(core_); }

    bool play(float* input, float* output) {
        // The buffers below hold pointers into these arrays, so the arrays must last until the
        // core has processed the block.
        Channels input_channels, output_channels;
        const tav_gmx_pcm_buffer in = interleaved(input, static_cast<int32_t>(channel_count(format_)), input_channels);
        // The result is the number of output channels, which fixes the layout of the output
        // buffer. A count of zero or less is reported as a refused block.
        const int32_t channels = tav_gmx_prepare(core_, 1, &in, format_, nullptr, nullptr, nullptr, nullptr);
        const tav_gmx_pcm_buffer out = interleaved(output, channels, output_channels);
        tav_gmx_process(core_, &out, scratch_.get());
        return channels > 0;
    }

private:
    using Channels = std::array<void*, TAV_GMX_MAX_CHANNELS>;

    static tav_gmx_pcm_buffer interleaved(float* samples, int32_t count, Channels& channels) {
        // Channel pointers lie one sample apart and the stride is the channel count. With two
        // channels, channel 1 starts at samples + 1 and goes on at samples + 3 and samples + 5.
        for (int32_t channel = 0; channel < count; ++channel) channels[channel] = samples + channel;
        return {.channels = count, .stride = count, .sample_type = TAV_GMX_SAMPLE_FLOAT, .data = channels.data()};
    }

    tav_gmx_init_info info_;
    tav_gmx_process_format format_;
    Memory persistent_;
    Memory scratch_;
    tav_gmx_instance* core_;
};

// Through the library's entry point, as the audio framework calls it.
class EffectPlayer {
public:
    // The commands follow the order that an effect goes through: initialise, configure, enable.
    // Output is stereo whatever the input layout.
    explicit EffectPlayer(const host::Layout& input) {
        effect_.command(EFFECT_CMD_INIT);
        effect_.configure(
            host::make_config(kRate, AUDIO_FORMAT_PCM_FLOAT, input.mask, AUDIO_CHANNEL_OUT_STEREO, kBlockFrames));
        effect_.command(EFFECT_CMD_ENABLE);
    }

    bool play(float* input, float* output) { return effect_.process(input, output, kBlockFrames) == 0; }

private:
    host::LoadedEffect effect_;
};

// Every pass has a fresh player, so that it does the same work in the same blocks.
template <typename Player, typename Setting>
void measure(benchmark::State& state, const Setting& setting, Programme programme) {
    using Clock = std::chrono::steady_clock;
    using Microseconds = std::chrono::duration<double, std::micro>;

    // Has room for the largest channel count of the core, so one buffer serves both kinds of
    // player.
    Signal output(TAV_GMX_MAX_CHANNELS * kBlockFrames);
    // Infinity loses against any measured time, so the first pass fills in every entry.
    std::vector<double> block_us(kBlocks, std::numeric_limits<double>::infinity());
    for (auto _ : state) {
        // Building the player falls inside the benchmark's own timing, and so counts in
        // x_real_time, but the clock for the blocks starts only after it.
        Player player(setting);
        Clock::time_point start = Clock::now();
        for (size_t block = 0; block < kBlocks; ++block) {
            if (!player.play(programme.block(block), output.data())) return state.SkipWithError("a block was refused");
            // The end of one block is the start of the next, so one reading of the clock per block
            // is enough. The bookkeeping after the reading is counted with the following block.
            const Clock::time_point end = Clock::now();
            block_us[block] = std::min(block_us[block], Microseconds(end - start).count());
            start = end;
        }
    }
    std::ranges::sort(block_us);
    // The library multiplies the value by the number of iterations and divides by CPU time. Five
    // passes that take 3 s together give 60 * 5 / 3 = 100.
    state.counters["x_real_time"] = {kSeconds, benchmark::Counter::kIsIterationInvariantRate};
    state.counters["slowest_us"] = block_us.back();
    // After sorting, this is index 11250 - 1 - 11 = 11238, which leaves the 11 slowest blocks
    // above it.
    state.counters["p99.9_us"] = block_us[kBlocks - 1 - kBlocks / 1000];
}

void chain(benchmark::State& state, const Scene& scene) {
    measure<CorePlayer>(state, scene, Programme(channel_count(scene.format), scene.kind));
    const tav_gmx_init_info info = scene.info();
    state.counters["persistent"] = tav_gmx_query_memory(&info);
    state.counters["scratch"] = tav_gmx_query_scratch(&info);
}

void effect(benchmark::State& state, std::string_view layout_name, audio_devices_t device) {
    // Swallows the log, so that writing it adds nothing to the times.
    standin::setLogSink([](int, const char*, const char*) {});
    const android::sp<standin::LocalService> service = new standin::LocalService;
    // The values are set before the service is published, and the service is published before
    // measure() builds a player, so the effect can find it complete from its first command.
    service->setValue("ADEV", device);
    service->setValue("AGSG", 0);
    standin::publishService(service);
    const host::Layout layout = host::layout_named(layout_name);
    measure<EffectPlayer>(state, layout, Programme(layout.channels(), Programme::Kind::kNoise));
}

// A scene holds a plain function pointer with no room for an argument, so the output mode is a
// template parameter and each mode becomes a function of its own.
template <tav_gmx_output_mode Mode>
void levelled(tav_gmx_instance* core) {
    tav_gmx_output_mode_set(core, Mode, 0, nullptr);
    tav_gmx_volume_leveler_enable_set(core, 1);
}

// Unlike the headphone modes this one comes with a mixing matrix and its channel count, and the
// leveller is not turned on.
void speakers(tav_gmx_instance* core) {
    const std::span matrix = defaultStereoMatrix(TAV_GMX_OUTPUT_VIRTUAL_5_1);
    tav_gmx_output_mode_set(core, TAV_GMX_OUTPUT_VIRTUAL_5_1, channel_count(kStereo), matrix.data());
}

void give_flat_curves_a_shape(tav_gmx_instance* core) {
    constexpr std::array kHz = {100, 10000};
    constexpr std::array kGains = {48, -48};
    std::array<const tav_gmx_db16*, TAV_GMX_MAX_CHANNELS> curves;
    // One curve per channel is expected, and all the pointers share the same two gains.
    curves.fill(kGains.data());
    tav_gmx_graphic_equalizer_bands_set(core, kHz.size(), kHz.data(), kGains.data());
    tav_gmx_audio_optimizer_bands_set(core, kHz.size(), kHz.data(), curves.data());
}

void everything(tav_gmx_instance* core) {
    levelled<TAV_GMX_OUTPUT_HEADPHONE_HEIGHT>(core);
    // The setters can stand in one list because they share a signature. One with other parameters
    // needs a call of its own, as the bass mode has below.
    for (const auto enable : {tav_gmx_volume_leveler_compressor_enable_set,
                              tav_gmx_ieq_enable_set,
                              tav_gmx_volume_modeler_enable_set,
                              tav_gmx_de_enable_set,
                              tav_gmx_rs_enable_set,
                              tav_gmx_graphic_equalizer_enable_set,
                              tav_gmx_audio_optimizer_enable_set,
                              tav_gmx_process_optimizer_enable_set,
                              tav_gmx_bass_enhancer_enable_set,
                              tav_gmx_bass_extraction_enable_set,
                              tav_gmx_bass_mbdrc_enable_set,
                              tav_gmx_regulator_speaker_distortion_enable_set,
                              tav_gmx_regulator_sibilance_suppress_enable_set,
                              tav_gmx_hearing_protection_enable_set,
                              tav_gmx_mi2ieq_steering_enable_set,
                              tav_gmx_mi2zv_leveler_steering_enable_set,
                              tav_gmx_mi2dialog_enhancer_steering_enable_set,
                              tav_gmx_mi2surround_compressor_steering_enable_set,
                              tav_gmx_mi2adaptive_virtualizer_steering_enable_set,
                              tav_gmx_mi2virtualizer_binaural_steering_enable_set}) {
        enable(core, 1);
    }
    constexpr int32_t kAmount = 8;
    constexpr int32_t kUpToFourthHarmonic = 3;
    for (const auto set :
         {tav_gmx_de_amount_set, tav_gmx_de_ducking_set, tav_gmx_rs_amount_set, tav_gmx_surround_boost_set}) {
        set(core, kAmount);
    }
    give_flat_curves_a_shape(core);
    tav_gmx_virtual_bass_mode_set(core, kUpToFourthHarmonic);
}

// Differs from everything() in this one call, so the gap between the two cases is the cost of the
// mode.
void everything_with_height_virtualizer(tav_gmx_instance* core) {
    everything(core);
    tav_gmx_headphone_virtualizer_mode_set(core, TAV_GMX_VIRTUALIZER_BASIC);
}

// A fixed count keeps the library from choosing its own, since one iteration is already a whole
// minute of audio and measure() takes its best over the passes.
void in_passes(benchmark::internal::Benchmark* run) { run->Iterations(kPasses)->Unit(benchmark::kMillisecond); }

constexpr auto kHeadphones = levelled<TAV_GMX_OUTPUT_HEADPHONE>;
constexpr auto kHeadphonesWithHeight = levelled<TAV_GMX_OUTPUT_HEADPHONE_HEIGHT>;
constexpr Programme::Kind kNoise = Programme::Kind::kNoise;
constexpr Programme::Kind kSilence = Programme::Kind::kBurstThenSilence;

// The game effect opens no bass path, so only these two make harmonics.
constexpr Scene kWithDataBass = {k7_1_4, everything, kNoise, TAV_GMX_BASS_PATH_DATA_BASS};
constexpr Scene kWithVirtualBass = {k7_1_4, everything, kNoise, TAV_GMX_BASS_PATH_VIRTUAL_BASS};

BENCHMARK_CAPTURE(chain, stereo_to_headphones, Scene{kStereo, kHeadphones})->Apply(in_passes);
BENCHMARK_CAPTURE(chain, 7_1_to_headphones, Scene{k7_1, kHeadphonesWithHeight})->Apply(in_passes);
BENCHMARK_CAPTURE(chain, stereo_to_speakers, Scene{kStereo, speakers})->Apply(in_passes);
BENCHMARK_CAPTURE(chain, 7_1_4_everything, Scene{k7_1_4, everything})->Apply(in_passes);
BENCHMARK_CAPTURE(chain, 7_1_4_everything_basic, Scene{k7_1_4, everything_with_height_virtualizer})->Apply(in_passes);
BENCHMARK_CAPTURE(chain, 7_1_4_everything_data_bass, kWithDataBass)->Apply(in_passes);
BENCHMARK_CAPTURE(chain, 7_1_4_everything_virtual_bass, kWithVirtualBass)->Apply(in_passes);
BENCHMARK_CAPTURE(chain, stereo_everything, Scene{kStereo, everything})->Apply(in_passes);
// The burst lasts 32 blocks, about 171 ms, and 11218 silent blocks follow, so the speed is almost
// entirely that of silence after sound.
BENCHMARK_CAPTURE(chain, stereo_to_headphones_silence, Scene{kStereo, kHeadphones, kSilence})->Apply(in_passes);
BENCHMARK_CAPTURE(chain, 7_1_4_everything_silence, Scene{k7_1_4, everything, kSilence})->Apply(in_passes);

// These go through the library with the device set on the service, where the chain cases set the
// core's output mode themselves.
BENCHMARK_CAPTURE(effect, stereo_to_headphones, "stereo", AUDIO_DEVICE_OUT_WIRED_HEADPHONE)->Apply(in_passes);
BENCHMARK_CAPTURE(effect, 7_1_to_headphones, "7.1", AUDIO_DEVICE_OUT_WIRED_HEADPHONE)->Apply(in_passes);
BENCHMARK_CAPTURE(effect, stereo_to_speakers, "stereo", AUDIO_DEVICE_OUT_SPEAKER)->Apply(in_passes);

}  // namespace
}  // namespace tav::test
