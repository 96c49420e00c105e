// What the two fuzzers of the wrapper share: stream formats, buffers of exactly their size, and a quiet log.
#pragma once

#include <cutils/properties.h>
#include <hardware/audio_effect.h>
#include <standin/log_sink.h>

#include <cstdint>
#include <vector>

#include "effect/chain/stream_format.h"
#include "support/choices.h"

namespace tav::test {

// Ends an input, so that the fuzzer tries many.
inline constexpr size_t kMostBlocks = 48;

struct Stream {
    int32_t rate = 48000;
    audio_format_t format = AUDIO_FORMAT_PCM_FLOAT;
    audio_channel_mask_t input_mask = AUDIO_CHANNEL_OUT_STEREO;
    audio_channel_mask_t output_mask = AUDIO_CHANNEL_OUT_STEREO;

    // Changes some of the fields, now and then to what is not supported.
    void vary(Choices& choose) {
        const auto mask = [&] {
            return choose.one_in(16) ? static_cast<audio_channel_mask_t>(choose.value())
                                     : choose.among(kStreamLayouts).mask;
        };
        if (choose.one_in(3)) rate = choose.among({48000, 44100, 32000, 96000, 88200, 192000, 176400, 0});
        if (choose.one_in(4)) format = static_cast<audio_format_t>(choose.among({5, 5, 5, 1, 1, 3, 4, 2}));
        if (choose.one_in(2)) input_mask = mask();
        if (choose.one_in(3)) output_mask = choose.one_in(2) ? AUDIO_CHANNEL_OUT_STEREO : mask();
    }

    // Zeroed. Every frame is a whole number of floats long, whatever the format.
    std::vector<float> buffer(audio_channel_mask_t mask, size_t frames) const {
        const size_t samples = audio_channel_count_from_out_mask(mask) * frames;
        return std::vector<float>(format == AUDIO_FORMAT_PCM_16_BIT ? samples / 2 : samples);
    }

    // The bits of floats serve as integer samples too.
    std::vector<float> input(Choices& choose, size_t frames) const {
        std::vector<float> samples = buffer(input_mask, frames);
        choose.audio(samples, audio_channel_count_from_out_mask(input_mask));
        return samples;
    }

    void check(std::span<const float> output) const {
        if (format == AUDIO_FORMAT_PCM_FLOAT) require_within(output, 1.0f);
    }
};

// The lines are still formatted. Returns the level chosen.
inline const char* choose_log_level(Choices& choose) {
    standin::setLogSink([](int, const char*, const char*) {});
    const char* level = choose.among({"0", "2", "2", "4"});
    property_set("persist.vendor.velmar.loglevel", level);
    return level;
}

}  // namespace tav::test
