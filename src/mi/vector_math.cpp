/*
 * Provides the small array routines of the analysis: sums, peaks, sorting, moments,
 * autocorrelation and scaling. They work on the caller's arrays and keep no state between calls.
 * Several read the first element before looking at the length and so need at least one value; the
 * comments below say where an empty input is handled.
 */
#include "mi/vector_math.h"

#include <algorithm>

#include "base/const_math.h"
#include "dsp/primitives/vector.h"

using namespace tav;
using namespace tav::mi;

// Entry i holds 1 / (i + 1), so the reciprocal of n sits at n - 1.
constinit const std::array<float, 256> TAV_GMX_PVT_div_table =
    const_math::tabulate<float, 256>([](size_t i) { return 1.0 / static_cast<double>(i + 1); });

namespace {

// The sum is taken in 64 bits, so a large index plus its reach cannot overflow and pass the test.
bool has_neighbours(int32_t n, int32_t i, int32_t reach) { return reach <= i && int64_t{i} + reach < n; }

// Adds x[k] x[k + lag] for every k from `first` on.
float add_products(float total, Values x, uint32_t lag, uint32_t first) {
    for (uint32_t k = first; k + lag < x.size(); ++k) total += x[k] * x[k + lag];
    return total;
}

// Several lags run side by side, which keeps each sum in order and still fills the pipeline.
constexpr uint32_t kGroupsAtOnce = 3;
constexpr uint32_t kLagsAtOnce = kGroupsAtOnce * kLanes;

void correlate_lags(Values x, uint32_t first_lag, float* sums) {
    // Counts the terms that the longest lag of the group still has, so no load runs past the end.
    // The group must fit, first_lag + kLagsAtOnce <= x.size(), or the subtraction wraps; the
    // caller's loop sees to that. The shorter lags get their remaining terms from the scalar loop
    // at the end.
    const uint32_t shared_terms = x.size() - (first_lag + kLagsAtOnce - 1);
    F4 low = 0.0f;
    F4 middle = 0.0f;
    F4 high = 0.0f;
    for (uint32_t k = 0; k < shared_terms; ++k) {
        const float* later = &x[k + first_lag];
        low += F4::load(later) * x[k];
        middle += F4::load(later + kLanes) * x[k];
        high += F4::load(later + 2 * kLanes) * x[k];
    }
    low.store(sums);
    middle.store(sums + kLanes);
    high.store(sums + 2 * kLanes);
    for (uint32_t i = 0; i < kLagsAtOnce; ++i) sums[i] = add_products(sums[i], x, first_lag + i, shared_terms);
}

class HalfMean {
public:
    void add_if(bool is_member, float value) {
        total_ += is_member ? value : 0.0f;
        count_ += is_member;
    }
    // With no members the answer is 0, and the reciprocal of 0 is never asked for.
    float value() const { return count_ == 0 ? 0.0f : 0.5f * total_ * reciprocal(count_); }

private:
    float total_ = 0.0f;
    uint32_t count_ = 0;
};

}  // namespace

void tav::mi::scale(std::span<float> values, float gain) {
    vmr_vec_LmpyLSU_inplace_flex(values.data(), gain, values.size());
}

int32_t tav::mi::headroom(Values values) {
    return static_cast<int32_t>(vmr_vec_UnormLU_flex(values.data(), values.size()));
}

