// Five features that a configuration can name but that compute nothing: zero crossings, autocorrelation, chroma, and
// the low- and high-frequency ratios. They have a state and a place in the clip vector, which stays zero.
#pragma once

#include <cstdint>

#include "mi/features/feature_config.h"

// The states are incomplete types for whoever includes this, so they can be held by pointer but
// not created or measured. Their sizes come from the memory queries, and their layout can change
// without touching callers.
struct tav_gmx_pvt_zcr_state;
struct tav_gmx_pvt_acorr_state;
struct tav_gmx_pvt_chroma_state;
struct tav_gmx_pvt_lfra_state;
struct tav_gmx_pvt_hfra_state;

extern "C" {
// Bytes to provide as `memory` to the matching init. Ask for it again after a change to the state,
// and do not store it as a constant.
uint32_t TAV_GMX_PVT_zcr_query_memory();
uint32_t TAV_GMX_PVT_zcr_query_scratch();
uint32_t TAV_GMX_PVT_zcr_query_clip_mem();
// `config` must not be null, since it is read at once.
tav_gmx_pvt_zcr_state* TAV_GMX_PVT_zcr_init(void* memory, const tav_gmx_pvt_mi_feature_config* config);
void TAV_GMX_PVT_zcr_close(tav_gmx_pvt_zcr_state* state);

uint32_t TAV_GMX_PVT_acorr_query_memory();
uint32_t TAV_GMX_PVT_acorr_query_scratch();
uint32_t TAV_GMX_PVT_acorr_query_clip_mem();
tav_gmx_pvt_acorr_state* TAV_GMX_PVT_acorr_init(void* memory, const tav_gmx_pvt_mi_feature_config* config);
void TAV_GMX_PVT_acorr_close(tav_gmx_pvt_acorr_state* state);

uint32_t TAV_GMX_PVT_chroma_query_memory();
uint32_t TAV_GMX_PVT_chroma_query_scratch();
uint32_t TAV_GMX_PVT_chroma_query_clip_mem();
tav_gmx_pvt_chroma_state* TAV_GMX_PVT_chroma_init(void* memory, const tav_gmx_pvt_mi_feature_config* config);
// Of the five features, chroma alone has a reset. It accepts a null state and then does nothing.
void TAV_GMX_PVT_chroma_reset(tav_gmx_pvt_chroma_state* state, uint32_t start_frame);
void TAV_GMX_PVT_chroma_close(tav_gmx_pvt_chroma_state* state);

uint32_t TAV_GMX_PVT_lfra_query_memory();
uint32_t TAV_GMX_PVT_lfra_query_scratch();
uint32_t TAV_GMX_PVT_lfra_query_clip_mem();
tav_gmx_pvt_lfra_state* TAV_GMX_PVT_lfra_init(void* memory, const tav_gmx_pvt_mi_feature_config* config);
void TAV_GMX_PVT_lfra_close(tav_gmx_pvt_lfra_state* state);

uint32_t TAV_GMX_PVT_hfra_query_memory();
uint32_t TAV_GMX_PVT_hfra_query_scratch();
uint32_t TAV_GMX_PVT_hfra_query_clip_mem();
tav_gmx_pvt_hfra_state* TAV_GMX_PVT_hfra_init(void* memory, const tav_gmx_pvt_mi_feature_config* config);
void TAV_GMX_PVT_hfra_close(tav_gmx_pvt_hfra_state* state);
}
