/*
 * Runs one block of smoothing over the loudness and the gain scale of each slot. The static scales
 * are worked out first, then one set of smoothing parameters is derived from the sum slot, and
 * both serve the sum and the channels. Each slot steps its state in place, smooths the result
 * across the bands into a separate array and adds that to its accumulator. The sum has to go
 * first, because each channel's coupling weight is measured against its scales.
 */
#include "dynamics/leveller/leveler.h"

#include <algorithm>
#include <limits>

#include "signal/blend.h"

using namespace tav;

namespace {

using State = tav_gmx_pvt_leveler_state;
using Timing = tav_gmx_pvt_leveler_timing;
using Smoothing = tav_gmx_pvt_lvl_smoothing_params;

// Half-lives of the attack that ends a pause, at an event and far from one.
constexpr float kEventAttackSeconds = 0.01f;
constexpr float kSteadyAttackSeconds = 0.5f;

// The weight of the previous values in one step of a loudness and its scale.
struct StepWeight {
    Timing timing;
    Smoothing block;

    // A larger result holds on to the old values for longer; loudness and scale share it, so they
    // move together. While both rise, the paced attack applies if a pause is ending and the paced
    // release if not. In the remaining cases a rising loudness attacks and the rest releases.
    F4 operator()(F4 loudness, F4 scale, F4 acceleration, F4 smoothed_loudness, F4 smoothed_scale) const {
        const F4 change = loudness - smoothed_loudness;
        const F4 attack = select(change > kLoudnessDoubling, timing.fast_attack, timing.attack);

        // Outside release mode the bound is the lowest finite float, which no ordinary change
        // reaches, so the fast release is in effect switched off.
        const Mask4 is_fast =
            change <= (block.release_mode ? -kLoudnessDoubling : std::numeric_limits<float>::lowest());
        const F4 full = select(is_fast, timing.fast_release, timing.release);
        const F4 accelerated = select(is_fast, timing.accelerated_fast_release, timing.accelerated_release);
        F4 plain = select(is_fast, block.paced_fast_release, block.paced_release);
        // After a long pause a scale that has to come down takes the full release instead of the
        // paced one, while a scale that goes up still keeps to the pace.
        if (block.is_long_pause) plain = select(smoothed_scale > scale, full, plain);
        // Acceleration takes precedence over the pacing: it shifts the weight from the full
        // release to the accelerated one. Bands without it use the plain weight.
        const F4 release = select(acceleration > 0.0f, follow(acceleration, accelerated, full), plain);

        const Mask4 both_rise = (smoothed_loudness <= loudness) & (smoothed_scale <= scale);
        return select(both_rise, block.is_leaving_pause ? block.paced_attack : block.paced_release,
                      select(change > 0.0f, attack, release));
    }
};

// Half a doubling above the AGC gives 0.5 * 0.5 = 0.25, a full doubling or more is capped at
// kAlmostOne, and a loudness at or below the AGC's gives 0.
F4 release_acceleration(F4 smoothed_loudness, F4 agc_loudness) {
    constexpr float kDoublingsPerLoudness = 23.280012f;
    const F4 doublings = fast_max(smoothed_loudness - agc_loudness, 0.0f) * kDoublingsPerLoudness;
    return fast_min(doublings * doublings, kAlmostOne);
}

// The slot's scales, smoothed over time and across the bands.
BandArray smooth_slot(State& state, const tav_gmx_pvt_band_smoother& smoother, const StepWeight& step,
                      const LevelerInput& input, uint32_t slot, const SlotScales& scales,
                      const tav_gmx_pvt_loudness_record& current) {
    float* band_loudness = state.band_loudness[slot].data();
    float* band_scale = state.band_scale[slot].data();
    BandArray band_acceleration;
    // This has to come before the smoothing over time, which overwrites the smoothed loudness that
    // the acceleration is measured from.
    const float acceleration = TAV_GMX_PVT_lvl_calc_release_accel(
        &input.agc_loudness[slot], band_loudness, state.wideband_loudness[slot], input.bands, band_acceleration.data());
    TAV_GMX_PVT_lvl_smooth_scale_time(&step.timing, &scales, &step.block, input.bands, acceleration,
                                      band_acceleration.data(), &current, &state.wideband_loudness[slot], band_loudness,
                                      &state.wideband_scale[slot], band_scale);
    // The state keeps the scales as they were before the smoothing across the bands, so that blur
    // does not build up from block to block.
    BandArray smoothed{};
    TAV_GMX_PVT_lvl_smooth_scale_band(&smoother, input.bands, band_acceleration.data(), band_scale, smoothed.data());
    return smoothed;
}

void accumulate(float* accumulator, const BandArray& scales, const LevelerInput& input) {
    // The attenuation can lower a scale only as far as the floor: with a floor of -0.5, a scale of
    // -0.45 less 0.1 would be -0.55 and is added as -0.5.
    const auto add = [floor = input.cut_floor, attenuation = input.noise_attenuation](F4 sum, F4 scale) {
        return sum + fast_max(fast_max(scale, floor) - attenuation, floor) * kAccumulatorScale;
    };
    map_bands(accumulator, input.bands, add, accumulator, scales.data());
}

F4 coupling_weight(F4 scale, F4 sum_scale, F4 agc_gain) {
    constexpr float kUncoupledDistance = 0.024999997f;
    constexpr float kLossPerDistance = 40.0f;
    // A total distance of 0.0125 gives about (1 - 0.5)^2 = 0.25. From 0.025 on the select returns
    // 0, because the square of a negative closeness would grow again.
    const F4 distance = abs(scale - sum_scale) + abs(scale - agc_gain);
    const F4 closeness = kAlmostOne - distance * kLossPerDistance;
    return select(distance < kUncoupledDistance, closeness * closeness, 0.0f);
}

}  // namespace

