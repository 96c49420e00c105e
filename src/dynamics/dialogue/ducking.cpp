/*
 * Pulls the second and third channel groups down in bands where they stand too close to the
 * dialogue, and lets them return in its pauses. For each block it decides from group 0 whether
 * anybody is talking, then updates a group's averaged level and target depth, and last moves an
 * integer ramp per band by at most one step toward that depth. Both groups share that decision and
 * the smoothed speech indicator. Init must run first, as it selects the tuning; the amount scales
 * the output alone.
 */
#include "dynamics/dialogue/ducking.h"

#include <algorithm>
#include <limits>

#include "signal/band_loop.h"
#include "signal/blend.h"

using namespace tav;
using namespace tav::dialogue;

// One margin per band at the quarter scale, where 0.05 dB is about 0.000096, so that the peak of
// 0.03808573 is some 19.8 dB. Entries not listed are zero.
constexpr BandArray TAV_GMX_PVT_A_DUCK_THRESHOLDS_48K = {
    0.001492308f, 0.003318062f, 0.006134219f, 0.01360284f, 0.02318449f, 0.02863101f,
    0.03177415f,  0.03473172f,  0.03678289f,  0.03808573f, 0.03800428f, 0.03651189f,
    0.0337261f,   0.02607062f,  0.018186f,    0.01176086f, 0.00421528f};
constexpr BandArray TAV_GMX_PVT_A_DUCK_THRESHOLDS_44K = {
    0.001492308f, 0.003043383f, 0.005100843f, 0.01147895f, 0.02064937f,  0.02730383f,
    0.03062669f,  0.03341005f,  0.03628659f,  0.03767187f, 0.03819513f,  0.03708506f,
    0.03458768f,  0.02632921f,  0.01897187f,  0.0120649f,  0.004334631f, 0.0003122429f};
constexpr BandArray TAV_GMX_PVT_A_DUCK_THRESHOLDS_32K = {
    0.001492308f, 0.002186918f, 0.004436669f, 0.01235807f, 0.0211162f,  0.02798139f,
    0.03226708f,  0.03591027f,  0.03707376f,  0.03827439f, 0.03800428f, 0.03685895f,
    0.03456455f,  0.02751878f,  0.01850752f,  0.01119802f, 0.00421528f, 0.0001195003f};

namespace {

// A ramp moves by 0.05 dB per block at 48 kHz. At the lower rates it is slower still, on purpose.
constexpr DuckingTuning kTuning48k = {0.7876923f / 8192, 0.998f, 0.98f, &TAV_GMX_PVT_A_DUCK_THRESHOLDS_48K};
// The new value weighs more at a lower rate, here 0.002 * 48 / 44.1 = 0.00218, which keeps the
// smoothing time equal for blocks of a fixed number of samples.
constexpr DuckingTuning kTuning44k = {0.7236923f / 8192, 0.9978233f, 0.9782507f, &TAV_GMX_PVT_A_DUCK_THRESHOLDS_44K};
constexpr DuckingTuning kTuning32k = {0.5251282f / 8192, 0.9970015f, 0.97015053f, &TAV_GMX_PVT_A_DUCK_THRESHOLDS_32K};

constexpr float kLowestLevel = log_gain_from_db(-100) * kDuckingScale;
// A group that is too soft to cover anything is left alone: ducking fades in from -90 to -80 dB.
constexpr float kHarmlessLevel = log_gain_from_db(-90) * kDuckingScale;
constexpr float kFadeInSlope = 52.0f;

// At the full scale, since it meets the dialogue's levels before any scaling.
constexpr tav_gmx_pvt_log_gain kSoftestDialogue = log_gain_from_db(-75);
constexpr int32_t kDeepestRamp = std::numeric_limits<int16_t>::min();

// The dominance settles at 1 when the dialogue group's indicator leads the next one's by 1 or more.
constexpr float kDominanceMemory = 0.95f;
constexpr float kDominanceDrive = 0.05f;

// Group 0 in this block.
struct DialogueView {
    uint32_t bands;
    const float* levels;
    const float* thresholds;
    // At the quarter scale, unlike the levels and thresholds above, because the group's scaled
    // level is subtracted from it.
    const float* speech_levels;
};

// In more than a quarter of the bands.
bool is_talking(const DialogueView& dialogue) {
    uint32_t count = 0;
    for (uint32_t b = 0; b < dialogue.bands; ++b) {
        count += dialogue.levels[b] > std::max(kSoftestDialogue, dialogue.thresholds[b]);
    }
    // The division rounds down: with 17 bands the limit is 4, so five bands must carry speech.
    return count > dialogue.bands / 4;
}

void update_depths(const DuckingTuning& tuning, DuckedGroup& group, const float* levels, const DialogueView& dialogue,
                   float largest_weight) {
    const auto next_level = [&](F4 previous, F4 level, F4 dialogue_level, F4 threshold) {
        const F4 measured = fast_max(level * kDuckingScale, kLowestLevel);
        // Measures the group in a band while the dialogue pauses there and holds the average
        // otherwise, so that speech leaking into the group does not raise it.
        return select(dialogue_level < threshold, blend(tuning.level_memory, previous, measured), previous);
    };
    const auto next_depth = [&](F4 previous, F4 level, F4 speech_level, F4 margin) {
        // Zero once the speech stands above the group by the margin. With speech at -30 dB, the
        // group at -40 dB and a margin of 20 dB, 10 dB are missing and the depth heads for -10 dB.
        const F4 shortfall = fast_min(speech_level - level - margin, 0.0f);
        const F4 weight = fast_max(fast_min((level - kHarmlessLevel) * kFadeInSlope, largest_weight), 0.0f);
        return blend(tuning.depth_memory, previous, shortfall * weight);
    };
    map_bands(group.levels.data(), dialogue.bands, next_level, group.levels.data(), levels, dialogue.levels,
              dialogue.thresholds);
    // Must follow the update of the levels, which it reads.
    map_bands(group.depths.data(), dialogue.bands, next_depth, group.depths.data(), group.levels.data(),
              dialogue.speech_levels, tuning.margins->data());
}

// One step toward `depth`, or back toward 0 without dialogue. Returns the cut.
float advance_ramp(int32_t& ramp, float step, float depth, bool is_ducking) {
    const float cut = step * static_cast<float>(ramp);
    if (!is_ducking || cut - depth < -step) {
        // The counter stops at 0, but the returned cut can then be one step above it, which is why
        // the caller limits the cut to 0.
        ramp = std::min(ramp + 1, 0);
        return cut + step;
    }
    if (cut - depth > step) {
        ramp = std::max(ramp - 1, kDeepestRamp);
        return cut - step;
    }
    // Within one step of the target the ramp rests and the exact depth is returned, so the cut
    // does not flicker around it.
    return depth;
}

}  // namespace

