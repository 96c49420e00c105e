// Lowers the other channel groups in the bands where they would cover the dialogue, along slow ramps and only while
// enough bands carry dialogue. Levels, depths and ramps inside are at a quarter of the log unit's scale.
#pragma once

#include <array>
#include <cstdint>

#include "dynamics/dialogue/groups.h"

namespace tav::dialogue {

inline constexpr float kDuckingScale = 0.25f;
inline constexpr float kInitialDuckingLevel = log_gain_from_db(-60) * kDuckingScale;

struct DuckingTuning {
    float ramp_step;     // per block
    float level_memory;  // weights of the previous value
    float depth_memory;
    const BandArray* margins;
};

struct DuckedGroup {
    std::array<int32_t, kMaxBands> ramps;  // the cut in force, in steps; never positive
    BandArray depths;                      // where the ramps are heading
    BandArray levels;                      // of the group in the pauses of the dialogue
};

}  // namespace tav::dialogue

struct tav_gmx_pvt_de_duck_state {
    const tav::dialogue::DuckingTuning* tuning;
    float amount;  // 0..1
    std::array<tav::dialogue::DuckedGroup, tav::dialogue::kDuckedGroups> groups;
    float speech_indicator;  // of the dialogue group, smoothed
    float dominance;         // 0..1: how much more speech-like it is than the next group
};

extern "C" {

// How far the dialogue should stand above a ducked group: up to 20 dB where speech is understood.
extern const tav::BandArray TAV_GMX_PVT_A_DUCK_THRESHOLDS_48K;
extern const tav::BandArray TAV_GMX_PVT_A_DUCK_THRESHOLDS_44K;
extern const tav::BandArray TAV_GMX_PVT_A_DUCK_THRESHOLDS_32K;

// The amount starts at 1.
void TAV_GMX_PVT_de_duck_state_init(tav_gmx_pvt_de_duck_state* duck, uint32_t base_rate, uint32_t bands);
void TAV_GMX_PVT_de_duck_state_clear(tav_gmx_pvt_de_duck_state* duck, uint32_t bands);
void TAV_GMX_PVT_de_duck_set_amount(tav_gmx_pvt_de_duck_state* duck, float amount);

// Takes the smoothed levels of groups 0 to 2, the speech thresholds of group 0, the dialogue's level at the ducking's
// scale and the speech indicators of groups 0 and 1. Writes the gains of those ducked groups that exist.
void TAV_GMX_PVT_de_duck_process(tav_gmx_pvt_de_duck_state* duck, uint32_t groups, uint32_t bands, const float* levels0,
                                 const float* levels1, const float* levels2, const float* thresholds,
                                 const float* dialogue_levels, float indicator0, float indicator1, float* gains1,
                                 float* gains2);
}
