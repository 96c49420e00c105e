// What the voice and the full context do after processing: they put the input over the output, or add it to an output
// that accumulates. Nothing happens in place, or for other samples than 16-bit, 32-bit and float.
#pragma once

#include <hardware/audio_effect.h>

#include <cstddef>

namespace tav {

// Takes `channels` samples for each frame of the output, but no more than either buffer holds by `layout`.
void copyInputToOutput(const audio_buffer_s& input, const audio_buffer_s& output, size_t channels,
                       const effect_config_s& layout, bool accumulate);

}  // namespace tav
