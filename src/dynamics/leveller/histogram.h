// How often the programme had each loudness in its eventful moments of the last seconds. The AGC asks it whether the
// loudness that it has settled on is typical.
#pragma once

#include <array>
#include <cstdint>

#include "dynamics/leveller/sone_buffer.h"

struct tav_gmx_pvt_agc_params;

struct tav_gmx_pvt_loudness_histogram {
    static constexpr int32_t kBinCount = 50;
    static constexpr uint32_t kCapacity = 80;
    static constexpr tav_gmx_pvt_norm_log_sone kLowest = 0.5688925f;

    // What an element added to the bins, so that it can be taken out again.
    struct Element {
        int32_t bin = 0;
        float lower = 0.0f;
        float upper = 0.0f;  // its share in the bin above
        float weight = 0.0f;
    };

    std::array<float, kBinCount + 1> bins{};
    float total_weight = 0.0f;
    uint32_t count = 0;
    std::array<Element, kCapacity> ring{};
    uint32_t ring_index = 0;

    // Of every period of about ten candidates only the weightiest becomes an element.
    float period_time = 0.0f;
    bool period_new = true;
    tav_gmx_pvt_norm_log_sone period_value = kLowest;
    float period_weight = 0.0f;
};

extern "C" {

// Both empty the histogram and return 1.
int32_t TAV_GMX_PVT_hist_init(tav_gmx_pvt_loudness_histogram* histogram);
int32_t TAV_GMX_PVT_hist_reset(tav_gmx_pvt_loudness_histogram* histogram);

// Offers a candidate.
void TAV_GMX_PVT_hist_add_element(tav_gmx_pvt_loudness_histogram* histogram, const tav_gmx_pvt_agc_params* params,
                                  float value, float weight);

// Returns the lower of the two bins that share `value`. The shares have unit power.
int32_t TAV_GMX_PVT_hist_value_to_bin(float value, float* upper_share, float* lower_share);
void TAV_GMX_PVT_hist_update_value(tav_gmx_pvt_loudness_histogram* histogram, int32_t bin, float lower, float upper,
                                   float weight);

float TAV_GMX_PVT_hist_get_probability(const tav_gmx_pvt_loudness_histogram* histogram, float value);
uint32_t TAV_GMX_PVT_hist_get_num_vals_in_hist(const tav_gmx_pvt_loudness_histogram* histogram);
}
