/*
 * Reports a program change when a silence becomes long, on a first block, or after a steep fall of
 * level. Each report puts the adaptation weight back to a small value, from which loud blocks
 * raise it again. The state holds the silence count, a pending drop and the last two blocks, so
 * process has to run once per block and in order.
 */
#include "dynamics/leveller/program_change.h"

#include <algorithm>

#include "signal/power_sum.h"

using namespace tav;

namespace {

constexpr float kNewProgrammeWeight = 0.01f;

// How far the bands together have fallen since the block before last.
float update_drop(tav_gmx_pvt_asa_reset_state& state, const float* excitation, uint32_t bands) {
    // The differences are signed, so bands that rise offset bands that fall.
    float drop = 0.0f;
    for (uint32_t b = 0; b < bands; ++b) drop += state.older_levels[b] - excitation[b];
    state.older_levels = state.last_levels;
    std::copy_n(excitation, bands, state.last_levels.begin());
    return drop;
}

}  // namespace

uint32_t TAV_GMX_PVT_asa_reset_query_memory(uint32_t /*bands*/) { return bytes_for<tav_gmx_pvt_asa_reset_state>(); }

tav_gmx_pvt_asa_reset_state* TAV_GMX_PVT_asa_reset_init(const tav_gmx_pvt_asa_reset_params* params, uint32_t /*bands*/,
                                                        void* memory) {
    auto* state = make_in<tav_gmx_pvt_asa_reset_state>(memory);
    *state = {.last_levels = in_all_bands(kLogSilence),
              .older_levels = in_all_bands(kLogSilence),
              .quiet_count = params->quiet_limit,
              .change_count = 1,
              .adapt_weight = kNewProgrammeWeight};
    return state;
}

void TAV_GMX_PVT_asa_reset_process(tav_gmx_pvt_asa_reset_state* state, const tav_gmx_pvt_asa_reset_params* params,
                                   const float* excitation, uint32_t bands, int32_t first_block, float level_offset,
                                   tav_gmx_pvt_asa_reset_result* result) {
    *result = {};
    // Taken before the count changes, because level_return depends on the blocks before this one.
    // The count stops at the limit: with a limit of 3, long_silence is set on the third silent
    // block and not on the fourth.
    const bool was_long_silence = state->quiet_count >= params->quiet_limit;
    if (power_sum({excitation, bands}) >= level_offset - kFullScaleTargetOffset) {
        result->level_return = was_long_silence;
        state->quiet_count = 0;
        // The distance to 1 shrinks by the factor adapt_coef: at 0.9, a weight of 0.01 becomes
        // 0.109, then 0.198. Silent blocks leave it unchanged.
        state->adapt_weight = (1.0f - params->adapt_coef) + params->adapt_coef * state->adapt_weight;
    } else if (!was_long_silence) {
        result->long_silence = ++state->quiet_count == params->quiet_limit;
    }

    // A drop is declared a block later, when the new level has settled.
    if (update_drop(*state, excitation, bands) > params->drop_threshold || state->change_count >= 1) {
        // A drop makes the count 1 and the next block, whatever its level, makes it 2. The call to
        // update_drop stands left of the || because it also shifts the history, which must happen
        // while a drop is pending too.
        ++state->change_count;
    }
    result->program_change = result->long_silence || first_block || state->change_count > 1;
    if (result->program_change) {
        state->change_count = 0;
        state->adapt_weight = kNewProgrammeWeight;
    }
    result->adapt_weight = state->adapt_weight;
}
