/*
 * Runs the leveller, the modeler and the equalizer for one block and carries the gains across it.
 * The input target is chosen and smoothed first, because the split of the pending gain and the
 * controls depend on it; the result then decides how much boost is passed on. What lasts between
 * blocks sits in `params`: the smoothed target and the first-block and preset flags. Those flags
 * are cleared only after a run, so they survive blocks in which nothing is active.
 */
#include "dynamics/leveller/driver.h"

#include <algorithm>

using namespace tav;

namespace {

// Caps the boost and the system's pre- and postgain together; the modeler's calibration is added
// on top of the cap.
constexpr tav_gmx_pvt_log_gain kMaxOtherGain = log_gain_from_db(30);
// Noise is turned down by as much of this as the pending boost leaves.
constexpr tav_gmx_pvt_log_gain kNoiseHeadroom = log_gain_from_db(20);
// Below this weight noise loses a part of the pending boost too.
constexpr float kCleanWeight = 0.99f;

struct CustomCurve {
    tav_gmx_pvt_drc_curve curve;
    tav_gmx_pvt_leveler_timing timing;
};

// A custom profile stands alone: it has no AGC and no noise detection.
LevelerControls leveler_controls(const tav_gmx_pvt_zv_params& params, const CustomCurve* custom,
                                 const LevelerSteering& steering, tav_gmx_pvt_log_gain pending_boost) {
    // Indexes both tables, so it has to lie in 0..`kMaxLevelerAmount`, even with the leveller
    // disabled.
    const int32_t amount = params.leveler_amount.active;
    const tav_gmx_pvt_drc_curve* curve = custom ? &custom->curve : &TAV_GMX_PVT_A_TAV_GMX_LVL_DRC_COMP[amount];
    // A null `curve` tells the run that the leveller is off. The noise headroom shrinks as the
    // boost grows: 5 dB pending leaves 15, and 20 dB or more leaves 0.
    return {.curve = params.leveler_enable.active ? curve : nullptr,
            .agc_curve = custom ? nullptr : &TAV_GMX_PVT_A_TAV_GMX_AGC_COMP[amount],
            .timing = custom ? &custom->timing : nullptr,
            .amount = amount,
            .steering_weight = steering.enables.leveler ? steering.values.leveler_weight : 1.0f,
            .cut_floor = params.leveler_cut_floor,
            .suppress_noise = steering.suppress_noise && !custom,
            .analysis_noise_weight = steering.values.leveler_noise_weight,
            .noise_headroom = std::max(kNoiseHeadroom - pending_boost, 0.0f)};
}

EqualizerControls equalizer_controls(const tav_gmx_pvt_zv_params& params, const tav_gmx_pvt_ieq_preset* preset,
                                     const LevelerSteering& steering) {
    // A steering weight of 1 leaves the equalizer's gains unscaled when its steering is off.
    return {.enable = params.ieq_enable.active,
            .amount = params.ieq_amount.active,
            .steering_weight = steering.enables.ieq ? steering.values.ieq_weight : 1.0f,
            .preset = preset,
            .preset_changed = params.ieq_preset_changed};
}

}  // namespace

void tav_gmx_volume_and_ieq_process(const tav_gmx_pvt_sysgains* system_gains, tav_gmx_pvt_zv_params* params,
                                    tav_gmx_pvt_volume_and_ieq_state* state,
                                    const tav_gmx_pvt_volume_and_ieq_tuning* tuning,
                                    const tav_gmx_pvt_ieq_preset* preset, const LevelerSteering* steering,
                                    const BandVectors* vectors, tav_gmx_pvt_band_gain_accumulator* reported,
                                    LevelerGains* gains, void* scratch) {
    // Set ahead of the early return, so that an inactive block reports programme and no silence
    // instead of the last block's results.
    gains->noise_weight = 1.0f;
    params->leveler_silence_flag = false;
    if (!params->is_active()) return;

    float target = system_gains->leveler_in_target.active;
    // Filled only for a valid profile. The controls point into it, so it has to outlive the run
    // below.
    CustomCurve custom;
    if (params->custom_drc_valid) {
        TAV_GMX_PVT_tav_gmx_convert_drc_params(&params->custom_drc_profile, tuning->time_scale, &custom.curve,
                                               &custom.timing, &target);
    }
    // A custom profile's target passes through the smoother too, so switching profiles moves the
    // target by steps, except in a first block.
    const float in_target = TAV_GMX_PVT_tav_gmx_input_target_level_smoother(
        &params->smoothed_target, target, tuning->target_step, params->leveler_first_block);
    const float out_target = system_gains->leveler_out_target.active;

    const float cut = std::min(gains->pending, 0.0f);
    const float boost = std::max(gains->pending, 0.0f);
    // A rise between the targets is left to the boost: with targets of -31 and -20 dB and 6 dB
    // pending, this is 17 dB. The run then gets the lower target for both, or the rise would count
    // twice.
    const float pending_boost = boost + std::max(out_target - in_target, 0.0f);
    const float outer_gain = system_gains->pregain.active + system_gains->postgain.active;

    const VolumeAndIeqControls controls = {
        .first_block = params->leveler_first_block,
        .in_target = in_target,
        .out_target = std::min(out_target, in_target),
        .volume_cut = cut,
        .other_gain = std::min(boost + outer_gain, kMaxOtherGain) + system_gains->modeler_calibration.active,
        .modeler_enable = params->modeler_enable.active,
        .leveler = leveler_controls(*params, params->custom_drc_valid ? &custom : nullptr, *steering, pending_boost),
        .ieq = equalizer_controls(*params, preset, *steering)};
    // The cut is handed over here and booked as applied afterwards, so it must not stay pending.
    // The boost shrinks with the noise weight: at 0.5, 12 dB becomes 6, while from 0.99 up it
    // passes whole.
    const VolumeAndIeqResult result =
        TAV_GMX_PVT_volume_and_ieq_process(state, tuning, &controls, vectors, reported, scratch);

    params->leveler_silence_flag = result.long_silence;
    // Cleared only now, since both the target smoother and the controls have read it.
    params->leveler_first_block = false;
    params->ieq_preset_changed = false;
    *gains = {.pending = result.noise_weight < kCleanWeight ? pending_boost * result.noise_weight : pending_boost,
              .applied = gains->applied + cut,
              .output = result.output_gain,
              .noise_weight = result.noise_weight};
}

float TAV_GMX_PVT_tav_gmx_input_target_level_smoother(float* smoothed, float target, float step, int32_t first_block) {
    if (first_block) {
        *smoothed = target;
    } else if (*smoothed < target) {
        *smoothed = std::min(std::max(*smoothed + step, -1.0f), target);
    } else if (*smoothed > target) {
        *smoothed = std::min(std::max(*smoothed - step, target), 1.0f);
    }
    return *smoothed;
}
