#include "dynamics/leveller/volume_and_ieq.h"

#include <algorithm>

#include "dynamics/leveller/volume_modeler.h"
#include "signal/blend.h"

using namespace tav;

namespace {

using State = tav_gmx_pvt_volume_and_ieq_state;
using Tuning = tav_gmx_pvt_volume_and_ieq_tuning;

constexpr tav_gmx_pvt_log_gain kLowestTarget = log_gain_from_db(-40);
constexpr tav_gmx_pvt_log_gain kMaxOtherGain = 0.2307692f;  // 30 dB
// With kFullScaleTargetOffset it puts a programme at its target level at 79.5 dB SPL.
constexpr tav_gmx_pvt_log_gain kCalibration = 0.19615382f;  // 25.5 dB, as tuned

// The gain that a change of the AGC's loudness comes to, on average over the bands.
constexpr float kOutputGainPerLoudness = 1.7908107f;

State* lay_out(Arena& arena, const Tuning* tuning, uint32_t bands) {
    auto* state = arena.take<State>();
    void* asa_reset = arena.take_bytes(TAV_GMX_PVT_asa_reset_query_memory(kMaxBands));
    void* asa_event = arena.take_bytes(TAV_GMX_PVT_asa_event_query_memory(kMaxBands));
    void* asa_noise = arena.take_bytes(TAV_GMX_PVT_asa_noise_query_memory(kMaxBands));
    void* loudness = arena.take_bytes(TAV_GMX_PVT_loudness_query_memory(kMaxLoudnessSlots, kMaxBands));
    void* gain_calc = arena.take_bytes(TAV_GMX_PVT_gain_calc_query_memory(kMaxAnalysedChannels, kMaxBands));
    void* agc = arena.take_bytes(TAV_GMX_PVT_agc_query_memory(kMaxAnalysedChannels, kMaxBands));
    void* leveler = arena.take_bytes(TAV_GMX_PVT_leveler_query_memory());
    void* ieq = arena.take_bytes(TAV_GMX_PVT_intelligent_eq_query_memory(kMaxBands));
    if (arena.is_counting()) return nullptr;
    *state = {.gain_calc = TAV_GMX_PVT_gain_calc_init(kMaxAnalysedChannels, kMaxBands, gain_calc),
              .asa_event = TAV_GMX_PVT_asa_event_init(kMaxBands, asa_event),
              .asa_reset = TAV_GMX_PVT_asa_reset_init(&tuning->asa_reset_params, kMaxBands, asa_reset),
              .loudness = TAV_GMX_PVT_loudness_init(kMaxLoudnessSlots, kMaxBands, loudness),
              .leveler = TAV_GMX_PVT_leveler_init(kMaxAnalysedChannels, bands, leveler),
              .agc = TAV_GMX_PVT_agc_init(kMaxAnalysedChannels, kMaxBands, agc),
              .ieq = TAV_GMX_PVT_intelligent_eq_init(kMaxBands, ieq),
              .asa_noise = TAV_GMX_PVT_asa_noise_init(kMaxBands, asa_noise)};
    return state;
}

// What the analysis has found in this block. The rows lie in scratch.
struct Analysis {
    uint32_t channels;
    uint32_t bands;
    tav_gmx_pvt_band_vector excitation;
    tav_gmx_pvt_sone_buffer sone;
    tav_gmx_pvt_asa_reset_result scene;
    tav_gmx_pvt_asa_event_result events;
    float noise_weight;
    float agc_gain;

