/*
 * Turns the caller's choice of output mode and matrix into a layout to render and a number of
 * channels to write. The setter narrows both to what the instance can do and stores them as
 * requests under the lock; the commit makes them active and marks the mixer for rebuilding. The
 * two tables are indexed by the mode's number, so their order must follow the enum.
 */
#include "core/params/output_routing.h"

#include "base/const_math.h"
#include "base/numbers.h"
#include "core/params/request.h"

using namespace tav;

constexpr std::array<tav_gmx_process_format, TAV_GMX_OUTPUT_MODE_COUNT> tav_gmx_pvt_output_mode_formats = {
    kMono,   kStereo, kStereo, k5_1,   k5_1,   k7_1,   k5_1_2, k7_1_2,
    kStereo, kStereo, k5_1,    k5_1_2, k5_1_4, k7_1_4, k5_1_4, k7_1_4};

// Derived from the formats at compile time, so the two tables cannot disagree.
constexpr std::array<int32_t, TAV_GMX_OUTPUT_MODE_COUNT> tav_gmx_pvt_output_mode_channels =
    const_math::tabulate<int32_t, TAV_GMX_OUTPUT_MODE_COUNT>(
        [](size_t mode) { return channel_count(tav_gmx_pvt_output_mode_formats[mode]); });

namespace {

// The first mode of each layout is the plain one.
tav_gmx_output_mode without_virtualizer(tav_gmx_output_mode mode) {
    if (!is_headphone_mode(mode) && !is_speaker_mode(mode)) return mode;
    const auto& formats = tav_gmx_pvt_output_mode_formats;
    // The search stops at the mode's own entry at the latest, so it cannot run off the table. For
    // index 11, which is 5.1.2, it stops at index 6.
    return static_cast<tav_gmx_output_mode>(std::ranges::find(formats, formats[mode]) - formats.begin());
}

tav_gmx_output_mode usable_mode(const tav_gmx_instance& core, uint32_t wanted, bool has_matrix) {
    if (wanted >= TAV_GMX_OUTPUT_MODE_COUNT) return TAV_GMX_OUTPUT_STEREO;
    const auto mode = static_cast<tav_gmx_output_mode>(wanted);
    // With a custom matrix the layout may be wider than the instance, since the matrix brings it
    // down to an output count that the setter has already checked.
    if (!has_matrix && tav_gmx_get_process_channels(mode) > core.info.max_channels) return TAV_GMX_OUTPUT_STEREO;
    return core.has_virtualizers() ? mode : without_virtualizer(mode);
}

// The caller's matrix runs output by output within each channel, the result channel by channel
// within each output. With 6 channels and 2 outputs, channel 4 to output 1 is read at 4 * 2 + 1 =
// 9 and stored at 1 * 6 + 4 = 10. Negative entries become 0 and those above one become one.
MixMatrix transposed_gains(const tav_gmx_mix_matrix* matrix, uint32_t channels, uint32_t outputs) {
    MixMatrix gains{};
    for (uint32_t channel = 0; channel < channels; ++channel) {
        for (uint32_t output = 0; output < outputs; ++output) {
            const int32_t entry = std::clamp(matrix[channel * outputs + output], 0, kQ14One);
            gains[output * channels + channel] = from_q14(entry);
        }
    }
    return gains;
}

}  // namespace

tav_gmx_process_format tav::rendered_format(tav_gmx_output_mode mode, VirtualizerMode speaker_mode) {
    const bool is_adaptive = is_adaptive_speaker_mode(mode) && speaker_mode == VirtualizerMode::kAdvanced;
    return is_adaptive ? kStereo : TAV_GMX_PVT_tav_gmx_get_process_format(mode);
}

uint32_t tav::output_channels(const tav_gmx_instance& core) {
    if (core.output.custom_matrix.active) return core.output.matrix_outputs.active;
    return channel_count(rendered_format(core.output.mode.active, core.virtualizer.speaker_mode.active));
}

void tav::open_output_routing(tav_gmx_instance& core, Arena& arena) {
    // Sized by the maximum channel counts and not by the current mode, so that a change of mode
    // can use the same memory.
    core.output.mixer_memory =
        arena.take_bytes(TAV_GMX_PVT_clvec_buffer_mixer_coefs_query_memory(kMaxChannels, core.max_channels()));
}

void tav::commit_output_routing(OutputRouting& output) {
    // The pending requests have to be looked at before the commit below makes them active.
    if (output.mode.is_pending() || output.matrix_outputs.is_pending() || output.matrix.is_pending()) {
        output.matrix_changed = true;
    }
    commit(output.mode, output.custom_matrix, output.matrix_outputs, output.matrix);
}

// An unknown mode has no layout, and so no channels.
int32_t tav_gmx_get_process_channels(tav_gmx_output_mode mode) {
    if (static_cast<uint32_t>(mode) >= TAV_GMX_OUTPUT_MODE_COUNT) return 0;
    return tav_gmx_pvt_output_mode_channels[mode];
}

// Does not check the mode, so the caller must pass one below TAV_GMX_OUTPUT_MODE_COUNT.
tav_gmx_process_format TAV_GMX_PVT_tav_gmx_get_process_format(tav_gmx_output_mode mode) {
    return tav_gmx_pvt_output_mode_formats[mode];
}

int32_t tav_gmx_output_mode_set(tav_gmx_instance* core, uint32_t mode, uint32_t count,
                                const tav_gmx_mix_matrix* matrix) {
    // A matrix without outputs would silence every mode, so it counts as none.
    const bool is_custom = matrix != nullptr && count > 0 && count <= core->max_channels();
    const tav_gmx_output_mode usable = usable_mode(*core, mode, is_custom);
    OutputRouting& output = core->output;
    return with_lock(*core, [&] {
        core->dirty |= output.mode.request(usable);
        core->dirty |= output.custom_matrix.request(is_custom);
        if (!is_custom) return;
        core->dirty |= output.matrix_outputs.request(count);
        // Read with the channels of the usable mode, not of the one asked for: an unknown mode has
        // become stereo, so two channels are read.
        core->dirty |= output.matrix.request(transposed_gains(matrix, tav_gmx_get_process_channels(usable), count));
    });
}
