// Measures how loud each block is perceived: it smooths the excitation of every slot as the ear does and fills the
// sone buffer with specific and wideband loudness. The driver runs it ahead of the stages that decide on gains.
#pragma once

#include <cstdint>

#include "dynamics/leveller/excitation.h"
#include "dynamics/leveller/sone_buffer.h"

namespace tav {

struct LoudnessParams {
    tav_gmx_pvt_ldn_smoothing_record fast;  // for onsets
    tav_gmx_pvt_ldn_smoothing_record normal;
};

}  // namespace tav

extern "C" {

uint32_t TAV_GMX_PVT_loudness_query_memory(uint32_t slots, uint32_t bands);
tav::ExcitationHistory* TAV_GMX_PVT_loudness_init(uint32_t slots, uint32_t bands, void* memory);

// Fills a slot of `sone` for each row of `excitation` and clears its accumulator.
void TAV_GMX_PVT_loudness_process(tav::ExcitationHistory* state, const tav::LoudnessParams* params, int32_t reset,
                                  const tav_gmx_pvt_band_vector* excitation, const tav_gmx_pvt_sone_buffer* sone);
}