    // The smoothed excitations skip to the new level.
    bool restarts() const { return scene.program_change || scene.level_return; }
};

Analysis lay_out_scratch(Arena& arena) {
    auto* values = arena.take<BandArray>(kMaxLoudnessSlots, kRowAlignment);
    auto* rows = arena.take<float*>(kMaxLoudnessSlots);
    void* sone = arena.take_bytes(TAV_GMX_PVT_sone_buffer_query_memory(kMaxLoudnessSlots, kMaxBands));
    Analysis analysis{};
    if (arena.is_counting()) return analysis;
    for (uint32_t slot = 0; slot < kMaxLoudnessSlots; ++slot) rows[slot] = values[slot].data();
    analysis.excitation = {0, 0, rows, kMaxLoudnessSlots, kMaxBands};
    TAV_GMX_PVT_sone_buffer_init(&analysis.sone, kMaxLoudnessSlots, kMaxBands, sone);
    return analysis;
}

VolumeAndIeqControls in_range(VolumeAndIeqControls controls) {
    controls.in_target = std::max(controls.in_target, kLowestTarget);
    controls.out_target = std::max(controls.out_target, kLowestTarget);
    controls.volume_cut = std::max(controls.volume_cut, -kAlmostOne);
    controls.other_gain = std::clamp(controls.other_gain, -kAlmostOne, kMaxOtherGain);
    return controls;
}

void analyse_scene(const State& state, const Tuning& tuning, const VolumeAndIeqControls& controls,
                   const tav_gmx_pvt_band_vector& levels, Analysis& a) {
    a.channels = levels.channels;
    a.bands = levels.bands;
    const float target_offset = kFullScaleTargetOffset - std::min(controls.in_target, 0.0f);
    TAV_GMX_PVT_trans_downmix_process(tuning.downmix_offsets.data(), target_offset + kCalibration, &levels,
                                      &a.excitation);
    const float* sum = a.excitation.rows[a.excitation.channels - 1];
    TAV_GMX_PVT_asa_reset_process(state.asa_reset, &tuning.asa_reset_params, sum, a.bands, controls.first_block,
                                  target_offset, &a.scene);
    TAV_GMX_PVT_loudness_process(state.loudness, &tuning.loudness_params, a.restarts(), &a.excitation, &a.sone);
    TAV_GMX_PVT_asa_event_process(state.asa_event, &tuning.asa_event_params, sum, a.bands,
                                  controls.leveler.steering_weight, a.restarts(), a.scene.adapt_weight, &a.events);
    a.noise_weight = 1.0f;
    if (!controls.leveler.suppress_noise) return;
    tav_gmx_pvt_asa_noise_result noise;
    TAV_GMX_PVT_asa_noise_detect_process(&a.events, sum, a.restarts(), a.bands, &tuning.loudness_params.fast,
                                         state.asa_noise, &noise);
    if (controls.leveler.curve) {
        a.noise_weight = TAV_GMX_PVT_calc_noise_weight_gain(controls.leveler.analysis_noise_weight, &noise);
    }
}

float run_agc(const State& state, const Tuning& tuning, const tav_gmx_pvt_drc_curve* curve, const Analysis& a) {
    const tav_gmx_pvt_loudness_record* loudness;
    const tav_gmx_pvt_loudness_record* reference;
    TAV_GMX_PVT_agc_process(state.agc, &tuning.agc_params, a.events.attack_weight, a.events.release_weight,
                            a.scene.adapt_weight, a.channels, a.bands, &a.sone, a.scene.program_change, &loudness,
                            &reference);
    return curve ? TAV_GMX_PVT_compressor_calcscale(loudness[a.channels].wideband - kReferenceLoudness, curve) : 0.0f;
}

// Until the AGC has learnt a new programme, the compressor cuts as the AGC would.
tav_gmx_pvt_drc_curve adapted_curve(const LevelerControls& controls, float adapt_weight) {
    tav_gmx_pvt_drc_curve curve = *controls.curve;
    if (const tav_gmx_pvt_drc_curve* agc = controls.agc_curve) {
        TAV_GMX_PVT_volume_and_ieq_update_drc_cut_params(
            blend(adapt_weight, curve.null_top, agc->null_top),
            blend(adapt_weight, curve.cut_slope + 1.0f, agc->cut_slope + 1.0f), curve.cut_start - curve.null_top,
            &curve);
    }
    return curve;
}

// Takes back about what the leveller would have added to the noise, which stops growing with the amount at 7.
float noise_attenuation(const LevelerControls& controls, float noise_weight) {
    constexpr int32_t kFullBoostAmount = 7;
    constexpr tav_gmx_pvt_log_gain kBoostPerAmount = 0.012438461f;
    const float boost = static_cast<float>(std::min(controls.amount, kFullBoostAmount)) * kBoostPerAmount;
    return (boost + controls.noise_headroom) * (1.0f - noise_weight) * kLoudnessPerLogGain;
}

void run_leveler(const State& state, const Tuning& tuning, const LevelerControls& controls, const Analysis& a,
                 CouplingWeights& coupling) {
    const tav_gmx_pvt_drc_curve curve = adapted_curve(controls, a.scene.adapt_weight);
    const LevelerInput input = {.channels = a.channels,
                                .bands = a.bands,
                                .agc_loudness = state.agc->agc_loudness,
                                .agc_reference = state.agc->agc_reference,
                                .agc_gain = a.agc_gain,
                                .reference_loudness = kReferenceLoudness,
                                .events = a.events,
                                .program_change = a.scene.program_change,
                                .curve = &curve,
                                .timing = controls.timing,
                                .cut_floor = controls.cut_floor,
                                .noise_attenuation = noise_attenuation(controls, a.noise_weight)};
    TAV_GMX_PVT_leveler_process(state.leveler, &tuning.leveler_params, &input, &coupling, &a.sone);
}

void run_equalizer(const State& state, const Tuning& tuning, const EqualizerControls& controls, const Analysis& a,
                   tav_gmx_pvt_band_gain_accumulator* reported) {
    const EqualizerInput input = {.channels = a.channels,
                                  .bands = a.bands,
                                  .enable = controls.enable,
                                  .amount = controls.amount,
                                  .preset = controls.preset,
                                  .preset_changed = controls.preset_changed,
                                  .reference = &state.agc->agc_reference[a.channels],
                                  .agc_gain = a.agc_gain,
                                  .adapt_weight = a.scene.adapt_weight,
                                  .release_weight = a.events.release_weight,
                                  .steering_weight = controls.steering_weight,
                                  .program_change = a.scene.program_change};
    TAV_GMX_PVT_intelligent_eq_process(state.ieq, &tuning.ieq_params, &tuning.ieq_smoother, &input, &a.sone, reported);
}

// The modeler applies the whole volume as a change of loudness, and takes back as a plain gain what others apply.
VolumeTerms volume_terms(const VolumeAndIeqControls& controls, float agc_gain) {
    const float to_out_target = controls.out_target - controls.in_target;
    const float volume = std::max(controls.volume_cut + controls.other_gain, -kAlmostOne);
    if (!controls.modeler_enable || volume >= 0.0f) {
        return {.target_offset = controls.volume_cut,
                .gain_offset = to_out_target,
                .delta = 0.0f,
                .masking_delta = agc_gain};
    }
    const float delta = TAV_GMX_PVT_modeler_vlm_process(volume);
    return {.target_offset = 0.0f,
            .gain_offset = to_out_target - controls.other_gain,
            .delta = delta,
            .masking_delta = agc_gain + delta};
}

}  // namespace

