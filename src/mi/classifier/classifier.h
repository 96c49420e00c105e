// Turns each finished clip into probabilities. Four first-stage models judge it on their own; a second stage and a
// refinement of the music probability build on their results, and everything fades out near silence. The binaural
// model judges the spatial cues. Called once per slot, and idle unless a clip is ready.
#pragma once

#include <array>
#include <cstdint>

#include "mi/classifier/model.h"
#include "mi/classifier/music_refinement.h"
#include "mi/clip_vector.h"
#include "mi/config.h"

// Every verdict stands until its model runs again.
struct tav_gmx_pvt_mi_output_record {
    float reserved0[3];
    tav::mi::Verdict speech;
    tav::mi::Verdict music;  // the probability is the refined one
    tav::mi::Verdict class3;
    tav::mi::Verdict class2;
    float reserved1[2];
    tav::mi::Verdict binaural;
    float reserved2[3];
    tav::mi::Verdict second_stage;
    float reserved_confidence;
};
static_assert(sizeof(tav_gmx_pvt_mi_output_record) == 21 * sizeof(float));

struct tav_gmx_pvt_classifier_state {
    std::array<const tav_gmx_pvt_adaboost_model*, tav::mi::kModels> models;  // null: does not run
    uint32_t clip_skip;
    uint32_t calls_waited;
    float silence_level;
    bool is_legacy_on;
    bool is_binaural_on;
    tav::mi::MusicRefinement refinement;
    // Classified since init.
    uint32_t legacy_clips;
    uint32_t binaural_clips;
};

extern "C" {
uint32_t TAV_GMX_PVT_classifier_query_memory();
uint32_t TAV_GMX_PVT_classifier_query_scratch(const vmr_milib_init_config* config);
tav_gmx_pvt_classifier_state* TAV_GMX_PVT_classifier_init(void* memory, const vmr_milib_init_config* config);
void TAV_GMX_PVT_classifier_reset(tav_gmx_pvt_classifier_state* state);
void TAV_GMX_PVT_classifier_set_legacy_enable(tav_gmx_pvt_classifier_state* state, int32_t on);
void TAV_GMX_PVT_classifier_set_binaural_enable(tav_gmx_pvt_classifier_state* state, int32_t on);
void TAV_GMX_PVT_classifier_close(tav_gmx_pvt_classifier_state* state);
// Scales the clip in place, to what the models expect.
void TAV_GMX_PVT_classifier_process(tav_gmx_pvt_classifier_state* state, tav_gmx_pvt_mi_clip_ready* clip,
                                    tav_gmx_pvt_mi_output_record* output);
}
