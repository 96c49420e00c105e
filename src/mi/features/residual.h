// Residual: what is left of a frame's magnitude outside its strongest and its second strongest peak, and how far
// single frames of a clip stand out in that.
#pragma once

#include <cstdint>

#include "mi/features/feature_config.h"
#include "mi/frame.h"

struct tav_gmx_pvt_resi_state;

extern "C" {
uint32_t TAV_GMX_PVT_resi_query_memory();
uint32_t TAV_GMX_PVT_resi_query_scratch();
uint32_t TAV_GMX_PVT_resi_query_clip_mem();
tav_gmx_pvt_resi_state* TAV_GMX_PVT_resi_init(void* memory, const tav_gmx_pvt_mi_feature_config* config);
void TAV_GMX_PVT_resi_reset(tav_gmx_pvt_resi_state* state, uint32_t start_frame);
void TAV_GMX_PVT_resi_close(tav_gmx_pvt_resi_state* state);
void TAV_GMX_PVT_resi_frame_process(tav_gmx_pvt_resi_state* state, const tav_gmx_pvt_mi_frame* frame, void* scratch);
// Three means, three deviations, two top values, two ratios and three recent deviations, relative to `mean_energy`.
// Zeros unless that is positive.
void TAV_GMX_PVT_resi_clip_process(tav_gmx_pvt_resi_state* state, float mean_energy, float* out, void* scratch);
// The mean of the m largest of n values, and its ratio to the mean of the others, for 1 <= m < n.
// `work` has room for n values and may be `values`.
void TAV_GMX_PVT_resi_calc_saliency_contrast(const float* values, uint32_t n, uint32_t m, float* top, float* ratio,
                                             float* work, float scale);
}
