#include "effect/context/input_copy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tav {
namespace {

float sum(float a, float b) { return a + b; }

template <typename Integer>
Integer sum(Integer a, Integer b) {
    using Limits = std::numeric_limits<Integer>;
    return static_cast<Integer>(std::clamp<int64_t>(int64_t{a} + b, Limits::min(), Limits::max()));
}

template <typename Sample>
void transfer(const void* input, void* output, size_t samples, bool accumulate) {
    if (!accumulate) {
        std::memmove(output, input, samples * sizeof(Sample));
        return;
    }
    const auto* from = static_cast<const Sample*>(input);
    auto* to = static_cast<Sample*>(output);
    for (size_t index = 0; index < samples; ++index) to[index] = sum(to[index], from[index]);
}

size_t samplesIn(const audio_buffer_s& buffer, const buffer_config_s& config) {
    return buffer.frameCount * audio_channel_count_from_out_mask(static_cast<audio_channel_mask_t>(config.channels));
}

}  // namespace

void copyInputToOutput(const audio_buffer_s& input, const audio_buffer_s& output, size_t channels,
                       const effect_config_s& layout, bool accumulate) {
    const size_t samples = std::min(
        {output.frameCount * channels, samplesIn(input, layout.inputCfg), samplesIn(output, layout.outputCfg)});
    if (input.raw == output.raw || samples == 0 || layout.inputCfg.format != layout.outputCfg.format) return;
    switch (layout.inputCfg.format) {
        case AUDIO_FORMAT_PCM_16_BIT:
            return transfer<int16_t>(input.raw, output.raw, samples, accumulate);
        case AUDIO_FORMAT_PCM_32_BIT:
            return transfer<int32_t>(input.raw, output.raw, samples, accumulate);
        case AUDIO_FORMAT_PCM_FLOAT:
            return transfer<float>(input.raw, output.raw, samples, accumulate);
        default:
            return;
    }
}

}  // namespace tav
