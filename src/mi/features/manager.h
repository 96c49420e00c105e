// Owns the features and the clip vector. Hands every frame to the features, and has them describe a clip after every
// hop. The speech and music features and the spatial cues count their frames apart, and can be switched apart.
#pragma once

#include <cstdint>

#include "mi/clip_vector.h"
#include "mi/config.h"
#include "mi/input_buffer.h"

struct tav_gmx_pvt_mi_feature_manager;

extern "C" {
// A feature is left out when the configuration has no tables for it.
uint32_t TAV_GMX_PVT_feature_query_memory(const vmr_milib_init_config* config);
uint32_t TAV_GMX_PVT_feature_query_scratch(const vmr_milib_init_config* config);
// The clip's values alone, and with their hand-over record.
uint32_t TAV_GMX_PVT_feature_query_clip_fea_mem();
uint32_t TAV_GMX_PVT_feature_query_clip_mem();

tav_gmx_pvt_mi_feature_manager* TAV_GMX_PVT_feature_init(void* memory, const vmr_milib_init_config* config);
void TAV_GMX_PVT_feature_reset(tav_gmx_pvt_mi_feature_manager* manager, uint32_t clip_start_frame, int32_t legacy,
                               int32_t binaural);
void TAV_GMX_PVT_feature_set_legacy_enable(tav_gmx_pvt_mi_feature_manager* manager, int32_t on);
void TAV_GMX_PVT_feature_set_binaural_enable(tav_gmx_pvt_mi_feature_manager* manager, int32_t on);
tav_gmx_pvt_mi_clip_ready* TAV_GMX_PVT_feature_get_clip_fea_vec(tav_gmx_pvt_mi_feature_manager* manager);
// Once per slot.
void TAV_GMX_PVT_feature_process(tav_gmx_pvt_mi_feature_manager* manager, tav_gmx_pvt_mi_buffer* buffer, void* scratch);
void TAV_GMX_PVT_feature_close(tav_gmx_pvt_mi_feature_manager* manager);
}
