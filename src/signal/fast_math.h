// The approximations of 2^x, log2 and the arc tangent that all stages share, so that their results agree.
// The float and the four-lane forms give the same bits. The coefficients are exact binary fractions.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "base/float_bits.h"
#include "base/simd.h"

namespace tav {

namespace fast_math_detail {

// Beyond these the result would leave the range of normal floats.
inline constexpr float kMinExponent = -126.0f;
inline constexpr float kMaxExponent = 127.99f;

// Runs from 1 to 2 over 0..1, so the pieces join without a step.
template <typename T>
T exp2_of_fraction(T f) {
    const T square = f * f;
    return f * square * 0.05889892578125f + (square * 0.25482177734375f + (f * 0.686279296875f + 1.0f));
}

// Exact at both ends of 0.5..1.
template <typename T>
T log2_of_mantissa(T m) {
    return (m * 4.079345703125f + -2.693115234375f) + m * m * -1.38623046875f;
}

// For 0..1.
template <typename T>
T atan_turns(T ratio) {
    return ratio * 0.16864013671875f - ratio * ratio * 0.043182373046875f;
}

inline constexpr int32_t kMantissaMask = (1 << kMantissaBits) - 1;

}  // namespace fast_math_detail

struct MantissaAndExponent {
    float mantissa;  // 0.5 <= |mantissa| < 1, or 0
    int32_t exponent;
};

// frexpf, without the call for normal positive numbers.
inline MantissaAndExponent split_float(float x) {
    using namespace fast_math_detail;
    const auto bits = std::bit_cast<int32_t>(x);
    const int32_t field = bits >> kMantissaBits;
    if (field > 0 && field < 255) [[likely]] {
        return {std::bit_cast<float>((bits & kMantissaMask) | kExponentOfHalf << kMantissaBits),
                field - kExponentOfHalf};
    }
    int exponent = 0;
    const float mantissa = std::frexp(x, &exponent);
    return {mantissa, exponent};
}

// Within 0.01 dB, exact at whole x, and saturating where a float ends.
inline float fast_exp2(float x) {
    using namespace fast_math_detail;
    x = std::min(kMaxExponent, std::max(kMinExponent, x));
    auto whole = static_cast<int32_t>(x);
    whole -= static_cast<float>(whole) > x;
    return add_to_exponent(exp2_of_fraction(x - static_cast<float>(whole)), whole);
}

inline F4 fast_exp2(F4 x) {
    using namespace fast_math_detail;
    x = clamp(x, kMinExponent, kMaxExponent);
    const I4 whole = floor_to_int(x);
    return as_float(as_int(exp2_of_fraction(x - to_float(whole))) + shift_left<kMantissaBits>(whole));
}

// Quadratic, within 0.01 of log2 x for x > 0. Zero gives -2.69, not minus infinity.
inline float fast_log2(float x) {
    const auto [mantissa, exponent] = split_float(x);
    return fast_math_detail::log2_of_mantissa(mantissa) + static_cast<float>(exponent);
}

// For normal x > 0 only.
inline F4 fast_log2(F4 x) {
    using namespace fast_math_detail;
    const I4 bits = as_int(x);
    const F4 mantissa = as_float((bits & I4(kMantissaMask)) | I4(kExponentOfHalf << kMantissaBits));
    return log2_of_mantissa(mantissa) + to_float(shift_right<kMantissaBits>(bits) - I4(kExponentOfHalf));
}

// Cubic, within 0.002 of log2 x for x > 0.
inline float fast_log2_cubic(float x) {
    const auto [m, exponent] = split_float(x);
    const float square = m * m;
    return m * square * 1.2734375f + ((m * 6.12890625f + -3.1640625f) + square * -4.23828125f) +
           static_cast<float>(exponent);
}

// The angle of (x, y) in turns, -0.5..0.5, within 0.3 degrees; 0 at the origin.
inline float fast_atan2_turns(float y, float x) {
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    if (ax == 0.0f && ay == 0.0f) return 0.0f;
    const float octant = fast_math_detail::atan_turns(std::min(ax, ay) / std::max(ax, ay));
    const float quadrant = ay < ax ? octant : 0.25f - octant;
    const float half = x < 0.0f ? 0.5f - quadrant : quadrant;
    return y < 0.0f ? -half : half;
}

inline F4 fast_atan2_turns(F4 y, F4 x) {
    const F4 ax = abs(x);
    const F4 ay = abs(y);
    const F4 larger = fast_max(ax, ay);
    const Mask4 is_off_origin = larger > 0.0f;
    const F4 octant = fast_math_detail::atan_turns(fast_min(ax, ay) / select(is_off_origin, larger, 1.0f));
    const F4 quadrant = select(ay < ax, octant, 0.25f - octant);
    const F4 half = select(x < 0.0f, 0.5f - quadrant, quadrant);
    return select(is_off_origin, select(y < 0.0f, -half, half), 0.0f);
}

inline float inverse_cube_root(float x) { return std::pow(x, -1.0f / 3.0f); }

}  // namespace tav

// The same functions under their exported names.
extern "C" {
float TAV_GMX_PVT_hdr_P2powP(float x);
float TAV_GMX_PVT_hdr_P2powLP(float a, float b);
void TAV_GMX_PVT_hdr_vec_P2powPLPU(float* out, const float* in, float scale, uint32_t n);
// n is a multiple of 4.
void hdr_vec4_P2powPLPU(float* out, const float* in, float scale, uint32_t n);
float TAV_GMX_PVT_hdr_Plog2P(float x);
float TAV_GMX_PVT_hdr_Plog2P_poly3(float x);
float TAV_GMX_PVT_hdr_Latan2PP(float y, float x);
float TAV_GMX_PVT_hdr_PinvcubrtP(float x);
}
