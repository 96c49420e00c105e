// Sub-band energy: a frame's level and its spread over the bass and eight sub-bands. A clip is described by their
// statistics, by how each sub-band is modulated, and by the rhythm of the last 0.7, 2 and 5.5 s. "Energy" is a sum of
// magnitudes here, not of powers.
#pragma once

#include <cstdint>

#include "mi/features/feature_config.h"
#include "mi/frame.h"

struct tav_gmx_pvt_sben_state;

extern "C" {
uint32_t TAV_GMX_PVT_sben_query_memory();
uint32_t TAV_GMX_PVT_sben_query_scratch();
uint32_t TAV_GMX_PVT_sben_query_clip_mem();
tav_gmx_pvt_sben_state* TAV_GMX_PVT_sben_init(void* memory, const tav_gmx_pvt_mi_feature_config* config);
void TAV_GMX_PVT_sben_reset(tav_gmx_pvt_sben_state* state, uint32_t start_frame);
void TAV_GMX_PVT_sben_close(tav_gmx_pvt_sben_state* state);
void TAV_GMX_PVT_sben_frame_process(tav_gmx_pvt_sben_state* state, const tav_gmx_pvt_mi_frame* frame);
// `out` is kEnergySlot of the clip vector and `long_out` kLongEnergySlot.
void TAV_GMX_PVT_sben_clip_process(tav_gmx_pvt_sben_state* state, float* out, float* long_out, void* scratch);
// The mean energy of the clip's frames; 2^-32 in place of 0.
float TAV_GMX_PVT_sben_get_norm_en(const tav_gmx_pvt_sben_state* state);
}
