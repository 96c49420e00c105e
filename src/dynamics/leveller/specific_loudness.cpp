#include "dynamics/leveller/specific_loudness.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/const_math.h"
#include "dynamics/leveller/loudness_curves.h"

using namespace tav;

constexpr BandArray TAV_GMX_PVT_A_LDN_PF_AVG_EX_DB = {-0.3709235f, -0.4874831f, -0.5512996f, -0.5679119f, -0.5684131f,
                                                      -0.5688347f, -0.564868f,  -0.564741f,  -0.5637972f, -0.5657982f,
                                                      -0.5712632f, -0.5719531f, -0.5626599f, -0.5458902f, -0.5227064f,
                                                      -0.4975762f, -0.471817f,  -0.4413098f, -0.3995779f, -0.3281956f};

namespace {

constexpr uint32_t class_of(uint32_t band) { return std::min(band, kLoudnessClasses - 1); }

// By band. Where each curve starts, in entries below an excitation of 0 and as an excitation.
constexpr BandArray kEntriesBelowZero = {5, 6, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
constexpr float kEntriesPerUnit = 20.0f;
constexpr BandArray kHearingThresholds =
    const_math::tabulate<float, kMaxBands>([](size_t band) { return -kEntriesBelowZero[band] / kEntriesPerUnit; });

// How far below the mean of the flattened spectrum a band counts as a hole: 13 dB.
constexpr float kHoleDepth = 0.09999999f;

// The last segment that starts at or below `loudness`, by a bisection without branches.
int32_t find_segment(const float* curve, int32_t last_segment, float loudness) {
    int32_t segment = 0;
    for (int32_t step = 16; step > 0; step /= 2) {
        const int32_t candidate = std::min(segment + step, last_segment);
        segment = curve[candidate] <= loudness ? candidate : segment;
    }
    return segment;
}

float excitation_of(uint32_t loudness_class, float loudness) {
    if (loudness <= -1.0f) return kLogSilence;
    const float* curve = TAV_GMX_PVT_AP_LDN_SL_TABLE_PTRS[loudness_class];
    const int32_t segment = find_segment(curve, TAV_GMX_PVT_A_LDN_NUM_SL_TABLE_VALS[loudness_class] - 2, loudness);
    const float start = kHearingThresholds[loudness_class] + kExcitationPerEntry * static_cast<float>(segment);
    const float rise = (loudness - curve[segment]) * TAV_GMX_PVT_AP_LDN_SL_INV_DIFFS[loudness_class][segment];
    return std::clamp(start + rise, -kAlmostOne, kAlmostOne);
}

// The mean favours the bands that stand far above the weakest.
float hole_floor(const BandArray& flattened, uint32_t bands) {
    float weakest = 1.0f;
    for (uint32_t b = 0; b < bands; ++b) weakest = std::min(weakest, flattened[b]);
    float weights = 0.0f;
    float weighted = 0.0f;
    for (uint32_t b = 0; b < bands; ++b) {
        const float weight = (flattened[b] - weakest) * (flattened[b] - weakest);
        weights += weight;
        weighted += weight * flattened[b];
    }
    return weights == 0.0f ? kLogSilence : std::max(kLogSilence, weighted / weights - kHoleDepth);
}

}  // namespace

void TAV_GMX_PVT_ldn_set_min_ex_c(uint32_t bands, float* excitation) {
    map_bands(excitation, bands, fast_max, excitation, kHearingThresholds.data());
}

float TAV_GMX_PVT_ldn_calc_specific_loudness(uint32_t loudness_class, float excitation) {
    const float position = std::min(excitation, 1.0f) * kEntriesPerUnit + kEntriesBelowZero[loudness_class];
    if (!(position > 0.0f)) return kInaudible;
    const auto entry = static_cast<int32_t>(position);
    const float* curve = TAV_GMX_PVT_AP_LDN_SL_TABLE_PTRS[loudness_class];
    return curve[entry] + (position - static_cast<float>(entry)) * (curve[entry + 1] - curve[entry]);
}

void TAV_GMX_PVT_ldn_specific_loudness_transform(uint32_t bands, const float* excitation, float* specific) {
    for (uint32_t b = 0; b < bands; ++b) {
        specific[b] = TAV_GMX_PVT_ldn_calc_specific_loudness(class_of(b), excitation[b]);
    }
}

void TAV_GMX_PVT_ldn_excitation_transform(uint32_t bands, const float* specific, float* excitation) {
    for (uint32_t b = 0; b < bands; ++b) excitation[b] = excitation_of(class_of(b), specific[b]);
}

float TAV_GMX_PVT_ldn_wb_loudness_transform(uint32_t bands, const float* excitation, const float* specific) {
    const BandArray& flattening = TAV_GMX_PVT_A_LDN_PF_AVG_EX_DB;
    BandArray flattened;
    map_bands(flattened.data(), bands, std::plus<F4>(), excitation, flattening.data());
    const float floor = hole_floor(flattened, bands);
    float sum = -1.0f;
    for (uint32_t b = 0; b < bands; ++b) {
        const float filled = std::max(flattened[b], floor);
        const float loudness = filled > kLogSilence
                                   ? TAV_GMX_PVT_ldn_calc_specific_loudness(class_of(b), filled - flattening[b])
                                   : specific[b];
        sum = TAV_GMX_PVT_ldn_norm_log_sone_add(sum, loudness);
    }
    return std::clamp(sum + kLoudnessDoubling, -kAlmostOne, kAlmostOne);
}

float TAV_GMX_PVT_ldn_norm_log_sone_add(float a, float b) {
    // A hundredth of the louder one adds nothing.
    constexpr float kReach = 0.2854f;
    const float distance = std::fabs(a - b);
    const float louder = std::max(a, b);
    if (distance >= kReach) return louder;
    const float square = distance * distance;
    return std::clamp(louder + 0.043f - 0.4921f * distance + 2.0396f * square - 2.9532f * square * distance, -1.0f,
                      1.0f);
}