uint32_t TAV_GMX_PVT_leveler_query_memory() { return bytes_for<State>(); }

State* TAV_GMX_PVT_leveler_init(uint32_t channels, uint32_t bands, void* memory) {
    auto* state = make_in<State>(memory);
    // Holds until the first event decides the mode; the reset below leaves it alone.
    state->release_mode = true;
    TAV_GMX_PVT_leveler_reset(state, channels, bands);
    return state;
}

void TAV_GMX_PVT_leveler_reset(State* state, uint32_t channels, uint32_t bands) {
    for (uint32_t slot = 0; slot < loudness_slots(channels); ++slot) {
        state->wideband_scale[slot] = 0.0f;
        // From an inaudible start, the next audible block counts as a rise and not as a release.
        state->wideband_loudness[slot] = kInaudible;
        std::fill_n(state->band_scale[slot].begin(), bands, 0.0f);
        std::fill_n(state->band_loudness[slot].begin(), bands, kInaudible);
    }
}

void TAV_GMX_PVT_leveler_process(State* state, const tav_gmx_pvt_leveler_params* params, const LevelerInput* input,
                                 CouplingWeights* coupling, const tav_gmx_pvt_sone_buffer* sone) {
    const uint32_t sum = input->channels;
    if (input->program_change) TAV_GMX_PVT_leveler_reset(state, input->channels, input->bands);

    tav_gmx_pvt_lvl_scales scales;
    // This is given the smoothed loudness that earlier blocks left, so it belongs ahead of the
    // steps that replace it.
    TAV_GMX_PVT_lvl_drc_process(input->curve, input->agc_reference, sone, state->wideband_loudness.data(), input->bands,
                                input->channels, input->agc_gain, input->reference_loudness, &scales);

    StepWeight step = {input->timing ? *input->timing : params->timing, {}};
    const tav_gmx_pvt_asa_event_result& events = input->events;
    // The sum's smoothed values are still those of the previous block here. The call must be made
    // once per block and not per slot, since it also advances the count of quiet blocks.
    TAV_GMX_PVT_lvl_configure_smoothing_params(
        state, params, events.attack_weight, events.release_weight, events.event, sone->records[sum].wideband,
        state->wideband_loudness[sum], state->wideband_scale[sum], scales[sum].wideband, &step.timing, &step.block);

    const auto level = [&](uint32_t slot) {
        const BandArray result =
            smooth_slot(*state, params->smoother, step, *input, slot, scales[slot], sone->records[slot]);
        accumulate(sone->accumulators[slot], result, *input);
        return result;
    };
    const auto couple = [=](F4 scale, F4 sum_scale) { return coupling_weight(scale, sum_scale, input->agc_gain); };
    const BandArray sum_scales = level(sum);
    for (uint32_t channel = 0; channel < input->channels; ++channel) {
        const BandArray own = level(channel);
        // With a single channel the coupling weights are left as they were.
        if (input->channels > 1) {
            map_bands((*coupling)[channel].data(), input->bands, couple, own.data(), sum_scales.data());
        }
    }
}

// The count stops at `hold_blocks`, so a long pause cannot overflow it, and one louder block takes
// it back to 0. If `hold_blocks` is 0, every block counts as a long pause.
int32_t TAV_GMX_PVT_lvl_noisegate_process(uint32_t* count, float loudness, uint32_t hold_blocks) {
    *count = loudness < kQuietLoudness ? std::min(*count + 1, hold_blocks) : 0;
    return *count >= hold_blocks;
}

