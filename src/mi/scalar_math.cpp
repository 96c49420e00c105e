// The approximations of mi/vector_math.h.
#include <algorithm>
#include <bit>
#include <cmath>

#include "mi/vector_math.h"

using namespace tav;
using namespace tav::mi;

namespace {

constexpr float kLn2 = 0.6931472f;
constexpr float kLog10Of2 = 0.30103f;
// Half of log2(e), which makes the exponential below yield e^(x 2^q / 2).
constexpr float kHalfLog2OfE = 0.7213475f;
constexpr float kTurnsPerRadian = 0.15915494f;

constexpr int32_t kLogFloorOctaves = 60;
constexpr int32_t kExpLimitOctaves = 21;

// For x below 0.5 the doublings that bring it into 0.5..1, else 0.
int32_t octaves_below_half(float x) { return std::max(kExponentOfHalf - exponent_field(x), 0); }

// -log2(m) / 8 for m in 0.5..1.
float log_polynomial(float m) { return ((-0.15321201f * m + 0.51502264f) * m - 0.7545026f) * m + 0.39259154f; }

// For |t| <= 1.
float atan_turns(float t) {
    // The result is in turns: t = 1 gives about 0.12497, close to the exact 1/8.
    const float s = t * t;
    return t * (1.0f - s * (0.33333334f - s * (0.1904762f - s * (0.09917355f - 0.027237354f * s)))) * kTurnsPerRadian;
}

// e^r - 1, by six terms of its series.
float exp_minus_one(float r) {
    // For |r| up to 0.35, half an octave, the first term left out is about 1e-7, near the
    // precision of a float.
    float total = 0.0f;
    float r_to_the_n = 1.0f;
    for (const float factorial : {1.0f, 2.0f, 6.0f, 24.0f, 120.0f, 720.0f}) {
        r_to_the_n *= r;
        total += r_to_the_n / factorial;
    }
    return total;
}

}  // namespace

float TAV_GMX_PVT_mi_vec_log2(float x, int32_t q) {
    // The polynomial gives about -0.0001 at 1, so an exact 0 needs its own case.
    if (x == 1.0f && q == 0) return 0.0f;
    const int32_t octaves = octaves_below_half(x);
    // Zero and tiny inputs end here with a finite floor, as if x were 2^-60.
    if (octaves >= kLogFloorOctaves) return static_cast<float>(q - kLogFloorOctaves) / kOctavesPerLog;
    const float fraction = log_polynomial(x * power_of_two(octaves)) * (8.0f / kOctavesPerLog);
    // This is log2(x 2^q) / kOctavesPerLog. For x = 0.125 and q = 0, two doublings reach 0.5,
    // whose own logarithm adds one more octave, so the result is -3 / kOctavesPerLog.
    return static_cast<float>(q) / kOctavesPerLog - (static_cast<float>(octaves) / kOctavesPerLog + fraction);
}

float TAV_GMX_PVT_mi_vec_log(float x, int32_t q) { return TAV_GMX_PVT_mi_vec_log2(x, q) * kLn2; }

float TAV_GMX_PVT_mi_vec_log10(float x, int32_t q) { return TAV_GMX_PVT_mi_vec_log2(x, q) * kLog10Of2; }

// The mantissa does not make up for a limited exponent, so beyond the limit the result wanders within an octave.
void TAV_GMX_PVT_mi_vec_exp(tav_gmx_pvt_mi_split_float* out, float x, int32_t q) {
    const float octaves = kHalfLog2OfE * x * power_of_two(q);
    const float whole = std::min(float{INT16_MAX}, std::nearbyint(octaves));
    out->exponent = whole > kExpLimitOctaves     ? kExpLimitOctaves
                    : whole <= -kExpLimitOctaves ? -kExpLimitOctaves
                                                 : static_cast<int32_t>(whole) + 1;
    // The mantissa is half of 2^(octaves - whole), and the 1 added to the exponent makes up for
    // the half. For x = 2 and q = 0, octaves is 1.4427 and whole is 1, so 0.6796 times 2^2 gives
    // e.
    out->mantissa = 0.5f + 0.5f * exp_minus_one((octaves - whole) * kLn2);
}

float TAV_GMX_PVT_mi_vec_atan(float x, float y) {
    // The angle of the point (x, y) in turns, x first, unlike std::atan2. The origin gives 0.
    if (y == 0.0f) return x < 0.0f ? 0.5f : 0.0f;
    // Swapping the quotient keeps it within -1..1, where the polynomial holds.
    if (std::fabs(x) < std::fabs(y)) return std::copysign(0.25f, y) - atan_turns(x / y);
    return atan_turns(y / x) + (x < 0.0f ? std::copysign(0.5f, y) : 0.0f);
}

float TAV_GMX_PVT_mi_vec_pow(float x, int32_t n) {
    float product = 1.0f;
    for (int32_t i = 0; i < n; ++i) product *= x;
    return product;
}

float TAV_GMX_PVT_mi_vec_root(int32_t n, float a) {
    constexpr int kMaxNewtonSteps = 31;
    constexpr float kSettled = 1e-7f;
    if (a == 0.0f) return 0.0f;
    // Where there is no real root the result is 1. Zero is tested earlier, so it gives 0 even for
    // n below 1.
    if (n < 1 || (a < 0.0f && n % 2 == 0)) return 1.0f;

    float x = 1.0f;
    float previous_step = 0.0f;
    for (int i = 0; i < kMaxNewtonSteps; ++i) {
        // Newton's step for x^n = a. For n = 2 and a = 4, x goes from 1 to 2.5 and then 2.05. The
        // loop ends once two successive steps are nearly equal.
        const float step = (a / TAV_GMX_PVT_mi_vec_pow(x, n - 1) - x) / static_cast<float>(n);
        x += step;
        if (std::fabs(step - previous_step) < kSettled) break;
        previous_step = step;
    }
    return x;
}
