// The arithmetic that the features and the classifier share. Sums run in float from the first value up. The
// approximations are part of what the models were trained on, so none may be swapped for an exact function.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "base/float_bits.h"
#include "base/simd.h"

// mantissa 2^exponent
struct tav_gmx_pvt_mi_split_float {
    int32_t exponent;
    float mantissa;
};

extern "C" {
// 1/1 .. 1/256
extern const std::array<float, 256> TAV_GMX_PVT_div_table;

// Both scaled by 2^-q, and both take the first term even for n < 1.
float TAV_GMX_PVT_mi_vec_sum(const float* x, int32_t n, int32_t q);
float TAV_GMX_PVT_mi_vec_dot_production(const float* x, const float* y, int32_t n, int32_t q);

uint32_t TAV_GMX_PVT_mi_vec_max_index(const float* x, int32_t n);
float TAV_GMX_PVT_mi_vec_fabs_max(const float* x, uint32_t n);
// 0 where the w neighbours on either side do not all exist.
int32_t TAV_GMX_PVT_mi_vec_check_peak(const float* x, int32_t n, int32_t i, int32_t w);
int32_t TAV_GMX_PVT_mi_vec_check_valley(const float* x, int32_t n, int32_t i, int32_t w);
// y, which may be x, receives the values in ascending order.
void TAV_GMX_PVT_mi_vec_bubble_sort(const float* x, float* y, uint32_t n);

float TAV_GMX_PVT_mi_vec_mean(const float* x, uint32_t n);
void TAV_GMX_PVT_mi_vec_mean_std(const float* x, uint32_t n, float* mean, float* deviation);
void TAV_GMX_PVT_mi_vec_weighted_mean_std(const float* x, uint32_t n, const float* weights, float normaliser,
                                          float* mean, float* deviation);
// Unbiased, for m lags, scaled to 1/16 at lag 0.
void TAV_GMX_PVT_mi_vec_auto_correlation(const float* x, uint32_t n, uint32_t m, float* out);
// Doubles x until it peaks in 0.5..1, at most max_shift times, and returns how often. Leaves `out` alone for zeros.
int32_t TAV_GMX_PVT_mi_vec_norm(const float* x, float* out, uint32_t n, int32_t max_shift);

// The logarithms of x 2^q, divided by 64, for x up to 1. Below 2^-60, x counts as 2^-60.
float TAV_GMX_PVT_mi_vec_log2(float x, int32_t q);
float TAV_GMX_PVT_mi_vec_log(float x, int32_t q);
float TAV_GMX_PVT_mi_vec_log10(float x, int32_t q);
// e^(x 2^(q - 1)), with the exponent held near +-21.
void TAV_GMX_PVT_mi_vec_exp(tav_gmx_pvt_mi_split_float* out, float x, int32_t q);
// The angle of (x, y) in turns, -0.5..0.5.
float TAV_GMX_PVT_mi_vec_atan(float x, float y);
float TAV_GMX_PVT_mi_vec_pow(float x, int32_t n);
// 1 where there is no real root.
float TAV_GMX_PVT_mi_vec_root(int32_t n, float a);
}

namespace tav::mi {

using Values = std::span<const float>;

// The logarithms come in units of this many octaves.
inline constexpr float kOctavesPerLog = 64.0f;
// What a factor of two adds to TAV_GMX_PVT_mi_vec_log.
inline constexpr float kLogOfTwo = 0.010830425f;

// For count > 0.
inline float reciprocal(size_t count) {
    return count <= TAV_GMX_PVT_div_table.size() ? TAV_GMX_PVT_div_table[count - 1] : 1.0f / static_cast<float>(count);
}

inline float sum(Values values) {
    float total = 0.0f;
    for (const float value : values) total += value;
    return total;
}

inline float mean(Values values) { return values.empty() ? 0.0f : sum(values) * reciprocal(values.size()); }

void scale(std::span<float> values, float gain);

// The doublings that bring the largest magnitude into 0.5..1; 60 for zeros.
int32_t headroom(Values values);

// The neighbours on both sides must exist. Of a plateau the last value counts.
inline bool is_peak(const float* at, int32_t reach) {
    bool holds = true;
    for (int32_t step = 1; step <= reach; ++step) holds &= (*at >= at[-step]) & (*at > at[step]);
    return holds;
}

inline bool is_valley(const float* at, int32_t reach) {
    bool holds = true;
    for (int32_t step = 1; step <= reach; ++step) holds &= (*at <= at[-step]) & (*at < at[step]);
    return holds;
}

// ln((peaks + floor) / (valleys + floor)) / 32, where peaks and valleys are half the mean of the values in the top and
// in the bottom fifth of their range. 0 when the range is no wider than `flat_range`.
float peak_contrast(Values values, float flat_range, float floor);

// Null weights count every value alike.
struct Window {
    const float* weights = nullptr;
    float normaliser = 1.0f;  // 1 / the sum of the weights
};

template <typename T>
struct Moments {
    T mean;
    T deviation;
};

// Of the series value_at(0) .. value_at(count - 1), which is one series of floats or four side by side.
template <typename Series>
auto moments(uint32_t count, Window window, Series value_at) -> Moments<decltype(value_at(0u))> {
    using T = decltype(value_at(0u));
    using std::sqrt;
    using tav::sqrt;
    if (count == 0) return {0.0f, 0.0f};
    const auto average = [&](auto term) {
        T total = 0.0f;
        if (window.weights == nullptr) {
            for (uint32_t i = 0; i < count; ++i) total += term(i);
            return total * reciprocal(count);
        }
        for (uint32_t i = 0; i < count; ++i) total += term(i) * window.weights[i];
        return total * window.normaliser;
    };
    const T centre = average(value_at);
    const T variance = average([&](uint32_t i) {
        const T distance = value_at(i) - centre;
        return distance * distance;
    });
    return {centre, sqrt(variance)};
}

inline Moments<float> moments(Values values, Window window = {}) {
    return moments(values.size(), window, [=](uint32_t i) { return values[i]; });
}

}  // namespace tav::mi
