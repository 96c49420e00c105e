/*
 * Turns one block of band levels into limiter gains and adds them to two band vectors. A block
 * first settles the channel and group counts, then updates the excitations and judges the
 * programme, and then takes each group from thresholds through raw gains to smoothed ones.
 * Excitation, masking and sibilance are shared by the groups, while thresholds, compressors and
 * smoothers are kept per group. final_gains links the blocks: the masking step reads it before the
 * groups overwrite it.
 */
#include "dynamics/regulator/regulator.h"

#include <utility>

#include "base/arena.h"

namespace tav {
namespace {

using Regulator = tav_gmx_pvt_arle_state;

// A programme counts as bright with its centroid above the first, and as brightening when that rises by the second.
constexpr float kBrightCentroidHz = 3200.0f;
constexpr float kCentroidRiseHz = 500.0f;

// Stands in when there is no tuning. regulate_group holds a pointer into it, so it must outlive
// the expression that picks it.
constexpr BandValues kNoneIsolated{};

void reset_masking(Regulator& state) {
    TAV_GMX_PVT_arle_distortion_init(&state.distortion, &state.coefs->masking, state.coefs->band_count);
}

void reset_sibilance(Regulator& state) {
    TAV_GMX_PVT_arle_sibilance_init(&state.sibilance, &state.coefs->sibilance, state.coefs->band_count);
}

// Each channel has its own set of gains, or all share one. With two channels, one stress amount
// and two sibilance entries the result is 2, and both groups take the single stress amount. More
// channels than kMaxRegulatorSets share one group even with full lists, as the per-group arrays
// have no room for them.
uint32_t group_count(const RegulatorInput& input, uint32_t channels) {
    const bool has_list_per_channel =
        channels == input.stress_amounts.size() || channels == input.sibilance_amounts.size();
    return has_list_per_channel && channels > 1 && channels <= kMaxRegulatorSets ? channels : 1;
}

void follow_switches(Regulator& state, const RegulatorInput& input, uint32_t channels) {
    // The exchange returns the old switch, so the reset runs once, on the step from on to off.
    // Leaving the speaker-distortion mode counts as such a step, because process then passes the
    // switch as false.
    if (std::exchange(state.sibilance_enable, input.sibilance_enable) && !input.sibilance_enable) {
        reset_sibilance(state);
    }
    const uint32_t groups = group_count(input, channels);
    if (channels == state.channels && groups == state.groups) return;
    // Clearing does not touch the counts, so they are stored here; otherwise each later block
    // would clear the state again.
    state.channels = channels;
    state.groups = groups;
    TAV_GMX_PVT_arle_clear_state(&state);
}

bool suppresses_sibilance(const RegulatorInput& input) {
    return input.sibilance_enable && !input.sibilance_amounts.empty();
}

// Updates the masking factors and returns the sibilance value.
float judge_programme(Regulator& state, const RegulatorInput& input) {
    float sibilance = 0.0f;
    if (suppresses_sibilance(input)) {
        TAV_GMX_PVT_arle_sibilance_calculation(&state.sibilance, input.programme_levels, &sibilance);
    }
    // Without stress amounts the masking state stands still, and cuts_of_group passes a stress
    // amount of 0.
    if (!input.stress_amounts.empty()) {
        TAV_GMX_PVT_arle_distortion_masking_calculation(
            &state.distortion, input.distortion_slope, input.is_silence, state.band_freq.data(), state.inv_bands,
            state.sib_high, state.sib_low, input.programme_levels, state.final_gains.data(), state.groups);
    }
    return sibilance;
}

ThresholdCuts cuts_of_group(const Regulator& state, const RegulatorInput& input, uint32_t group, float sibilance) {
    // The list must not be empty, which both uses check first. With 2 groups, a list of two gives
    // group 1 its second entry, and a list of one gives it the first.
    const auto entry_of = [&](auto list) { return &list[list.size() == state.groups ? group : 0]; };
    return {.stress_amount = input.stress_amounts.empty() ? 0.0f : *entry_of(input.stress_amounts),
            .masking_factors = TAV_GMX_PVT_arle_distortion_get_band_masking_factor(&state.distortion),
            .sibilance_amounts = suppresses_sibilance(input) ? entry_of(input.sibilance_amounts) : nullptr,
            .sibilance = sibilance};
}

void regulate_group(Regulator& state, const RegulatorInput& input, uint32_t group, const ThresholdCuts& cuts) {
    const uint32_t band_count = state.coefs->band_count;
    const tav_gmx_pvt_arle_excitation& excitation = state.excitation;
    const int32_t* isolated = (input.tuning ? input.tuning->isolated : kNoneIsolated).data();
    const float coupling = state.mode == RegulatorMode::kSpeakerDistortion ? input.control.timbre_preservation : 1.0f;

    Knees knees;
    TAV_GMX_PVT_arle_compressor_threshold_calculation(&state.thresholds[group], input.stress, &input.control,
                                                      input.tuning, &cuts, &knees);
    // This adjusts the knees by the slow excitation and has to come before the gains, which are
    // computed from the adjusted knees and the fast excitation.
    TAV_GMX_PVT_arle_constrain_compressor_threshold(band_count, isolated, excitation.slow.data(), coupling, &knees);
    BandArray gains;
    TAV_GMX_PVT_arle_compressor_gains_update(&state.compressors[group], excitation.fast.data(), &knees, isolated,
                                             &input.control, gains.data());
    const float* smoothed =
        TAV_GMX_PVT_arle_smooth_gains_across_time(&state.smoothers[group], excitation.rising.data(), gains.data());
    TAV_GMX_PVT_arle_smooth_gains_across_frequency(band_count, isolated, smoothed, state.final_gains[group].data());
}

// The entry of a missing twentieth band stays zero.
void add_gains(const Regulator& state, const tav_gmx_pvt_band_vector& vector) {
    for (uint32_t channel = 0; channel < state.channels; ++channel) {
        // group_count returns 1 or the channel count, so with several groups the channel number is
        // also the group's row.
        const BandArray& gains = state.final_gains[state.groups == 1 ? 0 : channel];
        add_bands(vector.rows[channel], gains.data(), kMaxBands);
    }
}

void report(const Regulator& state, const RegulatorControl& control, RegulatorMeters& meters) {
    for (uint32_t band = 0; band < state.coefs->band_count; ++band) {
        for (uint32_t group = 0; group < state.groups; ++group) {
            meters.rows[group][band].write(db16_from_log_gain(state.final_gains[group][band]));
        }
        meters.band_values[band].write(db16_from_log_gain(state.excitation.fast[band] + control.excitation_offset));
    }
    meters.channels.write(static_cast<int32_t>(state.groups));
}

}  // namespace
}  // namespace tav

