/*
 * Clears the switches and commits their requests; a request outlives a missing analysis, so its
 * switch comes on at the next update that finds one.
 */
#include "mi/steering/params.h"

#include <initializer_list>

namespace {

// The logical and turns a nonzero request into exactly 1.
void commit_if(tav::Setting<int32_t>& enable, int32_t is_possible) { enable.active = enable.requested && is_possible; }

}  // namespace

void tav_gmx_pvt_mi_param_init(tav_gmx_pvt_mi_steering_params* params) { *params = {}; }

void tav_gmx_pvt_mi_update_control(tav_gmx_pvt_mi_steering_params* params, int32_t has_analysis, int32_t has_binaural) {
    for (auto* enable : {&params->ieq, &params->leveler, &params->dialog_enhancer, &params->surround_compressor,
                         &params->adaptive_virtualizer}) {
        commit_if(*enable, has_analysis);
    }
    commit_if(params->binaural_virtualizer, has_binaural);
}