void TAV_GMX_PVT_lvl_configure_smoothing_params(State* state, const tav_gmx_pvt_leveler_params* params,
                                                float attack_weight, float release_weight, int32_t event,
                                                float loudness, float smoothed_loudness, float smoothed_scale,
                                                float scale, const Timing* timing, Smoothing* out) {
    if (!timing) timing = &params->timing;
    // Between events the mode of the last one stays in force. It has to be settled before it is
    // copied into the parameters below.
    if (event) state->release_mode = loudness - smoothed_loudness <= -kLoudnessDoubling;
    // The attack weight picks the half-life. For a block of 20 ms, 0.01 s leaves the old values a
    // weight of 2^(-0.02 / 0.01) = 0.25, and 0.5 s leaves them about 0.97.
    const float attack_seconds = follow(attack_weight, kEventAttackSeconds, kSteadyAttackSeconds);
    *out = {.paced_release = paced(timing->release, release_weight),
            .paced_fast_release = paced(timing->fast_release, release_weight),
            .paced_attack = fast_exp2(params->attack_exponent / attack_seconds),
            .release_mode = state->release_mode,
            .is_long_pause = TAV_GMX_PVT_lvl_noisegate_process(&state->hold_count, loudness, params->hold_blocks) != 0,
            .is_leaving_pause =
                smoothed_scale <= scale && smoothed_loudness <= loudness && smoothed_loudness < kQuietLoudness};
}

float TAV_GMX_PVT_lvl_calc_release_accel(const tav_gmx_pvt_loudness_record* agc, const float* band_loudness,
                                         float wideband_loudness, uint32_t bands, float* band_acceleration) {
    const float wideband = on_one_value(release_acceleration, wideband_loudness, agc->wideband);
    const auto bounded = [=](F4 smoothed, F4 usual) {
        // A band is not accelerated more than its slot as a whole: 0.49 in the band and 0.25
        // wideband give 0.25.
        return fast_min(release_acceleration(smoothed, usual), wideband);
    };
    map_bands(band_acceleration, bands, bounded, band_loudness, agc->specific);
    return wideband;
}

void TAV_GMX_PVT_lvl_calc_single_ts_loudness(const Timing* timing, const Smoothing* smoothing, float loudness,
                                             float scale, float acceleration, float* smoothed_loudness,
                                             float* smoothed_scale) {
    // The weight depends on both old values, so it is worked out before either is replaced.
    const float weight = on_one_value(StepWeight{*timing, *smoothing}, loudness, scale, acceleration,
                                      *smoothed_loudness, *smoothed_scale);
    *smoothed_loudness = follow(weight, *smoothed_loudness, loudness);
    *smoothed_scale = follow(weight, *smoothed_scale, scale);
}

void TAV_GMX_PVT_lvl_smooth_scale_time(const Timing* timing, const SlotScales* scales, const Smoothing* smoothing,
                                       uint32_t bands, float acceleration, const float* band_acceleration,
                                       const tav_gmx_pvt_loudness_record* current, float* wideband_loudness,
                                       float* band_loudness, float* wideband_scale, float* band_scale) {
    TAV_GMX_PVT_lvl_calc_single_ts_loudness(timing, smoothing, current->wideband, scales->wideband, acceleration,
                                            wideband_loudness, wideband_scale);
    BandArray weights;
    // The weights go into an array of their own, because the next two calls overwrite the loudness
    // and the scales that they are derived from.
    map_bands(weights.data(), bands, StepWeight{*timing, *smoothing}, current->specific, scales->bands.data(),
              band_acceleration, band_loudness, band_scale);
    map_bands(band_loudness, bands, follow<F4>, weights.data(), band_loudness, current->specific);
    map_bands(band_scale, bands, follow<F4>, weights.data(), band_scale, scales->bands.data());
}

void TAV_GMX_PVT_lvl_smooth_scale_band(const tav_gmx_pvt_band_smoother* smoother, uint32_t bands,
                                       const float* band_acceleration, const float* band_scale, float* out) {
    // `out` must not share memory with `band_scale`, whose unsmoothed values are still needed for
    // the comparison below.
    TAV_GMX_PVT_band_smoother_process(smoother, band_scale, bands, out);
    const auto keep_deeper_cut = [](F4 acceleration, F4 own, F4 smoothed) {
        return select(own < smoothed, blend(acceleration, own, smoothed), smoothed);
    };
    map_bands(out, bands, keep_deeper_cut, band_acceleration, band_scale, out);
}
