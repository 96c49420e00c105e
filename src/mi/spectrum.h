// The spectrum stage: mixes each slot to mono, averages its power over the 16 slots of a frame and publishes the
// magnitudes, normalised to just below 1. For binaural analysis it also keeps the two channels of stereo input apart.
// PCM input is accepted but gives no frames.
#pragma once

#include <cstdint>

#include "mi/config.h"
#include "mi/input_buffer.h"
#include "signal/clvec_buffer.h"

struct tav_gmx_pvt_spec_calc_state;

extern "C" {
uint32_t TAV_GMX_PVT_spec_calc_query_memory();
uint32_t TAV_GMX_PVT_spec_calc_query_scratch();
tav_gmx_pvt_spec_calc_state* TAV_GMX_PVT_spec_calc_init(void* memory, const vmr_milib_init_config* config);
void TAV_GMX_PVT_spec_calc_reset(tav_gmx_pvt_spec_calc_state* state);
void TAV_GMX_PVT_spec_calc_set_binaural_enable(tav_gmx_pvt_spec_calc_state* state, int32_t on);
void TAV_GMX_PVT_spec_calc_close(tav_gmx_pvt_spec_calc_state* state);
// Takes slot 0 of `input`, and of that no more than three channels and 77 bins.
void TAV_GMX_PVT_spec_calc_process(tav_gmx_pvt_spec_calc_state* state, const clvec_buffer* input,
                                   tav_gmx_pvt_mi_buffer* buffer, void* scratch);
}
