// Spectral contrast: how far the peaks of each sub-band stand above its valleys, as ln(ratio) / 32.
#pragma once

#include <cstdint>

#include "mi/features/feature_config.h"
#include "mi/frame.h"

struct tav_gmx_pvt_sbsc_state;

extern "C" {
uint32_t TAV_GMX_PVT_sbsc_query_memory();
uint32_t TAV_GMX_PVT_sbsc_query_scratch();
uint32_t TAV_GMX_PVT_sbsc_query_clip_mem();
tav_gmx_pvt_sbsc_state* TAV_GMX_PVT_sbsc_init(void* memory, const tav_gmx_pvt_mi_feature_config* config);
void TAV_GMX_PVT_sbsc_reset(tav_gmx_pvt_sbsc_state* state, uint32_t start_frame);
void TAV_GMX_PVT_sbsc_close(tav_gmx_pvt_sbsc_state* state);
void TAV_GMX_PVT_sbsc_frame_process(tav_gmx_pvt_sbsc_state* state, const tav_gmx_pvt_mi_frame* frame);
// Eight means, eight deviations, eight recent deviations.
void TAV_GMX_PVT_sbsc_clip_process(tav_gmx_pvt_sbsc_state* state, float* out, void* scratch);
}
