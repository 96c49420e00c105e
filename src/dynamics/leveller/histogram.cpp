/*
 * Keeps a weighted histogram of loudness over a ring of recent elements. Candidates compete within
 * a period, and the winner replaces the oldest element, whose stored shares are first taken out of
 * the bins. A lookup splits its value between two bins in the same way as an insertion, so the two
 * fit together.
 */
#include "dynamics/leveller/histogram.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "dynamics/leveller/agc.h"

namespace {

using Histogram = tav_gmx_pvt_loudness_histogram;

constexpr float kBinsPerUnit = 140.0f;
constexpr float kPeriod = 0.5f;
// Keeps the total weight of a full ring below 1.
constexpr float kElementWeight = 0.00833f;

void replace_oldest(Histogram& histogram, float value, float weight) {
    Histogram::Element& element = histogram.ring[histogram.ring_index];
    // Has to come before the element is overwritten. A slot not yet used holds zeros, so removing
    // it changes nothing.
    TAV_GMX_PVT_hist_update_value(&histogram, element.bin, -element.lower, -element.upper, -element.weight);

    // The upper share comes first here, but the lower one in TAV_GMX_PVT_hist_update_value.
    element.bin = TAV_GMX_PVT_hist_value_to_bin(value, &element.upper, &element.lower);
    element.weight = weight;
    element.lower *= weight;
    element.upper *= weight;
    TAV_GMX_PVT_hist_update_value(&histogram, element.bin, element.lower, element.upper, element.weight);

    histogram.ring_index = (histogram.ring_index + 1) % Histogram::kCapacity;
    histogram.count = std::min(histogram.count + 1, Histogram::kCapacity);
}

}  // namespace

int32_t TAV_GMX_PVT_hist_init(Histogram* histogram) {
    *histogram = {};
    return 1;
}

int32_t TAV_GMX_PVT_hist_reset(Histogram* histogram) { return TAV_GMX_PVT_hist_init(histogram); }

void TAV_GMX_PVT_hist_add_element(Histogram* histogram, const tav_gmx_pvt_agc_params* params, float value,
                                  float weight) {
    Histogram& h = *histogram;
    // At equal weight the louder candidate wins.
    if (h.period_new || weight > h.period_weight || (weight == h.period_weight && value > h.period_value)) {
        h.period_value = value;
        h.period_weight = weight;
    }
    h.period_time += params->hist_time_step;
    h.period_new = h.period_time >= kPeriod;
    if (!h.period_new) return;
    // The remainder is carried over, so periods keep their average length: steps of 0.053 end the
    // first at 0.53 and start the next at 0.03.
    h.period_time -= kPeriod;
    replace_oldest(h, h.period_value, h.period_weight * kElementWeight);
}

int32_t TAV_GMX_PVT_hist_value_to_bin(float value, float* upper_share, float* lower_share) {
    const float position = (value - Histogram::kLowest) * kBinsPerUnit;
    const bool is_above = position >= Histogram::kBinCount;
    // The negated comparison also sends a NaN to the lowest bin, before the cast to an integer.
    if (is_above || !(position >= 0.0f)) {
        *upper_share = is_above ? 1.0f : 0.0f;
        *lower_share = 1.0f - *upper_share;
        return is_above ? Histogram::kBinCount - 1 : 0;
    }
    const auto bin = static_cast<int32_t>(position);
    // Halfway between two bins the angle is pi/4 and both shares are 0.707, whose squares add up
    // to 1.
    const float angle = (position - static_cast<float>(bin)) * (tav::kPi / 2);
    *upper_share = std::sin(angle);
    *lower_share = std::cos(angle);
    return bin;
}

void TAV_GMX_PVT_hist_update_value(Histogram* histogram, int32_t bin, float lower, float upper, float weight) {
    histogram->bins[bin] += lower;
    // `bin` is at most kBinCount - 1, so this reaches at most the extra last bin.
    histogram->bins[bin + 1] += upper;
    histogram->total_weight += weight;
}

float TAV_GMX_PVT_hist_get_probability(const Histogram* histogram, float value) {
    if (histogram->total_weight == 0.0f) return 0.0f;
    float upper;
    float lower;
    const int32_t bin = TAV_GMX_PVT_hist_value_to_bin(value, &upper, &lower);
    // If all elements have exactly this value, the squared shares add up to 1 and so does the
    // result.
    return (lower * histogram->bins[bin] + upper * histogram->bins[bin + 1]) / histogram->total_weight;
}

uint32_t TAV_GMX_PVT_hist_get_num_vals_in_hist(const Histogram* histogram) { return histogram->count; }
