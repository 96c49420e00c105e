/*
 * Adds up blocks, each weighted by its own gain, four lanes at a time. Most fixed-size functions
 * go through mix, which finishes the whole sum of a group before storing it. The variadic ones
 * pass their argument list to mix_list, which makes one pass over the block per input and keeps
 * the running sum in `out`. The array form adds its inputs in small groups. The power of two goes
 * on a finished sum in some paths and on each gain in others, which can matter for rounding at the
 * extremes of the float range.
 */
#include "dsp/primitives/block_mix.h"

#include <cstdarg>

#include "dsp/primitives/elementwise.h"

using namespace tav;

namespace {

template <typename... In>
void mix(float* out, const float* gains, uint32_t shift, const In*... in) {
    // `gain` restarts from `gains` for each group of lanes, and the fold steps it once per further
    // input, left to right. Gains {0.5, 2}, samples 4 and 3 and a shift of 1 give (2 + 6) * 2 =
    // 16.
    const auto weighted_sum = [gains, factor = shift_left_factor(shift)](F4 first, auto... others) {
        const float* gain = gains;
        F4 sum = first * *gain;
        ((sum += others * *++gain), ...);
        return sum * factor;
    };
    map_groups(out, VMR_BLOCK_LENGTH, weighted_sum, in...);
}

void mix_list(float* out, const float* gains, uint32_t shift, uint32_t n, va_list inputs) {
    // Must come before the first va_arg, since there is no argument to fetch.
    if (n == 0) return vmr_blk_Lconst_flex(out, 0.0f);
    // The first input sets `out` instead of adding to it, so old contents do not matter. From here
    // on `out` is the running sum, and a later input stored there would already be lost.
    vmr_BLmpy_scaleBLSU_flex(out, va_arg(inputs, const float*), gains[0], shift);
    for (uint32_t j = 1; j < n; ++j) {
        const auto accumulate = [gain = gains[j] * shift_left_factor(shift)](F4 sum, F4 x) { return sum + x * gain; };
        map_groups(out, VMR_BLOCK_LENGTH, accumulate, out, va_arg(inputs, const float*));
    }
}

}  // namespace

VMR_STRICT_IS_FLEX(blk_LmixL);
void vmr_blk_LmixL_flex(float* out, const float* gains, const float* x1) { mix(out, gains, 0, x1); }

VMR_STRICT_IS_FLEX(blk_LmixLL);
void vmr_blk_LmixLL_flex(float* out, const float* gains, const float* x1, const float* x2) {
    mix(out, gains, 0, x1, x2);
}

VMR_STRICT_IS_FLEX(blk_LmixLLL);
void vmr_blk_LmixLLL_flex(float* out, const float* gains, const float* x1, const float* x2, const float* x3) {
    mix(out, gains, 0, x1, x2, x3);
}

VMR_STRICT_IS_FLEX(blk_LmixLLLL);
void vmr_blk_LmixLLLL_flex(float* out, const float* gains, const float* x1, const float* x2, const float* x3,
                           const float* x4) {
    mix(out, gains, 0, x1, x2, x3, x4);
}

// Makes the same call that starts mix_list, so it agrees exactly with the variadic form for n = 1.
VMR_STRICT_IS_FLEX(blk_Lmix_shlUL);
void vmr_blk_Lmix_shlUL_flex(float* out, const float* gains, uint32_t shift, const float* x1) {
    vmr_BLmpy_scaleBLSU_flex(out, x1, gains[0], shift);
}

VMR_STRICT_IS_FLEX(blk_Lmix_shlULL);
void vmr_blk_Lmix_shlULL_flex(float* out, const float* gains, uint32_t shift, const float* x1, const float* x2) {
    mix(out, gains, shift, x1, x2);
}

VMR_STRICT_IS_FLEX(blk_Lmix_shlULLL);
void vmr_blk_Lmix_shlULLL_flex(float* out, const float* gains, uint32_t shift, const float* x1, const float* x2,
                               const float* x3) {
    mix(out, gains, shift, x1, x2, x3);
}

VMR_STRICT_IS_FLEX(blk_Lmix_shlULLLL);
void vmr_blk_Lmix_shlULLLL_flex(float* out, const float* gains, uint32_t shift, const float* x1, const float* x2,
                                const float* x3, const float* x4) {
    mix(out, gains, shift, x1, x2, x3, x4);
}

void VMR_blk_LmixnL(float* out, const float* gains, uint32_t n, ...) {
    va_list inputs;
    va_start(inputs, n);
    // mix_list consumes the list, so nothing but va_end may follow.
    mix_list(out, gains, 0, n, inputs);
    va_end(inputs);
}

void VMR_blk_Lmix_shlUnL(float* out, const float* gains, uint32_t shift, uint32_t n, ...) {
    va_list inputs;
    va_start(inputs, n);
    mix_list(out, gains, shift, n, inputs);
    va_end(inputs);
}

void VMR_blk_Lmix_shlaL(float* out, const float* gains, uint32_t n, const float* blocks, uint32_t shift) {
    // For n = 0, n - 1 would wrap and the first group would read four blocks.
    if (n == 0) return vmr_blk_Lconst_flex(out, 0.0f);
    constexpr uint32_t kGroup = 4;
    // Between 1 and 4, so that the groups after it are full: n = 6 gives 2 and then 4, n = 8 gives
    // 4 and 4.
    const uint32_t first_group = (n - 1) % kGroup + 1;
    for (uint32_t i = 0; i < VMR_BLOCK_LENGTH; i += kLanes) {
        const auto group_sum = [&](uint32_t first, uint32_t count) {
            F4 sum = F4::load(blocks + first * VMR_BLOCK_LENGTH + i) * gains[first];
            for (uint32_t j = first + 1; j < first + count; ++j) {
                sum += F4::load(blocks + j * VMR_BLOCK_LENGTH + i) * gains[j];
            }
            // Each group is scaled before it joins the total.
            return sum * shift_left_factor(shift);
        };
        F4 total = group_sum(0, first_group);
        for (uint32_t first = first_group; first < n; first += kGroup) total += group_sum(first, kGroup);
        total.store(out + i);
    }
}

TAV_ALIAS(VMR_blk_LmixnL_strict, VMR_blk_LmixnL);
TAV_ALIAS(VMR_blk_Lmix_shlUnL_strict, VMR_blk_Lmix_shlUnL);
TAV_ALIAS(VMR_blk_Lmix_shlaL_strict, VMR_blk_Lmix_shlaL);
