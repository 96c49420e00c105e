/*
 * Fills, scales, masks and compares vectors of real samples, and reduces them to peaks, dot
 * products and energies. Element-wise work goes mostly through the shared map helpers, while
 * several reductions keep partial results in four lanes and fold them at the end. The folding
 * order affects the rounding, which is why the float dot product and the energies have separate
 * flex and strict bodies. The strict ones add whole groups of four only, so their n must be a
 * multiple of four.
 */
#include "dsp/primitives/vector.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "dsp/primitives/elementwise.h"

using namespace tav;

namespace {

// Bounds both the shift that LshlLIU applies and the one that UnormLU returns, so the clamp never
// alters a shift taken from UnormLU.
constexpr int32_t kMaxShift = 60;

// Element i goes to lane i mod 4; a last incomplete group is left out.
F4 lane_products(const float* a, const float* b, uint32_t n) {
    F4 sums = 0.0f;
    for (uint32_t i = 0; i + kLanes <= n; i += kLanes) sums += F4::load(a + i) * F4::load(b + i);
    return sums;
}

float sum_of_squares(const float* x, uint32_t n) {
    float sum = sum_lanes(lane_products(x, x, n));
    for (uint32_t i = round_down_to_lanes(n); i < n; ++i) sum += x[i] * x[i];
    return sum;
}

// Divides in double and rounds once. For n = 0 this is infinity, and the mean, 0 times infinity,
// is NaN.
float reciprocal_count(uint32_t n) { return static_cast<float>(1.0 / static_cast<int32_t>(n)); }

}  // namespace

VMR_STRICT_IS_FLEX(vec_LsetLU);
void vmr_vec_LsetLU_flex(float* dst, float value, uint32_t n) {
    map_groups(dst, n, [=] { return F4(value); });
    std::fill(dst + round_down_to_lanes(n), dst + n, value);
}

VMR_STRICT_IS_FLEX(vec_LmpyLSU);
void vmr_vec_LmpyLSU_flex(float* dst, const float* src, float gain, uint32_t n) {
    map_elements(
        dst, n, [=](auto x) { return x * gain; }, src);
}

VMR_STRICT_IS_FLEX(vec_LmpyLSU_inplace);
void vmr_vec_LmpyLSU_inplace_flex(float* x, float gain, uint32_t n) { vmr_vec_LmpyLSU_flex(x, x, gain, n); }

VMR_STRICT_IS_FLEX(vec_LshlLIU);
void vmr_vec_LshlLIU_flex(float* dst, const float* src, int32_t shift, uint32_t n) {
    // Shifts beyond the limit saturate: 100 multiplies by 2^60. Zero skips the arithmetic and
    // copies only between different vectors.
    if (shift != 0) {
        vmr_vec_LmpyLSU_flex(dst, src, power_of_two(std::clamp(shift, -kMaxShift, kMaxShift)), n);
    } else if (dst != src) {
        std::copy_n(src, n, dst);
    }
}

VMR_STRICT_IS_FLEX(vec_LshlLIU_inplace);
void vmr_vec_LshlLIU_inplace_flex(float* x, int32_t shift, uint32_t n) { vmr_vec_LshlLIU_flex(x, x, shift, n); }

VMR_STRICT_IS_FLEX(vec_SshlSIU_inplace);
void vmr_vec_SshlSIU_inplace_flex(float* x, int32_t shift, uint32_t n) { vmr_vec_LshlLIU_flex(x, x, shift, n); }

VMR_STRICT_IS_FLEX(vec_LmaskLSU);
void vmr_vec_LmaskLSU_flex(float* dst, const float* x, const float* mask, uint32_t n) {
    map_in_order(
        dst, n, [](auto a, auto b) { return a * b; }, x, mask);
}

VMR_STRICT_IS_FLEX(vec_Lmask_rev_coefLSU);
void vmr_vec_Lmask_rev_coefLSU_flex(float* dst, const float* x, const float* mask, uint32_t n) {
    if (static_cast<int32_t>(n) < 1) return;
    uint32_t i = 0;
    // The mask is read from its far end, so these groups need a separate `dst`; even dst == x
    // counts as overlap here. With n = 6 the first group loads mask[2..5] and reverses it, and the
    // loop below finishes with mask[1] and mask[0].
    if (!overlap(dst, x, n) && !overlap(dst, mask, n)) {
        for (; i + kLanes <= n; i += kLanes) {
            (F4::load(x + i) * reverse(F4::load(mask + (n - i - kLanes)))).store(dst + i);
        }
    }
    for (; i < n; ++i) dst[i] = x[i] * mask[n - 1 - i];
}

