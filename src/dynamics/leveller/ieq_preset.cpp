/*
 * Turns band gains, or an existing preset, into the targets of a preset placed in the caller's
 * memory. Gains become linear loudness, the loudness becomes floored shares, and the shares are
 * scaled by their own total, so the total has to be known before a target is final. The total
 * itself is stored unscaled, and a copy carries it along with the targets.
 */
#include "dynamics/leveller/ieq_preset.h"

#include <algorithm>

#include "base/arena.h"
#include "dynamics/leveller/band_math.h"

using namespace tav;

constexpr BandArray TAV_GMX_PVT_A_IEQ_BAND_WEIGHTS = {0.13163732f, 0.27252972f, 0.33733699f, 0.37701809f, 0.41027668f,
                                                      0.43180028f, 0.4313488f,  0.44676691f, 0.45458096f, 0.48240694f,
                                                      0.53064787f, 0.57069194f, 0.55408204f, 0.5171122f,  0.46077061f,
                                                      0.40913504f, 0.35515031f, 0.29834336f, 0.23382807f, 0.12195902f};

int32_t TAV_GMX_PVT_ieq_calc_loudness(float* shares, float* total, const float* loudness, uint32_t bands) {
    const BandArray& weights = TAV_GMX_PVT_A_IEQ_BAND_WEIGHTS;
    float weighted_squares = 0.0f;
    float cubes = 0.0f;
    for (uint32_t b = 0; b < bands; ++b) {
        const float square = loudness[b] * loudness[b];
        weighted_squares += weights[b] * square;
        cubes += square * loudness[b];
    }
    // A mean loudness that favours the strong bands, since cubes outweigh squares. A silent
    // spectrum has no squares to divide by and gets a floor of 0.
    const float strong = weighted_squares > 0.0f && cubes > 0.0f ? cubes / weighted_squares : 0.0f;
    const auto share = [=](F4 own, F4 weight) { return fast_max(weight * strong * 0.125f, own * 0.25f); };
    map_bands(shares, bands, share, loudness, weights.data());
    float sum = 0.0f;
    for (uint32_t b = 0; b < bands; ++b) sum += shares[b];
    *total = sum / 16;
    return 0;
}

uint32_t TAV_GMX_PVT_volume_and_ieq_preset_query_memory(uint32_t /*bands*/) {
    return bytes_for<tav_gmx_pvt_ieq_preset>();
}

tav_gmx_pvt_ieq_preset* TAV_GMX_PVT_volume_and_ieq_preset_init_generate(const tav_gmx_pvt_log_gain* gains,
                                                                        uint32_t bands, void* memory) {
    constexpr float kDoublingsPerLogUnit = 13.0f;
    constexpr float kLoudnessAtUnityGain = 0.125f;
    auto* preset = make_in<tav_gmx_pvt_ieq_preset>(memory);
    BandArray loudness;
    const auto linear = [](F4 gain) { return fast_exp2(gain * kDoublingsPerLogUnit) * kLoudnessAtUnityGain; };
    map_bands(loudness.data(), bands, linear, gains);
    TAV_GMX_PVT_ieq_calc_loudness(preset->targets.data(), &preset->total, loudness.data(), bands);
    // With gains of 0 in 20 bands, each loudness is 0.125 and each share 0.03125, the total is
    // 0.625 / 16 = 0.0390625, the scale 25.6 and each target 0.8, which makes 16 together. A total
    // of 0 scales by 0 instead of dividing by it.
    const float scale = preset->total > 0.0f ? 1.0f / preset->total : 0.0f;
    for (float& target : preset->targets) target *= scale;
    return preset;
}

tav_gmx_pvt_ieq_preset* TAV_GMX_PVT_volume_and_ieq_preset_init_copy(const tav_gmx_pvt_ieq_preset* source,
                                                                    uint32_t bands, void* memory) {
    auto* preset = make_in<tav_gmx_pvt_ieq_preset>(memory);
    std::copy_n(source->targets.begin(), bands, preset->targets.begin());
    preset->total = source->total;
    return preset;
}
