/*
 * Turns band excitations into band gains in three steps: a soft knee with a shared offset,
 * smoothing over time and smoothing across bands. Excitations are halved on entry and the gains
 * doubled in the last step, so everything between works at half scale. The offset and the smoothed
 * gains carry over to the next block.
 */
#include "dynamics/regulator/gains.h"

#include <algorithm>

namespace tav {
namespace {

// Above every gain of the knee, so that the first block, in which all bands rise, takes its gains at once.
constexpr float kInitialGain = 0.5f * log_gain_from_db(1);

// The parabola leaves 0 at `lower` and meets the limiting line as far above `upper` as `lower` lies below it.
float soft_knee(float level, float lower, float upper) {
    if (level <= lower) return 0.0f;
    // Where the two pieces meet, both have the value lower - upper and the slope -1; for knees at
    // -0.4 and -0.2 that is at level 0. With equal knees this line takes every level above
    // `lower`, so the division below never sees zero.
    if (level + lower - 2.0f * upper >= 0.0f) return upper - level;
    return (level - lower) * (level - lower) / (4.0f * (lower - upper));
}

}  // namespace
}  // namespace tav

using namespace tav;

void TAV_GMX_PVT_arle_compressor_init(tav_gmx_pvt_arle_compressor* record, const BroadbandCoefs* coefs,
                                      uint32_t band_count) {
    *record = {coefs, band_count, 0.0f};
}

void TAV_GMX_PVT_arle_compressor_gains_update(tav_gmx_pvt_arle_compressor* record, const float* fast_excitations,
                                              const Knees* knees, const int32_t* isolated,
                                              const RegulatorControl* control, float* gains) {
    const float offset = record->offset;
    float coupled_sum = 0.0f;
    uint32_t coupled_bands = 0;
    for (uint32_t band = 0; band < record->band_count; ++band) {
        // The shared offset is part of the level, so the knee acts on what the offset has left
        // over.
        const float level = 0.5f * fast_excitations[band] + offset + 0.5f * control->excitation_offset;
        const float gain = soft_knee(level, knees->lower[band], knees->upper[band]);
        gains[band] = gain + offset;
        // An isolated band takes the offset but has no say in it.
        if (isolated[band]) continue;
        coupled_sum += gain;
        ++coupled_bands;
    }
    if (coupled_bands == 0) {
        record->offset = 0.0f;
        return;
    }
    const float mean = coupled_sum / static_cast<float>(coupled_bands) * control->timbre_preservation;
    // Takes effect in the next block, since this one has used the old offset for all bands.
    record->offset = (mean >= offset ? record->coefs->rising : record->coefs->falling).step(offset, mean);
}

void TAV_GMX_PVT_arle_gain_smooth_init(tav_gmx_pvt_arle_gain_smooth* record, const OnePole* coefs,
                                       uint32_t band_count) {
    *record = {coefs, band_count, {}};
    record->gains.fill(kInitialGain);
}

const float* TAV_GMX_PVT_arle_smooth_gains_across_time(tav_gmx_pvt_arle_gain_smooth* record, const int32_t* rising,
                                                       const float* new_gains) {
    for (uint32_t band = 0; band < record->band_count; ++band) {
        float& gain = record->gains[band];
        // A gain that falls while its band rises, or rises while its band does not, is taken at
        // once; other changes are eased. Going from -0.1 to -0.2 is immediate for a rising band
        // and a one-pole step otherwise.
        const bool follows_excitation = (new_gains[band] < gain) == (rising[band] != 0);
        gain = follows_excitation ? new_gains[band] : record->coefs->step(gain, new_gains[band]);
    }
    // Points into the record, so the next call overwrites these gains.
    return record->gains.data();
}

void TAV_GMX_PVT_arle_smooth_gains_across_frequency(uint32_t band_count, const int32_t* isolated, const float* smoothed,
                                                    tav_gmx_pvt_log_gain* out) {
    constexpr float kNeighbourWeight = 0.333f;
    // Together with 0.333 per neighbour used, each of these makes the weights add up to 1, also at
    // the edges and beside isolated bands.
    constexpr std::array<float, 3> kOwnWeightByNeighbours = {1.0f, 0.667f, 0.334f};
    for (uint32_t band = 0; band < band_count; ++band) {
        const bool uses_left = !isolated[band] && band > 0 && !isolated[band - 1];
        const bool uses_right = !isolated[band] && band + 1 < band_count && !isolated[band + 1];
        const float left = uses_left ? kNeighbourWeight * smoothed[band - 1] : 0.0f;
        const float right = uses_right ? kNeighbourWeight * smoothed[band + 1] : 0.0f;
        const float spread = left + kOwnWeightByNeighbours[uses_left + uses_right] * smoothed[band] + right;
        // Neighbours can only lower a band: -0.1 between -0.3 and -0.1 spreads to -0.1666 and
        // comes out as -0.3332, while -0.3 between two of -0.1 keeps its own gain. `out` must not
        // be the `smoothed` array, which the next band still reads.
        out[band] = 2.0f * std::min(smoothed[band], spread);
    }
}
