// Cepstral flux: how fast the spectral envelope changes from frame to frame, 0..1.
#pragma once

#include <cstdint>

#include "mi/features/feature_config.h"

struct tav_gmx_pvt_mfcc_flux_state;

extern "C" {
uint32_t TAV_GMX_PVT_mfcc_flux_query_memory();
uint32_t TAV_GMX_PVT_mfcc_flux_query_scratch();
uint32_t TAV_GMX_PVT_mfcc_flux_query_clip_mem();
tav_gmx_pvt_mfcc_flux_state* TAV_GMX_PVT_mfcc_flux_init(void* memory, const tav_gmx_pvt_mi_feature_config* config);
void TAV_GMX_PVT_mfcc_flux_reset(tav_gmx_pvt_mfcc_flux_state* state, uint32_t start_frame);
void TAV_GMX_PVT_mfcc_flux_close(tav_gmx_pvt_mfcc_flux_state* state);
void TAV_GMX_PVT_mfcc_flux_frame_process(tav_gmx_pvt_mfcc_flux_state* state, const float* cepstra, void* scratch);
// Mean, deviation, recent deviation.
void TAV_GMX_PVT_mfcc_flux_clip_process(tav_gmx_pvt_mfcc_flux_state* state, float* out, void* scratch);
}