using namespace tav;

uint32_t TAV_GMX_PVT_arle_query_memory() { return bytes_for<Regulator>(); }

Regulator* TAV_GMX_PVT_arle_init(const tav_gmx_pvt_arle_coefs* coefs, const uint32_t* band_centres, void* memory) {
    Regulator* state = make_in<Regulator>(memory);
    const double nyquist = coefs->base_rate / 2.0;
    state->coefs = coefs;
    state->inv_bands = static_cast<float>(1.0 / coefs->band_count);
    state->sib_high = kBrightCentroidHz * static_cast<float>(1 / nyquist);
    state->sib_low = kCentroidRiseHz * static_cast<float>(1 / nyquist);
    // track_centroid divides a sum weighted by band_freq by one weighted by inv_bands, so the band
    // count cancels out and the centroid is a fraction of half the base rate. At a base rate of
    // 48000 the bright limit is 3200 / 24000, about 0.133.
    const auto per_hz = static_cast<float>(1 / (nyquist * coefs->band_count));
    for (uint32_t band = 0; band < coefs->band_count; ++band) {
        state->band_freq[band] = static_cast<float>(band_centres[band]) * per_hz;
    }
    TAV_GMX_PVT_arle_clear_state(state);
    return state;
}

void TAV_GMX_PVT_arle_clear_state(Regulator* state) {
    const tav_gmx_pvt_arle_coefs& coefs = *state->coefs;
    TAV_GMX_PVT_arle_smoothed_excitations_init(&state->excitation, &coefs.excitation, coefs.band_count);
    reset_masking(*state);
    reset_sibilance(*state);
    for (uint32_t group = 0; group < kMaxRegulatorSets; ++group) {
        TAV_GMX_PVT_arle_threshold_init(&state->thresholds[group], &coefs.headroom, coefs.band_count);
        TAV_GMX_PVT_arle_compressor_init(&state->compressors[group], &coefs.broadband, coefs.band_count);
        TAV_GMX_PVT_arle_gain_smooth_init(&state->smoothers[group], &coefs.gain_smoothing, coefs.band_count);
    }
    // With the gains at zero, the next masking step does not demand a stronger onset on account of
    // cuts made for the forgotten signal.
    state->final_gains = {};
}

// Excitations, thresholds and smoothers carry on across a change of mode. If several groups were
// in use, though, leaving the speaker-distortion mode brings the count down to one, and the next
// block clears everything.
void TAV_GMX_PVT_arle_set_mode(Regulator* state, RegulatorMode mode) {
    if (std::exchange(state->mode, mode) == mode) return;
    for (uint32_t group = 0; group < state->groups; ++group) {
        TAV_GMX_PVT_arle_compressor_init(&state->compressors[group], &state->coefs->broadband,
                                         state->coefs->band_count);
    }
    reset_masking(*state);
}

void TAV_GMX_PVT_arle_process(Regulator* state, const RegulatorInput* input, const tav_gmx_pvt_band_vector* levels,
                              const tav_gmx_pvt_band_vector* gains, RegulatorMeters* meters) {
    // Outside the speaker-distortion mode the remaining fields take their defaults. The empty
    // lists then yield a single group and skip the masking and sibilance steps.
    const RegulatorInput in_force = state->mode == RegulatorMode::kSpeakerDistortion
                                        ? *input
                                        : RegulatorInput{.control = input->control, .stress = input->stress};
    follow_switches(*state, in_force, levels->channels);
    TAV_GMX_PVT_arle_smoothed_excitations_calculation(&state->excitation, levels, in_force.control.tracker_offset);
    const float sibilance = judge_programme(*state, in_force);
    for (uint32_t group = 0; group < state->groups; ++group) {
        regulate_group(*state, in_force, group, cuts_of_group(*state, in_force, group, sibilance));
    }
    // The gains are added last, since the excitations are measured on the unchanged levels. Both
    // vectors are walked by the channel count of `levels`, so `gains` needs at least as many rows.
    add_gains(*state, *levels);
    add_gains(*state, *gains);
    if (meters) report(*state, in_force.control, *meters);
}