float tav::mi::peak_contrast(Values values, float flat_range, float floor) {
    float lowest = values[0];
    float highest = values[0];
    for (const float value : values) {
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // The negated comparison also returns 0 when a limit is NaN.
    if (!(lowest + flat_range < highest)) return 0.0f;

    // With values from 1 to 11, peaks start at 9 and valleys end at 3; what lies between counts
    // for neither.
    const float peak_threshold = 0.2f * lowest + 0.8f * highest;
    const float valley_threshold = 0.8f * lowest + 0.2f * highest;
    HalfMean peaks;
    HalfMean valleys;
    for (const float value : values) {
        const bool is_high = value >= peak_threshold;
        peaks.add_if(is_high, value);
        valleys.add_if(!is_high & (value <= valley_threshold), value);
    }
    // Valleys are divided by peaks, so the logarithm is negative for a strong contrast and the
    // factor -2 makes the result positive. The floor keeps near-silent valleys from blowing it up.
    return -2.0f * TAV_GMX_PVT_mi_vec_log((valleys.value() + floor) / (peaks.value() + floor), 0);
}

float TAV_GMX_PVT_mi_vec_sum(const float* x, int32_t n, int32_t q) {
    const float gain = power_of_two(-q);
    // Each term is scaled before it is added, which keeps the running total small for a positive
    // q. Needs n of at least 1.
    float total = x[0] * gain;
    for (int32_t i = 1; i < n; ++i) total += x[i] * gain;
    return total;
}

float TAV_GMX_PVT_mi_vec_dot_production(const float* x, const float* y, int32_t n, int32_t q) {
    const float gain = power_of_two(-q);
    float total = x[0] * y[0] * gain;
    for (int32_t i = 1; i < n; ++i) total += x[i] * y[i] * gain;
    return total;
}

// The first of several equal maxima wins, and an empty array gives 0.
uint32_t TAV_GMX_PVT_mi_vec_max_index(const float* x, int32_t n) { return n < 2 ? 0 : std::max_element(x, x + n) - x; }

float TAV_GMX_PVT_mi_vec_fabs_max(const float* x, uint32_t n) { return vmr_vec_Labs_maxLU_flex(x, n); }

int32_t TAV_GMX_PVT_mi_vec_check_peak(const float* x, int32_t n, int32_t i, int32_t w) {
    // The range test has to come first, as it keeps the peak test from reading outside the array.
    return has_neighbours(n, i, w) && is_peak(x + i, w);
}

int32_t TAV_GMX_PVT_mi_vec_check_valley(const float* x, int32_t n, int32_t i, int32_t w) {
    return has_neighbours(n, i, w) && is_valley(x + i, w);
}

// Unlike std::sort this stays within the array when a value is NaN.
void TAV_GMX_PVT_mi_vec_bubble_sort(const float* x, float* y, uint32_t n) {
    // Inserts each value into the sorted part of y. Since x[sorted] is read before y is written up
    // to that place, x and y may be the same array. Equal values keep their order.
    for (uint32_t sorted = 0; sorted < n; ++sorted) {
        const float value = x[sorted];
        uint32_t place = sorted;
        for (; place > 0 && value < y[place - 1]; --place) y[place] = y[place - 1];
        y[place] = value;
    }
}

float TAV_GMX_PVT_mi_vec_mean(const float* x, uint32_t n) { return mean({x, n}); }

void TAV_GMX_PVT_mi_vec_mean_std(const float* x, uint32_t n, float* mean, float* deviation) {
    TAV_GMX_PVT_mi_vec_weighted_mean_std(x, n, nullptr, 1.0f, mean, deviation);
}

void TAV_GMX_PVT_mi_vec_weighted_mean_std(const float* x, uint32_t n, const float* weights, float normaliser,
                                          float* mean, float* deviation) {
    const Moments<float> result = moments({x, n}, {weights, normaliser});
    *mean = result.mean;
    *deviation = result.deviation;
}

void TAV_GMX_PVT_mi_vec_auto_correlation(const float* x, uint32_t n, uint32_t m, float* out) {
    const uint32_t lags = std::min(m, n);
    uint32_t lag = 0;
    for (; lag + kLagsAtOnce <= lags; lag += kLagsAtOnce) correlate_lags({x, n}, lag, out + lag);
    // Takes the lags that fill no whole group. From n on no products exist, so those entries
    // become 0.
    for (; lag < m; ++lag) out[lag] = add_products(0.0f, {x, n}, lag, 0);
    if (lags == 0) return;

    // Has to be computed before the loop overwrites out[0]. Each lag is averaged over its own n -
    // lag terms and divided by 16 times the mean power, so out[0] ends at 1/16 for a signal that
    // is not silent, and silence gives zeros.
    const float divisor = 16.0f * (out[0] * reciprocal(n));
    for (lag = 0; lag < lags; ++lag) out[lag] = divisor == 0.0f ? 0.0f : out[lag] * reciprocal(n - lag) / divisor;
}

int32_t TAV_GMX_PVT_mi_vec_norm(const float* x, float* out, uint32_t n, int32_t max_shift) {
    // For silence out is not written, so the caller cannot count on its contents.
    if (TAV_GMX_PVT_mi_vec_fabs_max(x, n) == 0.0f) return 0;
    const int32_t shift = std::min(headroom({x, n}), max_shift);
    for (uint32_t i = 0; i < n; ++i) out[i] = x[i] * power_of_two(shift);
    // The caller needs the shift to undo the scaling: a headroom of 5 with a max_shift of 3
    // multiplies by 8 and returns 3.
    return shift;
}
