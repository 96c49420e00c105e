// The output mode, which names the layout to render, and the caller's matrix from that layout to the final outputs.
#pragma once

#include <array>
#include <cstdint>

#include "base/arena.h"
#include "base/setting.h"
#include "core/tav_gmx.h"
#include "signal/layout.h"
#include "spatial/mixer.h"
#include "spatial/virtualizer_params.h"

namespace tav {

// [output * channels + channel]
using MixMatrix = std::array<float, kMaxChannels * kMaxChannels>;

struct OutputRouting {
    Setting<tav_gmx_output_mode> mode{TAV_GMX_OUTPUT_STEREO};
    Setting<bool> custom_matrix;
    Setting<uint32_t> matrix_outputs;
    Setting<MixMatrix> matrix;  // over the channels of the mode's layout

    // The chain builds the mixer from the matrix, leaving out the channels that are silent.
    bool matrix_changed = true;
    uint32_t mixer_silent_mask = 0;
    void* mixer_memory = nullptr;
    const tav_gmx_pvt_mixer* mixer = nullptr;
};

constexpr bool is_headphone_mode(tav_gmx_output_mode mode) {
    return mode == TAV_GMX_OUTPUT_HEADPHONE || mode == TAV_GMX_OUTPUT_HEADPHONE_HEIGHT;
}

// The modes in which the adaptive speaker virtualizer can take the per-pair one's place.
constexpr bool is_adaptive_speaker_mode(tav_gmx_output_mode mode) {
    return mode == TAV_GMX_OUTPUT_VIRTUAL_5_1 || mode == TAV_GMX_OUTPUT_VIRTUAL_5_1_2;
}

constexpr bool is_speaker_mode(tav_gmx_output_mode mode) {
    return is_adaptive_speaker_mode(mode) || mode == TAV_GMX_OUTPUT_VIRTUAL_5_1_4 ||
           mode == TAV_GMX_OUTPUT_VIRTUAL_7_1_4;
}

// The layout ahead of the custom matrix.
tav_gmx_process_format rendered_format(tav_gmx_output_mode mode, VirtualizerMode speaker_mode);

// What a process call writes with the active settings.
uint32_t output_channels(const tav_gmx_instance& core);

void open_output_routing(tav_gmx_instance& core, Arena& arena);
void commit_output_routing(OutputRouting& output);

}  // namespace tav

extern "C" {
extern const std::array<int32_t, TAV_GMX_OUTPUT_MODE_COUNT> tav_gmx_pvt_output_mode_channels;
extern const std::array<tav_gmx_process_format, TAV_GMX_OUTPUT_MODE_COUNT> tav_gmx_pvt_output_mode_formats;

tav_gmx_process_format TAV_GMX_PVT_tav_gmx_get_process_format(tav_gmx_output_mode mode);
}
