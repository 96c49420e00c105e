/*
 * Turns whole signals into the prepare and process calls of the core and gathers what comes back.
 * A rig sizes and fills its memory from the init info, opens the core in it and shuts the core
 * down before that memory goes. Each run continues the same stream: it cuts the input into
 * buffers, and every buffer goes through prepare, which reports the channel count, and then
 * process, which writes into rows of that count. Known values placed in the output beforehand
 * reveal a row that was missed or one too many.
 */
#include "core/rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tav::test {
namespace {

// Beyond the limiter's ceiling, so the core cannot write it.
constexpr float kUnwritten = 12345.0f;

// The pointer leads into the optional itself, so it holds only while that member is left alone. An
// empty optional becomes null.
template <typename T>
const T* pointer_to(const std::optional<T>& value) {
    return value ? &*value : nullptr;
}

}  // namespace

Audio silence(tav_gmx_process_format format, size_t length) { return Audio(channel_count(format), Signal(length)); }

Audio on_channel(tav_gmx_process_format format, uint32_t channel, const Signal& signal) {
    Audio audio = silence(format, signal.size());
    // A channel that the format lacks throws here instead of writing out of bounds.
    audio.at(channel) = signal;
    return audio;
}

Audio noise_on_all(tav_gmx_process_format format, size_t length, double rms_db, uint32_t seed) {
    Audio audio;
    for (uint32_t channel = 0; channel < channel_count(format); ++channel) {
        // Seed 1 covers kMaxChannels up to 2 * kMaxChannels - 1, so neither two channels nor two
        // seeds share their noise.
        audio.push_back(white_noise(length, rms_db, seed * kMaxChannels + channel));
    }
    return audio;
}

bool same_bits(const Audio& a, const Audio& b) {
    return std::ranges::equal(a, b, [](const Signal& x, const Signal& y) {
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) == 0;
    });
}

tav_gmx_init_info RigOptions::info() const {
    return {.sample_rate = rate,
            .low_latency = low_latency,
            .reserved = {},
            .mi_process_disable = !content_analysis,
            .mi_option = binaural_analysis,
            .virtual_bass_process_enable = bass_path,
            .max_channels = max_channels,
            .variant = variant};
}

// The members are set up in the order of their declaration, which matters here: the sizes come
// from the info, and the core needs its memory first.
Rig::Rig(const RigOptions& options)
    : options_(options),
      info_(options.info()),
      scratch_bytes_(tav_gmx_query_scratch(&info_)),
      persistent_(tav_gmx_query_memory(&info_), options.fill, options.misalignment),
      scratch_(scratch_bytes_, options.fill, options.misalignment),
      core_(tav_gmx_init(&info_, persistent_.get())) {
    if (core_ == nullptr) throw std::runtime_error("The core did not open.");
}

Rig::~Rig() { EXPECT_EQ(tav_gmx_shutdown(core_), 0); }

size_t Rig::block_length() const { return rate() <= 48000 ? 256 : rate() <= 96000 ? 512 : 1024; }

size_t Rig::seconds(double time) const {
    // Half a second at 48 kHz is 93.75 blocks, which becomes 94 blocks or 24064 samples.
    return blocks(static_cast<size_t>(std::ceil(time * rate() / static_cast<double>(block_length()))));
}

// Above 48 kHz the low latency option makes no difference and the delay is two blocks, such as
// 1024 samples at 96 kHz.
size_t Rig::delay() const { return rate() <= 48000 && !options_.low_latency ? 1025 : blocks(2); }

void* Rig::scratch() { return std::memset(scratch_.get(), options_.fill, scratch_bytes_); }

Audio Rig::run(const Audio& input, tav_gmx_process_format format) {
    const size_t length = input.at(0).size();
    if (length % block_length() != 0) throw std::invalid_argument("The input must be whole blocks.");
    Audio output;
    // The last buffer may be shorter than the others. The loop advances by blocks_per_call, which
    // must therefore be at least 1.
    for (size_t start = 0; start < length; start += blocks(blocks_per_call)) {
        run_buffer(input, format, start, std::min(blocks(blocks_per_call), length - start), output);
    }
    return output;
}

void Rig::run_buffer(const Audio& input, tav_gmx_process_format format, size_t start, size_t length, Audio& output) {
    std::vector<void*> in_rows;
    for (const Signal& channel : input) in_rows.push_back(const_cast<float*>(channel.data()) + start);
    const tav_gmx_pcm_buffer in = {static_cast<int32_t>(in_rows.size()), 1, TAV_GMX_SAMPLE_FLOAT, in_rows.data()};
    const auto channels = static_cast<size_t>(tav_gmx_prepare(core_, static_cast<int32_t>(length / block_length()), &in,
                                                              format, pointer_to(metadata), pointer_to(downmix),
                                                              pointer_to(profile), pointer_to(render_matrix)));
    // Rows span the whole input, so a channel that first appears in a later buffer is silent up to
    // there. This has to happen before the row pointers are taken, as growing may move the rows.
    if (channels > output.size()) output.resize(channels, Signal(input[0].size()));

    // One spare row catches a channel too many.
    Signal spare(length, kUnwritten);
    std::vector<void*> out_rows;
    for (size_t channel = 0; channel < channels; ++channel) {
        // Only the last sample of each row is marked, which is enough to show whether the row was
        // written to its end.
        output[channel][start + length - 1] = kUnwritten;
        out_rows.push_back(&output[channel][start]);
    }
    out_rows.push_back(spare.data());
    const tav_gmx_pcm_buffer out = {static_cast<int32_t>(out_rows.size()), 1, TAV_GMX_SAMPLE_FLOAT, out_rows.data()};
    last_metadata = tav_gmx_process(core_, &out, scratch());

    EXPECT_EQ(spare[0], kUnwritten) << "prepare reported only " << channels << " channels";
    for (size_t channel = 0; channel < channels; ++channel) {
        EXPECT_NE(output[channel][start + length - 1], kUnwritten) << "channel " << channel << " was not written";
    }
}

std::vector<double> Rig::tone_gains_db(tav_gmx_process_format format, uint32_t channel, double hz, double rms_db,
                                       size_t block_count) {
    std::vector<double> gains;
    for (const Signal& out : run(on_channel(format, channel, sine(blocks(block_count), hz, rate(), rms_db)), format)) {
        // The tone's level at the input is taken off, which leaves the gain. The first half is
        // skipped while filters and gains settle.
        gains.push_back(tone_db(second_half(out), hz, rate()) - rms_db);
    }
    return gains;
}

}  // namespace tav::test
