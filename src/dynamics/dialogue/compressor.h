// How much the dialogue enhancer raises each band, in the log unit.
//
// The legacy compressor lifts soft speech along the static curves of the amount. The steered one gives up to 12 dB by
// the band's signal-to-noise ratio while speech is present, and its result passes a limit that the amount sets. Both
// let the boost decay below the speech threshold, cap it for hissy material and smooth it across bands.
#pragma once

#include <array>
#include <cstdint>

#include "dynamics/dialogue/boost_curves.h"
#include "dynamics/dialogue/groups.h"

namespace tav::dialogue {

struct CompressorTuning {
    tav_gmx_pvt_log_gain decay_step;  // per block, and per block of hold that a band lacks
    tav_gmx_pvt_log_gain drop_step;   // per block
    int32_t steered_full_hold;        // blocks
    float old_weight;                 // the legacy attack
    float target_weight;
    const CurveTable* slopes;
    const CurveTable* offsets;
};

struct GroupBoost {
    BandArray gains;
    std::array<int32_t, kMaxBands> holds;  // up with each block of speech in the band, down with each other one
    BandArray slow_gains;                  // of the steered mode, before its limit
    tav_gmx_pvt_log_gain limit;
};

// A band is averaged with up to this many neighbours on either side.
inline constexpr uint32_t kSmoothingReach = 4;

}  // namespace tav::dialogue

struct tav_gmx_pvt_de_compr_state {
    const tav::dialogue::CompressorTuning* tuning;
    int32_t amount;                    // 0..16
    tav_gmx_pvt_log_gain boost_limit;  // of that amount
    std::array<tav::dialogue::GroupBoost, tav::dialogue::kAnalysedGroups> groups;
};

extern "C" {

// Entry k is 1 / (k + 1) in 15 bits.
extern const std::array<float, 2 * tav::dialogue::kSmoothingReach + 1> TAV_GMX_PVT_A_DE_COMPR_DIV_COEFS;

void TAV_GMX_PVT_de_compr_state_init(tav_gmx_pvt_de_compr_state* compressor, uint32_t base_rate, uint32_t bands);
void TAV_GMX_PVT_de_compr_state_clear(tav_gmx_pvt_de_compr_state* compressor, uint32_t bands);
// Returns whether that was a change.
int32_t TAV_GMX_PVT_de_compr_set_amount(tav_gmx_pvt_de_compr_state* compressor, int32_t amount);

// Every array has an entry for each group. `indicators` are -1..1, `presences` and `hiss` 0..1.
void TAV_GMX_PVT_de_compr_process_legacy(tav_gmx_pvt_de_compr_state* compressor, uint32_t groups, uint32_t bands,
                                         const tav::BandArray* smoothed, const tav::BandArray* speech_levels,
                                         const tav::BandArray* thresholds, const float* indicators, float hiss,
                                         tav::BandArray* out);
void TAV_GMX_PVT_de_compr_process(tav_gmx_pvt_de_compr_state* compressor, uint32_t groups, uint32_t bands,
                                  const tav::BandArray* floored, const tav::BandArray* smoothed,
                                  const tav::BandArray* floors, const tav::BandArray* speech_levels,
                                  const tav::BandArray* thresholds, const float* presences, float hiss,
                                  tav::BandArray* out);

// Slows the dialogue group's `gains` down and limits them. Steered, the limit opens toward that of the amount during
// speech and closes during music; otherwise it is that of the amount.
void TAV_GMX_PVT_de_compr_gain_post_process(tav_gmx_pvt_de_compr_state* compressor, float* gains, uint32_t bands,
                                            int32_t is_speech, int32_t is_music, int32_t is_steered,
                                            int32_t amount_changed);
}