void TAV_GMX_PVT_de_duck_state_init(tav_gmx_pvt_de_duck_state* duck, uint32_t base_rate, uint32_t bands) {
    *duck = {};
    duck->tuning = &for_base_rate(base_rate, kTuning32k, kTuning44k, kTuning48k);
    duck->amount = 1.0f;
    TAV_GMX_PVT_de_duck_state_clear(duck, bands);
}

void TAV_GMX_PVT_de_duck_state_clear(tav_gmx_pvt_de_duck_state* duck, uint32_t bands) {
    for (DuckedGroup& group : duck->groups) {
        group = {};
        // Zero would stand for a group at 0 dB and cause deep cuts until the slow average had come
        // down. Tuning and amount survive a clear.
        std::fill_n(group.levels.begin(), bands, kInitialDuckingLevel);
    }
    duck->speech_indicator = duck->dominance = 0.0f;
}

void TAV_GMX_PVT_de_duck_set_amount(tav_gmx_pvt_de_duck_state* duck, float amount) { duck->amount = amount; }

void TAV_GMX_PVT_de_duck_process(tav_gmx_pvt_de_duck_state* duck, uint32_t groups, uint32_t bands, const float* levels0,
                                 const float* levels1, const float* levels2, const float* thresholds,
                                 const float* dialogue_levels, float indicator0, float indicator1, float* gains1,
                                 float* gains2) {
    if (groups < 2) return;
    const DuckingTuning& tuning = *duck->tuning;
    duck->speech_indicator = blend(tuning.level_memory, duck->speech_indicator, indicator0);
    duck->dominance =
        kDominanceDrive * std::clamp(indicator0 - indicator1, 0.0f, 1.0f) + kDominanceMemory * duck->dominance;

    const DialogueView dialogue = {bands, levels0, thresholds, dialogue_levels};
    const bool is_ducking = is_talking(dialogue);
    const auto duck_group = [&](DuckedGroup& group, const float* levels, float largest_weight, float* gains) {
        update_depths(tuning, group, levels, dialogue, largest_weight);
        for (uint32_t b = 0; b < bands; ++b) {
            const float cut = advance_ramp(group.ramps[b], tuning.ramp_step, group.depths[b], is_ducking);
            // The amount acts after the ramps, which therefore keep moving at amount 0 and are
            // already in place when it rises. The division returns to the full log scale.
            gains[b] = duck->amount * std::min(cut, 0.0f) / kDuckingScale;
        }
    };

    // The side or the front pair may hold the same speech as the dialogue group, and is then spared.
    const float speech_weight = std::min(duck->speech_indicator + 1.0f, 1.0f);
    // An indicator of -0.5 halves the weight, and from 0 upward it is full. The dominance limits
    // just this group, as it compares the indicators of groups 0 and 1.
    duck_group(duck->groups[0], levels1, std::min(speech_weight, duck->dominance), gains1);
    if (groups > 2) duck_group(duck->groups[1], levels2, speech_weight, gains2);
}
