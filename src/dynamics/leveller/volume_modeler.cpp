/*
 * Maps a volume to a change of loudness by linear interpolation in a table of 6 dB steps, with
 * fixed results beyond both ends.
 */
#include "dynamics/leveller/volume_modeler.h"

#include <algorithm>

#include "dynamics/leveller/band_math.h"
#include "signal/gain.h"

using namespace tav;

constexpr std::array<float, 23> TAV_GMX_PVT_A_MODELER_VLM_LEVELS = {
    -0.9967387f, -0.8627721f, -0.7390041f, -0.6256358f, -0.5225923f, -0.4294817f,  -0.3476484f,  -0.2815039f,
    -0.2337943f, -0.1967109f, -0.1659641f, -0.1385838f, -0.1134218f, -0.08946357f, -0.06637167f, -0.04389062f,
    -0.0218151f, 0.0f,        0.02164912f, 0.04320055f, 0.06469018f, 0.08612995f,  0.1075211f};

float TAV_GMX_PVT_modeler_vlm_process(float volume) {
    constexpr int kLowestDb = -102;
    constexpr int kStepDb = 6;
    constexpr float kStepsPerLogUnit = 21.666666f;
    const auto& levels = TAV_GMX_PVT_A_MODELER_VLM_LEVELS;
    constexpr int kLastSegment = TAV_GMX_PVT_A_MODELER_VLM_LEVELS.size() - 2;
    const auto volume_at = [](int step) { return log_gain_from_db(kLowestDb + kStepDb * step); };

    // The outer segments reach one step beyond the table.
    if (volume <= volume_at(-1)) return -1.0f;
    if (volume >= volume_at(kLastSegment + 2)) return 1.0f;
    int segment = kLastSegment;
    while (segment > 0 && volume < volume_at(segment)) --segment;
    // At -3 dB the search stops at segment 16, which starts at -6 dB, and half of the step up to 0
    // dB gives -0.0109.
    const float rise = (volume - volume_at(segment)) * kStepsPerLogUnit * (levels[segment + 1] - levels[segment]);
    // Just above -108 dB the first slope, continued below the table, would reach about -1.13, so
    // the clamp is needed.
    return std::clamp(levels[segment] + rise, -kAlmostOne, kAlmostOne);
}
