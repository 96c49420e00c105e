#include "mi/classifier/model.h"

#include <algorithm>
#include <span>

#include "mi/vector_math.h"

namespace tav::mi {

namespace {

constexpr int32_t kRampShift = 17;
// A whole ramp adds weight / 64, whatever its shift.
constexpr int32_t kWeightShift = 6;

// One bias, that of the refinement model at 48 kHz, counts double. The records are trained with this rule.
constexpr float kDoubledBias = 0.54312f;
constexpr float kBiasGain = 0x1p-10f;

float contribution(const tav_gmx_pvt_adaboost_stump& stump, const float* features) {
    const float limit = power_of_two(stump.shift - kRampShift);
    const float ramp = stump.slope * (features[stump.feature] - stump.threshold);
    // In this order a NaN becomes the lower limit, so no input can poison the steering.
    const float limited = std::min(limit, std::max(-limit, ramp));
    return stump.weight * limited * power_of_two(kRampShift - kWeightShift - stump.shift);
}

}  // namespace

Verdict evaluate(const tav_gmx_pvt_adaboost_model& model, const float* features) {
    float stump_sum = 0.0f;
    for (const auto& stump : std::span(model.stumps, model.stump_count)) stump_sum += contribution(stump, features);
    const float bias_gain = model.bias == kDoubledBias ? 2.0f * kBiasGain : kBiasGain;
    const float score = 2.0f * model.scale * stump_sum + model.bias * bias_gain;
    return {falling_logistic(std::clamp(8.0f * score, -1.0f, 1.0f)), stump_sum};
}

float falling_logistic(float x) {
    constexpr int32_t kTimes16 = 5;
    tav_gmx_pvt_mi_split_float odds;
    TAV_GMX_PVT_mi_vec_exp(&odds, x, kTimes16);
    return 1.0f / (odds.mantissa * power_of_two(odds.exponent) + 1.0f);
}

}  // namespace tav::mi
