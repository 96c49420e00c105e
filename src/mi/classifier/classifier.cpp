/*
 * Runs the trained models on finished clips and writes their verdicts to the output record. Init
 * picks one record per enabled model for the configured rate, and a model left null is skipped
 * from then on. A legacy clip is scaled in place, judged by the first-stage models, passed to the
 * later stages if all four of those are attached, and faded last. The cues take a separate path
 * through one model. The wait counter and the refinement's history carry over between clips, and a
 * reset clears just these.
 */
#include "mi/classifier/classifier.h"

#include <algorithm>

#include "base/arena.h"
#include "mi/state.h"
#include "mi/vector_math.h"

using namespace tav;
using namespace tav::mi;

namespace {

using State = tav_gmx_pvt_classifier_state;
using Output = tav_gmx_pvt_mi_output_record;

// Reserved for records with `legacy_clip_option`; the evaluation itself needs no scratch.
constexpr uint32_t kLegacyClipScratchBytes = 2694;

constexpr float kClipGain = 0.5f;
constexpr float kCueGain = 1.0f / 64;

// The first value of a clip is its mean log energy, divided by 32.
constexpr float kLogEnergyGain = 1.0f / 32;
// Reaches 1 at the default silence threshold.
constexpr float kSilenceFadeSlope = 320.0f;

void attach_models(State& state, const vmr_milib_init_config& config) {
    // In the order of the Model enum, since the same index picks the switch here, the slot in the
    // state and the entry in the table.
    const std::array<int32_t, kModels> enables = {
        config.model0_enable, config.model1_enable,   config.model2_enable,      config.model3_enable,
        config.stage2_enable, config.binaural_enable, config.music_refine_enable};
    const bool has_first_stage =
        config.model0_enable && config.model1_enable && config.model2_enable && config.model3_enable;
    // Returning here leaves the state without models attached, so clips are still consumed but no
    // verdict changes.
    if (config.input_type != kFilterbankInput || !(has_first_stage || config.binaural_enable)) return;
    for (uint32_t model = 0; model < kModels; ++model) {
        // The table points at the first of a model's three consecutive records, and the row steps
        // to the one for the rate: rate_index 2 gives row 1, the record for 44.1 kHz.
        if (enables[model]) state.models[model] = TAV_GMX_PVT_p_adaboost_hcqmf_model_tab[model] + rate_row(config);
    }
}

bool has_full_first_stage(const State& state) {
    return state.models[kSpeechModel] && state.models[kMusicModel] && state.models[kClass2Model] &&
           state.models[kClass3Model];
}

void run(const State& state, Model model, const float* features, Verdict& verdict) {
    if (state.models[model] != nullptr) verdict = evaluate(*state.models[model], features);
}

void run_second_stage(const State& state, const FirstStage& first, float* values, Verdict& verdict) {
    // A tie counts as background too. Only the probability is set then; the stump sum stays that
    // of the last run.
    if (!(first.background() < first.foreground())) {
        verdict.probability = kUndecided;
        return;
    }
    // Slots 420 to 423, in the order the second stage was trained on.
    float* to = values + kFirstStageSlot.first;
    for (const float probability : {first.speech, first.music, first.class2, first.class3}) {
        *to++ = kClipGain * probability;
    }
    run(state, kSecondStageModel, values, verdict);
}

void run_later_stages(State& state, float* values, Output& output) {
    // A copy, because the refinement overwrites the music probability in the output while its
    // rules need the first stage's own.
    const FirstStage first = {output.speech.probability, output.music.probability, output.class2.probability,
                              output.class3.probability};
    if (state.models[kSecondStageModel]) run_second_stage(state, first, values, output.second_stage);
    if (const auto* model = state.models[kRefinementModel]) {
        output.music.probability = state.refinement.refine(first, *model, values);
    }
}

void fade(Output& output, float gain) {
    for (Verdict* verdict : {&output.speech, &output.music, &output.class3, &output.class2, &output.second_stage}) {
        verdict->probability *= gain;
    }
}

void classify_clip(State& state, float* values, Output& output) {
    // Read before the scaling below, which would halve this value and so shift the silence
    // threshold.
    const float log_energy = values[kEnergySlot.first];
    // With the default threshold the level is 0.1 / 32 = 0.003125. A value of half that,
    // 0.0015625, gives a gain of 0.5.
    const float silence_gain = log_energy < state.silence_level ? kSilenceFadeSlope * log_energy : 1.0f;
    const bool is_full = has_full_first_stage(state);
    if (is_full) {
        // The two calls leave out slots 420 to 455: the first-stage probabilities, halved when
        // they are stored, and ratios that stay zero.
        scale({values, kCepstralDeltaSlot.end()}, kClipGain);
        scale({values + kLongEnergySlot.first, kLongEnergySlot.size}, kClipGain);
    }
    run(state, kSpeechModel, values, output.speech);
    run(state, kMusicModel, values, output.music);
    run(state, kClass2Model, values, output.class2);
    run(state, kClass3Model, values, output.class3);
    if (is_full) run_later_stages(state, values, output);
    // Comes last, so that the second stage and the refinement compare probabilities that have not
    // been faded.
    if (silence_gain < 1.0f) fade(output, silence_gain);
}

// With a clip_skip of 2, two calls return false and the third returns true and starts the count
// anew. With 0, every call is due.
bool has_waited(State& state) {
    const bool is_due = state.calls_waited == state.clip_skip;
    state.calls_waited = is_due ? 0 : state.calls_waited + 1;
    return is_due;
}

}  // namespace

