// Spectral flux: the distance between the spectra of two frames in a row, over their sum. 0 for a steady sound, 1 for
// an onset out of silence.
#pragma once

#include <cstdint>

#include "mi/features/feature_config.h"
#include "mi/frame.h"

struct tav_gmx_pvt_spec_flux_state;

extern "C" {
uint32_t TAV_GMX_PVT_spec_flux_query_memory();
uint32_t TAV_GMX_PVT_spec_flux_query_scratch();
uint32_t TAV_GMX_PVT_spec_flux_query_clip_mem();
tav_gmx_pvt_spec_flux_state* TAV_GMX_PVT_spec_flux_init(void* memory, const tav_gmx_pvt_mi_feature_config* config);
void TAV_GMX_PVT_spec_flux_reset(tav_gmx_pvt_spec_flux_state* state, uint32_t start_frame);
void TAV_GMX_PVT_spec_flux_close(tav_gmx_pvt_spec_flux_state* state);
void TAV_GMX_PVT_spec_flux_frame_process(tav_gmx_pvt_spec_flux_state* state, const tav_gmx_pvt_mi_frame* frame);
// Mean, deviation, recent deviation.
void TAV_GMX_PVT_spec_flux_clip_process(tav_gmx_pvt_spec_flux_state* state, float* out, void* scratch);
}
