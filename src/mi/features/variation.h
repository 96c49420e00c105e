// Spectral variation: how much the magnitude changes from bin to bin within each sub-band, relative to the whole
// frame. High for resolved harmonics, low for noise.
#pragma once

#include <cstdint>

#include "mi/features/feature_config.h"
#include "mi/frame.h"

struct tav_gmx_pvt_sbpp_state;

extern "C" {
uint32_t TAV_GMX_PVT_sbpp_query_memory();
uint32_t TAV_GMX_PVT_sbpp_query_scratch();
uint32_t TAV_GMX_PVT_sbpp_query_clip_mem();
tav_gmx_pvt_sbpp_state* TAV_GMX_PVT_sbpp_init(void* memory, const tav_gmx_pvt_mi_feature_config* config);
void TAV_GMX_PVT_sbpp_reset(tav_gmx_pvt_sbpp_state* state, uint32_t start_frame);
void TAV_GMX_PVT_sbpp_close(tav_gmx_pvt_sbpp_state* state);
void TAV_GMX_PVT_sbpp_frame_process(tav_gmx_pvt_sbpp_state* state, const tav_gmx_pvt_mi_frame* frame);
// Eight means, eight deviations, eight recent deviations.
void TAV_GMX_PVT_sbpp_clip_process(tav_gmx_pvt_sbpp_state* state, float* out, void* scratch);
}
