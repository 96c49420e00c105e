// The three stages of the analysis in one state: spectrum, features, classifier. Runs once per slot; a frame ends
// every 16 slots, and most of the work falls into the slot that ends a clip.
#pragma once

#include <cstdint>

#include "mi/classifier/classifier.h"
#include "mi/config.h"
#include "mi/features/manager.h"
#include "mi/input_buffer.h"
#include "mi/preprocess.h"
#include "signal/clvec_buffer.h"

// The probabilities of the last clip, 0..1. Class 3 is background noise and class 2 sound effects.
struct tav_gmx_pvt_mi_confidences {
    float speech;
    float music;
    float class3;
    float class2;
    float second_stage;
    float binaural;
    float reserved;
};

struct tav_gmx_pvt_mi_internal {
    tav_gmx_pvt_mi_pre_state* pre;
    tav_gmx_pvt_mi_feature_manager* features;
    tav_gmx_pvt_classifier_state* classifier;
    tav_gmx_pvt_mi_buffer* buffer;
    tav_gmx_pvt_mi_clip_ready* clip;
    tav_gmx_pvt_mi_output_record output;
};

extern "C" {
// For a record that has passed tav::mi::check_usable.
uint32_t TAV_GMX_PVT_mi_internal_query_memory(const vmr_milib_init_config* config);
uint32_t TAV_GMX_PVT_mi_internal_query_scratch(const vmr_milib_init_config* config);
tav_gmx_pvt_mi_internal* TAV_GMX_PVT_mi_internal_init(void* memory, const vmr_milib_init_config* config);
void TAV_GMX_PVT_mi_internal_set_legacy_enable(tav_gmx_pvt_mi_internal* state, int32_t on);
void TAV_GMX_PVT_mi_internal_set_binaural_enable(tav_gmx_pvt_mi_internal* state, int32_t on);
void TAV_GMX_PVT_mi_internal_reset(tav_gmx_pvt_mi_internal* state, const vmr_milib_init_config* config, int32_t legacy,
                                   int32_t binaural);
// `input` is one slot.
void TAV_GMX_PVT_mi_internal_process(tav_gmx_pvt_mi_internal* state, const clvec_buffer* input,
                                     tav_gmx_pvt_mi_confidences* confidences, void* scratch);
void TAV_GMX_PVT_mi_internal_close(tav_gmx_pvt_mi_internal* state);
}
