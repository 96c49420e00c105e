// The classifier's models. Each is a weighted sum of soft decision stumps, ramps that look at one value of the clip
// each, with a logistic on top. There is a record for every model and rate; tables/ holds the trained values.
#pragma once

#include <array>
#include <cstdint>

// Adds weight / 64 times a ramp from -1 to 1, which is 0 at the threshold and ends 2^(shift - 17) / |slope| from it.
struct tav_gmx_pvt_adaboost_stump {
    uint16_t feature;
    uint16_t shift;  // 0..11
    float slope;
    float weight;
    float threshold;
};

struct tav_gmx_pvt_adaboost_model {
    uint32_t stump_count;
    float scale;  // negative, so a positive sum speaks for the class
    float bias;
    tav_gmx_pvt_adaboost_stump stumps[500];
};
static_assert(sizeof(tav_gmx_pvt_adaboost_model) == 8012);

namespace tav::mi {

enum Model : uint32_t {
    kSpeechModel,
    kMusicModel,
    kClass2Model,       // sound effects
    kClass3Model,       // background noise
    kSecondStageModel,  // voice chat
    kBinauralModel,
    kRefinementModel,  // vocals that sound like speech, over a beat
    kModels,
};

// The probability that speaks neither for nor against a class.
inline constexpr float kUndecided = 0.5f;

struct Verdict {
    float probability;
    float stump_sum;
};

Verdict evaluate(const tav_gmx_pvt_adaboost_model& model, const float* features);

// 1 / (1 + e^(16 x)) for x in -1..1, levelling off at about 1e-6 from 0 and 1.
float falling_logistic(float x);

}  // namespace tav::mi

extern "C" {
// Per model, its records for 48, 44.1 and 32 kHz.
extern const std::array<const tav_gmx_pvt_adaboost_model*, tav::mi::kModels> TAV_GMX_PVT_p_adaboost_hcqmf_model_tab;
}