VMR_STRICT_IS_FLEX(vec_IeqLLU);
int32_t vmr_vec_IeqLLU_flex(const float* a, const float* b, float tolerance, uint32_t n) {
    // Written as "not greater" so that a NaN difference passes as equal, as it does for two equal
    // infinities. Empty vectors compare equal.
    return std::equal(a, a + n, b, [=](float x, float y) { return !(std::fabs(x - y) > tolerance); });
}

VMR_STRICT_IS_FLEX(vec_Labs_maxLU);
float vmr_vec_Labs_maxLU_flex(const float* x, uint32_t n) {
    F4 largest = 0.0f;
    for (uint32_t i = 0; i + kLanes <= n; i += kLanes) largest = max(largest, abs(F4::load(x + i)));
    // A leftover sample is spread over all lanes, which does no harm to a maximum. An empty vector
    // gives 0.
    for (uint32_t i = round_down_to_lanes(n); i < n; ++i) largest = max(largest, std::fabs(x[i]));
    return max_lane(largest);
}

VMR_STRICT_IS_FLEX(vec_Sabs_maxSU);
float vmr_vec_Sabs_maxSU_flex(const float* x, uint32_t n) { return vmr_vec_Labs_maxLU_flex(x, n); }

// Finds the left shift that brings the peak into 0.5 to 1. A peak of 0.1 gives 3, since 0.1 * 8 =
// 0.8. Peaks of 0.5 or more give 0, and silence gives the upper limit.
VMR_STRICT_IS_FLEX(vec_UnormLU);
uint32_t vmr_vec_UnormLU_flex(const float* x, uint32_t n) {
    return std::clamp(kExponentOfHalf - exponent_field(vmr_vec_Labs_maxLU_flex(x, n)), 0, kMaxShift);
}

VMR_STRICT_IS_FLEX(vec_UnormSU);
uint32_t vmr_vec_UnormSU_flex(const float* x, uint32_t n) { return vmr_vec_UnormLU_flex(x, n); }

float vmr_vec_LdotLLU_flex(const float* a, const float* b, uint32_t n) {
    // For odd n the first product is set aside so that the rest pairs up: n = 3 gives even = a0 b0
    // + a1 b1 and odd = a2 b2.
    float even = n % 2 == 1 ? a[0] * b[0] : 0.0f;
    float odd = 0.0f;
    for (uint32_t i = n % 2; i < n; i += 2) {
        even += a[i] * b[i];
        odd += a[i + 1] * b[i + 1];
    }
    return odd + even;
}

float VMR_vec_LdotLLU_strict(const float* a, const float* b, uint32_t n) {
    const F4 sums = lane_products(a, b, n);
    return (lane<2>(sums) + lane<3>(sums)) + (lane<0>(sums) + lane<1>(sums));
}

VMR_STRICT_IS_FLEX(vec_NdotLLU);
double vmr_vec_NdotLLU_flex(const float* a, const float* b, uint32_t n) {
    double sum = 0;
    // The product of two floats is exact in double, so only the additions round.
    for (uint32_t i = 0; i < n; ++i) sum += double{a[i]} * double{b[i]};
    return sum;
}

float vmr_vec_Lmean_sqrLU_flex(const float* x, uint32_t n) { return sum_of_squares(x, n) * reciprocal_count(n); }

float VMR_vec_Lmean_sqrLU_strict(const float* x, uint32_t n) {
    return VMR_vec_LdotLLU_strict(x, x, n) * reciprocal_count(n);
}

float vmr_vec_Lsum_sqrLUU_flex(const float* x, uint32_t shift, uint32_t n) {
    // The factor is applied to the finished sum, which therefore has to fit a float by itself.
    return sum_of_squares(x, n) * shift_right_factor(shift);
}

float VMR_vec_Lsum_sqrLUU_strict(const float* x, uint32_t shift, uint32_t n) {
    return VMR_vec_LdotLLU_strict(x, x, n) * shift_right_factor(shift);
}