uint32_t TAV_GMX_PVT_volume_and_ieq_query_memory() { return bytes_for(lay_out, nullptr, kMaxBands); }

uint32_t TAV_GMX_PVT_volume_and_ieq_query_scratch() { return bytes_for(lay_out_scratch); }

State* TAV_GMX_PVT_volume_and_ieq_init(const Tuning* tuning, uint32_t /*channels*/, uint32_t bands, void* memory) {
    Arena arena(memory);
    return lay_out(arena, tuning, bands);
}

void TAV_GMX_PVT_ieq_clear(State* state, bool* preset_changed) {
    *preset_changed = true;
    TAV_GMX_PVT_ieq_reset(state->ieq, kMaxBands);
}

VolumeAndIeqResult TAV_GMX_PVT_volume_and_ieq_process(State* state, const Tuning* tuning,
                                                      const VolumeAndIeqControls* controls, const BandVectors* vectors,
                                                      tav_gmx_pvt_band_gain_accumulator* reported, void* scratch) {
    const VolumeAndIeqControls c = in_range(*controls);
    const float to_out_target = c.out_target - c.in_target;
    if (!c.leveler.curve && !c.modeler_enable && !c.ieq.enable) return {to_out_target, 1.0f, false};

    Arena arena(scratch);
    Analysis a = lay_out_scratch(arena);
    analyse_scene(*state, *tuning, c, vectors->levels, a);
    a.agc_gain = run_agc(*state, *tuning, c.leveler.agc_curve, a);

    CouplingWeights coupling;
    coupling.fill(in_all_bands(kAlmostOne));
    if (c.leveler.curve) run_leveler(*state, *tuning, c.leveler, a, coupling);
    run_equalizer(*state, *tuning, c.ieq, a, reported);

    const VolumeTerms volume = volume_terms(c, a.agc_gain);
    TAV_GMX_PVT_gain_calc_process(state->gain_calc, tuning->gain_calc_params.data(), &a.excitation, &a.sone, &coupling,
                                  a.restarts(), &volume, &vectors->gains, &vectors->levels, reported);
    return {.output_gain = c.leveler.curve ? to_out_target + kOutputGainPerLoudness * a.agc_gain : to_out_target,
            .noise_weight = a.noise_weight,
            .long_silence = a.scene.long_silence};
}
