#include "dynamics/dialogue/hiss.h"

#include <algorithm>
#include <numeric>
#include <span>

#include "base/const_math.h"

using namespace tav;

namespace {

using Floors = std::span<const tav_gmx_pvt_log_gain>;

constexpr tav_gmx_pvt_log_gain kInitialLevel = log_gain_from_db(-90);
constexpr float kMemory = 0.98999023f;
constexpr float kDrive = 0.010009766f;

// The least-squares slope of ten values, and the means of ten and of seven, with weights of 15 bits.
constexpr auto kSlopeWeights =
    const_math::tabulate<float, 10>([](size_t k) { return const_math::round((k - 4.5) / 82.5 * 0x1p15) * 0x1p-15; });
constexpr float kTenth = 0.1000061f;
constexpr float kSeventh = 0.14285278f;

// The bands from `first` up, moved down by one: the top band is often empty and says nothing about hiss.
Floors upper_bands(const tav_gmx_pvt_log_gain* floors, uint32_t bands, uint32_t first) {
    return first == 0 ? Floors() : Floors(floors + first - 1, bands - first);
}

float sum(Floors floors) { return std::accumulate(floors.begin(), floors.end(), 0.0f); }

float slope_of(Floors floors) {
    const float mean = kTenth * sum(floors);
    float slope = 0.0f;
    for (size_t k = 0; k < floors.size(); ++k) slope += (floors[k] - mean) * kSlopeWeights[k];
    return slope;
}

// 0 up to `low`, 1 from `high` on.
float ramp(float x, float low, float high) { return std::clamp((x - low) / (high - low), 0.0f, 1.0f); }

}  // namespace

void TAV_GMX_PVT_de_hiss_init(tav_gmx_pvt_de_hiss_state* hiss) { *hiss = {0.0f, kInitialLevel}; }

float TAV_GMX_PVT_de_hiss_process(tav_gmx_pvt_de_hiss_state* hiss, uint32_t bands, const tav_gmx_pvt_log_gain* floors) {
    constexpr tav_gmx_pvt_log_gain kClearSlope = log_gain_from_db(2.5);
    constexpr tav_gmx_pvt_log_gain kSoftFloor = -0.65376925f;  // -85 dB
    constexpr tav_gmx_pvt_log_gain kLoudFloor = -0.5383846f;   // -70 dB
    hiss->slope = kMemory * hiss->slope + kDrive * slope_of(upper_bands(floors, bands, bands / 2));
    hiss->level = kMemory * hiss->level + kDrive * kSeventh * sum(upper_bands(floors, bands, 2 * bands / 3));
    return std::min(ramp(hiss->slope, -kClearSlope, kClearSlope), ramp(hiss->level, kSoftFloor, kLoudFloor));
}
