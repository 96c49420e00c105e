// What tells rap from talk, over the last 256 frames of a low and a middle band: how the pauses fall, how even the
// level is, how many syllables there are, and the rhythm. Feeds the music refinement.
#pragma once

#include <array>
#include <cstdint>

#include "mi/features/rhythm.h"

namespace tav::mi {

struct RapBand {
    // What went before the history: the last value, and the last two smoothed ones, the older first.
    float last_dropped;
    std::array<float, 2> context;
    LongSeries history;  // oldest first
};

}  // namespace tav::mi

struct tav_gmx_pvt_sben_rap_state {
    const uint32_t* segment_edges;
    tav::mi::RapBand low;
    tav::mi::RapBand middle;
};

extern "C" {
uint32_t TAV_GMX_PVT_sben_rap_query_memory();
uint32_t TAV_GMX_PVT_sben_rap_query_scratch();
tav_gmx_pvt_sben_rap_state* TAV_GMX_PVT_sben_rap_init(void* memory);
void TAV_GMX_PVT_sben_rap_reset(tav_gmx_pvt_sben_rap_state* state);
void TAV_GMX_PVT_sben_rap_close(tav_gmx_pvt_sben_rap_state* state);
// Takes `count` new frames of each band. Writes out[4] to out[27]: the low band, the rhythm, the middle band.
void TAV_GMX_PVT_sben_rap_process(tav_gmx_pvt_sben_rap_state* state, const float* low, const float* middle,
                                  uint32_t count, float* out, void* scratch);
// The ten values of one band: the share and the depth of its quiet frames, then mean and deviation of its longest
// loud runs and of its segments' contrasts, peak rates and levels. Zeros when it is silent or has no quiet frame.
void sben_rap_fea_calc(const tav_gmx_pvt_sben_rap_state* state, const float* history, const float* context, float* out,
                       float last_dropped, void* scratch);
}
