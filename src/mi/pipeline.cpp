/*
 * Chains the spectrum, feature and classifier stages over one slot of input and copies the
 * classifier's latest output to the caller. The stages pass data through memory held here: the
 * spectrum stage fills the frame buffer, the features read it and fill the clip record, and the
 * classifier reads that and writes the output record. All of them live in a single block whose
 * layout is computed by the same code for the query and for the initialisation.
 */
#include "mi/pipeline.h"

#include <algorithm>

#include "base/arena.h"
#include "mi/state.h"

using namespace tav;
using namespace tav::mi;

namespace {

using State = tav_gmx_pvt_mi_internal;

constexpr uint32_t kPcmRingSamples = 1280;

State* lay_out(Arena& arena, const vmr_milib_init_config* config) {
    // Only PCM input gets a sample ring; filterbank input is given a capacity of 0.
    const uint32_t ring_samples = config->input_type == kPcmInput ? kPcmRingSamples : 0;
    auto* state = arena.make<State>();
    void* buffer =
        arena.take_bytes(TAV_GMX_PVT_mi_buffer_query_memory(ring_samples, config->bins, config->binaural_enable));
    void* pre = arena.take_bytes(TAV_GMX_PVT_mi_pre_query_memory(config));
    void* features = arena.take_bytes(TAV_GMX_PVT_feature_query_memory(config));
    void* classifier = arena.take_bytes(TAV_GMX_PVT_classifier_query_memory());
    // Above this line only sizes are gathered, and the stage initialisers below need real memory.
    // Each block must be taken with the size its own initialiser expects, so arguments passed to a
    // query and to its initialiser have to match.
    if (arena.is_counting()) return nullptr;

    state->buffer = TAV_GMX_PVT_mi_buffer_init(buffer, ring_samples, config->bins, config->binaural_enable);
    state->pre = TAV_GMX_PVT_mi_pre_init(pre, config);
    state->features = TAV_GMX_PVT_feature_init(features, config);
    // The clip record belongs to the feature manager and is only borrowed, so it can be fetched
    // only once the manager has been initialised.
    state->clip = TAV_GMX_PVT_feature_get_clip_fea_vec(state->features);
    state->classifier = TAV_GMX_PVT_classifier_init(classifier, config);
    return state;
}

// Every field is a probability from its own classifier result except the reserved one, which is
// copied from a plain field of the record.
tav_gmx_pvt_mi_confidences confidences_of(const tav_gmx_pvt_mi_output_record& output) {
    return {.speech = output.speech.probability,
            .music = output.music.probability,
            .class3 = output.class3.probability,
            .class2 = output.class2.probability,
            .second_stage = output.second_stage.probability,
            .binaural = output.binaural.probability,
            .reserved = output.reserved_confidence};
}

}  // namespace

uint32_t TAV_GMX_PVT_mi_internal_query_memory(const vmr_milib_init_config* config) {
    return bytes_for(lay_out, config);
}

uint32_t TAV_GMX_PVT_mi_internal_query_scratch(const vmr_milib_init_config* config) {
    // The stages run one after another on the same scratch, so the largest need is enough. It also
    // means that no stage can leave data there for the next one.
    return std::max({TAV_GMX_PVT_mi_pre_query_scratch(config), TAV_GMX_PVT_feature_query_scratch(config),
                     TAV_GMX_PVT_classifier_query_scratch(config)});
}

State* TAV_GMX_PVT_mi_internal_init(void* memory, const vmr_milib_init_config* config) {
    Arena arena(memory);
    return lay_out(arena, config);
}

void TAV_GMX_PVT_mi_internal_set_legacy_enable(State* state, int32_t on) {
    if (state == nullptr) return;
    TAV_GMX_PVT_feature_set_legacy_enable(state->features, on);
    TAV_GMX_PVT_classifier_set_legacy_enable(state->classifier, on);
}

void TAV_GMX_PVT_mi_internal_set_binaural_enable(State* state, int32_t on) {
    if (state == nullptr) return;
    TAV_GMX_PVT_mi_pre_set_binaural_enable(state->pre, on);
    TAV_GMX_PVT_feature_set_binaural_enable(state->features, on);
    TAV_GMX_PVT_classifier_set_binaural_enable(state->classifier, on);
}

void TAV_GMX_PVT_mi_internal_reset(State* state, const vmr_milib_init_config* config, int32_t legacy,
                                   int32_t binaural) {
    if (state == nullptr) return;
    // The spectrum stage and the classifier are reset only with the legacy part; the buffer and
    // the features receive both flags and choose for themselves.
    if (legacy) {
        TAV_GMX_PVT_mi_pre_reset(state->pre);
        TAV_GMX_PVT_classifier_reset(state->classifier);
    }
    TAV_GMX_PVT_mi_buffer_reset(state->buffer, legacy, binaural);
    TAV_GMX_PVT_feature_reset(state->features, config->clip_start_frame, legacy, binaural);
    // The output is cleared whatever the flags are, so even a reset of the binaural part alone
    // drops the last speech and music results.
    state->output = {};
}

void TAV_GMX_PVT_mi_internal_process(State* state, const clvec_buffer* input, tav_gmx_pvt_mi_confidences* confidences,
                                     void* scratch) {
    // The order matters: each stage reads what the one before has just written. The confidences
    // are copied on every slot, so between clips the caller sees the stored output again.
    TAV_GMX_PVT_mi_pre_process(state->pre, input, state->buffer, scratch);
    TAV_GMX_PVT_feature_process(state->features, state->buffer, scratch);
    TAV_GMX_PVT_classifier_process(state->classifier, state->clip, &state->output);
    *confidences = confidences_of(state->output);
}

void TAV_GMX_PVT_mi_internal_close(State* state) {
    if (state == nullptr) return;
    // The stages are closed while their pointers are still there, before the state that holds them
    // is wiped.
    TAV_GMX_PVT_mi_pre_close(state->pre);
    TAV_GMX_PVT_feature_close(state->features);
    TAV_GMX_PVT_classifier_close(state->classifier);
    wipe(state);
}
