/*
 * Moves one mix value by a fixed step per call, up or down according to a comparison of two summed
 * power spectra, and blends two frames with it. The decision is taken afresh on each call; the mix
 * is what carries over, so a brief change of decision shifts the blend by a few steps only.
 */
#include "dynamics/dialogue/stereo_fade.h"

#include <algorithm>
#include <numeric>

#include "base/float_bits.h"
#include "dynamics/dialogue/groups.h"
#include "signal/blend.h"

using namespace tav;

namespace {

// A is soft below kSoft 2^-kSoftShift, and far below B (59 dB) under kShareOfB 2^-kShareShift of it.
constexpr float kSoft = 0.59053683f;
constexpr int64_t kSoftShift = 34;
constexpr float kShareOfB = 0.6762895f;
constexpr int64_t kShareShift = 19;

// With five bits of room for the sum.
float total(const float* powers, uint32_t count) { return std::accumulate(powers, powers + count, 0.0f) / 32; }

// a < b 2^shift
bool is_below(float a, float b, int64_t shift) {
    // The limit keeps the power of two inside the range of a normal float and makes the narrowing
    // to 32 bits lossless.
    constexpr int64_t kWidestShift = 60;
    return a < b * power_of_two(static_cast<int32_t>(std::clamp(shift, -kWidestShift, kWidestShift)));
}

}  // namespace

void TAV_GMX_PVT_de_stereo_init(tav_gmx_pvt_de_stereo_state* stereo, uint32_t base_rate) {
    *stereo = {for_base_rate(base_rate, 0.006652832f, 0.009185791f, 0.010009766f), 0.0f};
}

void TAV_GMX_PVT_de_stereo_clear(tav_gmx_pvt_de_stereo_state* stereo) { stereo->mix = 0.0f; }

void TAV_GMX_PVT_de_stereo_process(tav_gmx_pvt_de_stereo_state* stereo, const float* powers_a, const float* powers_b,
                                   int32_t exponent_a, int32_t exponent_b, uint32_t count, const float* source,
                                   float* target) {
    const float a = total(powers_a, count);
    // Both exponents are moved to the right-hand side, so the sums are compared unscaled. With
    // exponents 40 for A and 30 for B the shifts are 40 - 34 = 6 and 40 - 19 - 30 = -9. The 64-bit
    // constants widen the subtraction, so extreme exponents cannot overflow it.
    const bool wants_target = is_below(a, kSoft, exponent_a - kSoftShift) &&
                              is_below(a, kShareOfB * total(powers_b, count), exponent_a - kShareShift - exponent_b);
    // A step of 0.010009766 needs 100 calls for the full way.
    stereo->mix = std::clamp(stereo->mix + (wants_target ? stereo->step : -stereo->step), 0.0f, 1.0f);
    for (uint32_t i = 0; i < count; ++i) target[i] = blend(stereo->mix, target[i], source[i]);
}
