/*
 * Turns the active settings and the input's channel count into the route and the gains of one
 * block. The settings are first copied out of the instance, and the decisions are then made from
 * that copy alone. The order of the steps matters: steering depends on the virtualizer that was
 * chosen, and the leveller's place depends on the steering. A step that returns early leaves its
 * remaining flags false.
 */
#include "core/chain/decisions.h"

#include <algorithm>

#include "core/instance.h"

namespace tav {
namespace {

constexpr tav_gmx_pvt_log_gain kMaxBoost = log_gain_from_db(12);

void choose_virtualizer(const ChainSwitches& on, Decisions& chosen) {
    const uint32_t channels = on.input_channels;
    // Stereo passes with either upmixer on, mono with neither. Three to five channels need the
    // surround decoder, since the other upmixer counts for exactly two.
    chosen.renderable = channels >= channel_count(k5_1) || (channels >= 2 && on.surround_decoder) ||
                        (channels == 2 && on.ltrt3d_decoder);
    // Set ahead of the return, so the layout is valid even for a block that is not virtualized.
    chosen.virtualizer_format = rendered_format(on.output_mode, on.speaker_mode);
    if (!chosen.renderable) return;

    chosen.headphone = is_headphone_mode(on.output_mode);
    chosen.speaker = is_speaker_mode(on.output_mode);
    // Without a renderer only the plain headphone flag stays set, which also keeps the steering
    // flags off the advanced path.
    chosen.advanced_headphone = chosen.headphone && on.headphone_mode == VirtualizerMode::kAdvanced && on.has_renderer;
    chosen.advanced_speaker = is_adaptive_speaker_mode(on.output_mode) && on.speaker_mode == VirtualizerMode::kAdvanced;
}

void choose_steering(const ChainSwitches& on, Decisions& chosen) {
    const SteeringEnables& steers = chosen.steering = on.steering;
    // The binaural switch is left out on purpose of this sum, and the value is set before the
    // stereo test because the content analysis reads it for any channel count.
    chosen.any_steering = steers.dialog_enhancer || steers.adaptive_virtualizer || steers.leveler || steers.ieq ||
                          steers.surround_compressor;
    if (on.input_channels != 2) return;

    const bool steers_virtualizer =
        on.steering_available && (steers.adaptive_virtualizer || steers.binaural_virtualizer);
    const bool speaker_pair = chosen.speaker && on.matrix_to_stereo;
    chosen.headphone_steering = steers_virtualizer && chosen.headphone;
    chosen.advanced_headphone_steering = chosen.headphone_steering && chosen.advanced_headphone;
    // True when the binaural switch is the only one on, since steers_virtualizer then cannot come
    // from the adaptive one.
    chosen.binaural_only = chosen.headphone_steering && !chosen.any_steering;
    chosen.matrix_steering = steers_virtualizer && speaker_pair;
    chosen.advanced_speaker_steering = chosen.matrix_steering && chosen.advanced_speaker;
    chosen.leveler_steering_mix = steers.leveler && ((chosen.headphone && !chosen.advanced_headphone) || speaker_pair);
}

void choose_leveler_path(const ChainSwitches& on, Decisions& chosen) {
    chosen.leveler_active = on.leveler || on.volume_modeler || on.ieq;
    if (!chosen.leveler_active) return;
    // A steered matrix behind the per-pair virtualizer does not count here, so its leveller stays
    // early.
    const bool is_late = on.has_device_chain && (chosen.advanced_speaker_steering || chosen.headphone_steering);
    chosen.leveler_path = is_late ? LevelerPath::kLate : LevelerPath::kEarly;
}

void combine_gains(const ChainSwitches& on, Decisions& chosen) {
    chosen.volmax_term = on.leveler ? on.volmax_boost : 0.0f;
    // Only the sum is limited, volmax_term keeps its full value. With 9 dB of calibration and 6 dB
    // of volmax the boost is 12 dB, and a volume of 40 dB then ends at 44 dB instead of 52.
    chosen.boost = std::min(on.calibration_boost + chosen.volmax_term, kMaxBoost);
    chosen.system_gain = std::clamp(on.system_gain + chosen.boost, kLogSilence, kMaxSystemGain);
}

}  // namespace

ChainSwitches active_switches(const tav_gmx_instance& core, uint32_t input_channels) {
    ChainSwitches on;
    on.input_channels = input_channels;
    on.output_mode = core.output.mode.active;
    on.matrix_to_stereo = core.output.custom_matrix.active && core.output.matrix_outputs.active == 2;

    on.surround_decoder = core.surround_decoder.enable.active;
    on.ltrt3d_decoder = core.surround_decoder.ltrt3d_enable.active;

    on.headphone_mode = core.virtualizer.headphone_mode.active;
    on.speaker_mode = core.virtualizer.speaker_mode.active;
    on.has_renderer = core.rendering.has_headphone_tuning();

    on.steering_available = !core.buffer.no_metadata || core.has_content_analysis();
    on.steering = core.content.switches.active();

    on.dialog_enhancer = core.dialogue.enable.active != 0;
    on.leveler = core.leveler.params.leveler_enable.active;
    on.volume_modeler = core.leveler.params.modeler_enable.active;
    on.ieq = core.leveler.params.ieq_enable.active;
    on.has_device_chain = core.has_device_processing();

    on.system_gain = core.gains.system_gain.active;
    on.calibration_boost = core.gains.calibration_boost.active;
    on.volmax_boost = core.gains.volmax_boost.active;
    return on;
}

Decisions decide(const ChainSwitches& switches) {
    // The braces clear every flag, on which the early returns of the steps rely.
    Decisions chosen{};
    chosen.input_channels = switches.input_channels;
    chosen.dialog_enhancer = switches.dialog_enhancer;
    choose_virtualizer(switches, chosen);
    choose_steering(switches, chosen);
    choose_leveler_path(switches, chosen);
    combine_gains(switches, chosen);
    return chosen;
}

}  // namespace tav
