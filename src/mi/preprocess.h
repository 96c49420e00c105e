// What comes before the features. For filterbank input that is the spectrum stage alone; PCM input also has a
// downmix and a resampler, which are set up but process nothing.
#pragma once

#include <cstdint>

#include "mi/config.h"
#include "mi/input_buffer.h"
#include "signal/clvec_buffer.h"

struct tav_gmx_pvt_mi_pre_state;

struct tav_gmx_pvt_resample_state {
    uint32_t output_length;
    uint32_t factor;
};

struct tav_gmx_pvt_down_mix_state {
    uint32_t channels;
};

extern "C" {
uint32_t TAV_GMX_PVT_mi_pre_query_memory(const vmr_milib_init_config* config);
uint32_t TAV_GMX_PVT_mi_pre_query_scratch(const vmr_milib_init_config* config);
tav_gmx_pvt_mi_pre_state* TAV_GMX_PVT_mi_pre_init(void* memory, const vmr_milib_init_config* config);
void TAV_GMX_PVT_mi_pre_reset(tav_gmx_pvt_mi_pre_state* state);
void TAV_GMX_PVT_mi_pre_set_binaural_enable(tav_gmx_pvt_mi_pre_state* state, int32_t on);
void TAV_GMX_PVT_mi_pre_close(tav_gmx_pvt_mi_pre_state* state);
void TAV_GMX_PVT_mi_pre_process(tav_gmx_pvt_mi_pre_state* state, const clvec_buffer* input,
                                tav_gmx_pvt_mi_buffer* buffer, void* scratch);

uint32_t TAV_GMX_PVT_resample_query_memory();
tav_gmx_pvt_resample_state* TAV_GMX_PVT_resample_init(void* memory, const vmr_milib_init_config* config);
void TAV_GMX_PVT_resample_close(tav_gmx_pvt_resample_state* state);

uint32_t TAV_GMX_PVT_down_mix_query_memory();
uint32_t TAV_GMX_PVT_down_mix_query_scratch();
tav_gmx_pvt_down_mix_state* TAV_GMX_PVT_down_mix_init(void* memory, uint32_t channels);
void TAV_GMX_PVT_down_mix_close(tav_gmx_pvt_down_mix_state* state);
}
