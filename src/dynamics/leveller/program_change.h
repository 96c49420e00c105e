// Scene analysis: notices that another programme has begun, by a quarter second of silence or a sudden deep drop of
// level, so that the leveller can forget the old one and learn the new one quickly.
#pragma once

#include <cstdint>

#include "dynamics/leveller/sone_buffer.h"

struct tav_gmx_pvt_asa_reset_params {
    tav_gmx_pvt_log_gain drop_threshold;  // over two blocks, summed over the bands
    float adapt_coef;
    int32_t quiet_limit;  // blocks
};

struct tav_gmx_pvt_asa_reset_state {
    tav::BandArray last_levels;
    tav::BandArray older_levels;
    int32_t quiet_count;
    int32_t change_count;  // 1 while a drop waits to be declared
    float adapt_weight;
};

struct tav_gmx_pvt_asa_reset_result {
    bool program_change;
    bool long_silence;   // a silence has just reached the limit
    bool level_return;   // such a silence has just ended
    float adapt_weight;  // near 0 at a program change, then growing toward 1
};

namespace tav {

// 54 dB: the level offset of a programme whose target is full scale.
inline constexpr tav_gmx_pvt_log_gain kFullScaleTargetOffset = 0.41538462f;

}  // namespace tav

extern "C" {

uint32_t TAV_GMX_PVT_asa_reset_query_memory(uint32_t bands);
// Starts as after a long silence, with a change pending.
tav_gmx_pvt_asa_reset_state* TAV_GMX_PVT_asa_reset_init(const tav_gmx_pvt_asa_reset_params* params, uint32_t bands,
                                                        void* memory);

// A block is silent when its excitation, summed over the bands, is below level_offset - kFullScaleTargetOffset.
void TAV_GMX_PVT_asa_reset_process(tav_gmx_pvt_asa_reset_state* state, const tav_gmx_pvt_asa_reset_params* params,
                                   const float* excitation, uint32_t bands, int32_t first_block, float level_offset,
                                   tav_gmx_pvt_asa_reset_result* result);
}