uint32_t TAV_GMX_PVT_classifier_query_memory() { return bytes_for<State>(); }

uint32_t TAV_GMX_PVT_classifier_query_scratch(const vmr_milib_init_config* config) {
    return config->legacy_clip_option ? kLegacyClipScratchBytes : 0;
}

State* TAV_GMX_PVT_classifier_init(void* memory, const vmr_milib_init_config* config) {
    auto* state = make_in<State>(memory);
    state->clip_skip = config->clip_skip;
    // Brought to the scale of the clip's first value, so that the two compare directly.
    state->silence_level = config->silence_threshold * kLogEnergyGain;
    attach_models(*state, *config);
    return state;
}

// Models, switches, silence level and clip counters survive, so a reader that compares the
// counters does not mistake a reset for a new clip.
void TAV_GMX_PVT_classifier_reset(State* state) {
    if (state == nullptr) return;
    state->calls_waited = 0;
    state->refinement = {};
}

void TAV_GMX_PVT_classifier_set_legacy_enable(State* state, int32_t on) {
    if (state != nullptr) state->is_legacy_on = on != 0;
}

void TAV_GMX_PVT_classifier_set_binaural_enable(State* state, int32_t on) {
    if (state != nullptr) state->is_binaural_on = on != 0;
}

void TAV_GMX_PVT_classifier_close(State* state) { wipe(state); }

void TAV_GMX_PVT_classifier_process(State* state, tav_gmx_pvt_mi_clip_ready* clip, Output* output) {
    // has_waited comes last because it counts: only calls that find a clip ready use up the wait.
    // The flag stays raised meanwhile.
    if (state->is_legacy_on && clip->legacy_ready && has_waited(*state)) {
        classify_clip(*state, clip->values, *output);
        clip->legacy_ready = 0;
        ++state->legacy_clips;
    }
    if (state->is_binaural_on && clip->binaural_ready) {
        scale({clip->cues, kCueSlot.size}, kCueGain);
        run(*state, kBinauralModel, clip->cues, output->binaural);
        // Lowering the flag also keeps the next call from scaling the same cues a second time.
        clip->binaural_ready = 0;
        ++state->binaural_clips;
    }
}
