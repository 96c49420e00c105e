// The band levels that the dialogue enhancer works on, in the log unit: floored, and smoothed the faster the further
// they jump, so that a syllable's onset passes at once and the ripple of noise does not.
#pragma once

#include <cstdint>

#include "dynamics/dialogue/groups.h"

namespace tav::dialogue {

// The weight of the input as a quadratic in the size of the jump.
struct JumpWeight {
    float quadratic;
    float linear;
    float constant;
};

struct SmoothingWeights {
    JumpWeight attack;
    JumpWeight release;
};

}  // namespace tav::dialogue

struct tav_gmx_pvt_de_pow_smooth_state {
    tav::dialogue::SmoothingWeights weights;
    tav::dialogue::GroupRows smoothed;
    tav::dialogue::GroupRows floored;
};

extern "C" {
void TAV_GMX_PVT_de_pow_smooth_init(tav_gmx_pvt_de_pow_smooth_state* state, uint32_t base_rate);
void TAV_GMX_PVT_de_pow_smooth_clear(tav_gmx_pvt_de_pow_smooth_state* state);
// Reads all 20 bands of each group.
void TAV_GMX_PVT_de_pow_smooth_process(const tav_gmx_pvt_log_gain* const* levels,
                                       tav_gmx_pvt_de_pow_smooth_state* state, uint32_t groups,
                                       tav_gmx_pvt_log_gain level_offset);
}
