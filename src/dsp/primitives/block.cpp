/*
 * Applies one formula to a block in groups of kLanes samples, with nothing kept between calls. The
 * elementwise operations hand map_block a lambda that captures its scalars once, before the loop;
 * the shuffle pair goes through sum_and_difference, and one product runs sample by sample in
 * double precision. In-place forms pass the same pointer as source and destination, so a group has
 * to be read before it is written.
 */
#include "dsp/primitives/block.h"

#include "dsp/primitives/elementwise.h"

using namespace tav;

namespace {

template <typename Formula, typename... In>
void map_block(float* out, Formula formula, const In*... in) {
    map_groups(out, VMR_BLOCK_LENGTH, formula, in...);
}

void sum_and_difference(float* a, float* b, float gain) {
    for (uint32_t i = 0; i < VMR_BLOCK_LENGTH; i += kLanes) {
        // Both inputs are loaded before either store, since the sum replaces a while the
        // difference still needs it.
        const F4 x = F4::load(a + i);
        const F4 y = F4::load(b + i);
        ((x + y) * gain).store(a + i);
        ((x - y) * gain).store(b + i);
    }
}

}  // namespace

VMR_STRICT_IS_FLEX(BLmaxBLL);
void vmr_BLmaxBLL_flex(float* dst, const float* src, float lowest) {
    map_block(
        dst, [=](F4 x) { return max(x, lowest); }, src);
}

VMR_STRICT_IS_FLEX(BLmaxBLL_inplace);
void vmr_BLmaxBLL_inplace_flex(float* x, float lowest) { vmr_BLmaxBLL_flex(x, x, lowest); }

VMR_STRICT_IS_FLEX(BLsaddBLL);
void vmr_BLsaddBLL_flex(float* dst, const float* src, float offset) {
    map_block(
        dst, [=](F4 x) { return x + offset; }, src);
}

VMR_STRICT_IS_FLEX(BLmpyBLS_inplace);
void vmr_BLmpyBLS_inplace_flex(float* x, float gain) { vmr_BLmpy_scaleBLSU_flex(x, x, gain, 0); }

VMR_STRICT_IS_FLEX(BLmpy_scaleBLSU);
void vmr_BLmpy_scaleBLSU_flex(float* dst, const float* src, float gain, uint32_t shift) {
    // The gain and the shift merge into one factor, so each sample is multiplied once: a gain of
    // 0.5 with a shift of 3 multiplies by 4.
    map_block(
        dst, [factor = shift_left_factor(shift) * gain](F4 x) { return x * factor; }, src);
}

// These names share the body above, so a change there reaches them too.
TAV_ALIAS(vmr_BLmpy_scale_xBLSU_flex, vmr_BLmpy_scaleBLSU_flex);
TAV_ALIAS(VMR_BLmpy_scale_xBLSU_strict, vmr_BLmpy_scaleBLSU_flex);

VMR_STRICT_IS_FLEX(BLmpy_scaleBLSU_inplace);
void vmr_BLmpy_scaleBLSU_inplace_flex(float* x, float gain, uint32_t shift) {
    vmr_BLmpy_scaleBLSU_flex(x, x, gain, shift);
}

VMR_STRICT_IS_FLEX(blk_LLshuffleLL_inplace);
// Halving here lets the other direction use a gain of 1: 3 and 1 become 2 and 1, whose sum and
// difference are 3 and 1 again.
void vmr_blk_LLshuffleLL_inplace_flex(float* a, float* b) { sum_and_difference(a, b, 0.5f); }

VMR_STRICT_IS_FLEX(blk_LLdeshuffleLL_inplace);
void vmr_blk_LLdeshuffleLL_inplace_flex(float* a, float* b) { sum_and_difference(a, b, 1.0f); }

VMR_STRICT_IS_FLEX(blk_Lconst);
void vmr_blk_Lconst_flex(float* dst, float value) {
    // With no input blocks the formula takes no arguments and yields the same vector for each
    // group.
    map_block(dst, [=] { return F4(value); });
}

VMR_STRICT_IS_FLEX(blk_LabsL);
void vmr_blk_LabsL_flex(float* dst, const float* src) {
    map_block(
        dst, [](F4 x) { return abs(x); }, src);
}

VMR_STRICT_IS_FLEX(blk_LclipL);
void vmr_blk_LclipL_flex(float* dst, const float* bounds, const float* src) {
    // The order is lower, then upper, the reverse of vmr_blk_LintegrateL_flex. With bounds {2, 1}
    // each ordinary sample becomes 1, as the minimum is taken last.
    map_block(
        dst, [lower = bounds[0], upper = bounds[1]](F4 x) { return min(max(x, lower), upper); }, src);
}

VMR_STRICT_IS_FLEX(blk_LcmpLL);
void vmr_blk_LcmpLL_flex(float* dst, const float* values, const float* a, const float* b) {
    // Equal samples select values[1].
    map_block(
        dst, [no = values[0], yes = values[1]](F4 x, F4 y) { return select(y >= x, yes, no); }, a, b);
}

VMR_STRICT_IS_FLEX(blk_LmaxLL);
void vmr_blk_LmaxLL_flex(float* dst, const float* a, const float* b) {
    map_block(
        dst, [](F4 x, F4 y) { return max(x, y); }, a, b);
}

VMR_STRICT_IS_FLEX(blk_LminLL);
void vmr_blk_LminLL_flex(float* dst, const float* a, const float* b) {
    map_block(
        dst, [](F4 x, F4 y) { return min(x, y); }, a, b);
}

VMR_STRICT_IS_FLEX(blk_LmaxLLL);
void vmr_blk_LmaxLLL_flex(float* dst, const float* a, const float* b, const float* c) {
    map_block(
        dst, [](F4 x, F4 y, F4 z) { return max(max(x, y), z); }, a, b, c);
}

VMR_STRICT_IS_FLEX(blk_LminLLL);
void vmr_blk_LminLLL_flex(float* dst, const float* a, const float* b, const float* c) {
    map_block(
        dst, [](F4 x, F4 y, F4 z) { return min(min(x, y), z); }, a, b, c);
}

VMR_STRICT_IS_FLEX(blk_LsaddLL);
void vmr_blk_LsaddLL_flex(float* dst, const float* a, const float* b) {
    map_block(
        dst, [](F4 x, F4 y) { return x + y; }, a, b);
}

VMR_STRICT_IS_FLEX(blk_LsubLL);
void vmr_blk_LsubLL_flex(float* dst, const float* a, const float* b) {
    map_block(
        dst, [](F4 x, F4 y) { return x - y; }, a, b);
}

VMR_STRICT_IS_FLEX(blk_Lmpy_shlLLU);
void vmr_blk_Lmpy_shlLLU_flex(float* out, const float* x, const float* y, uint32_t shift) {
    const double factor = shift_left_factor(shift);
    // The product of two floats is exact in double, so only the final cast rounds. A large
    // intermediate survives too: 2^120 with a shift of 10 and a y of 2^-20 gives 2^110, though
    // 2^130 would not fit a float.
    for (uint32_t i = 0; i < VMR_BLOCK_LENGTH; ++i) out[i] = static_cast<float>(factor * double{x[i]} * double{y[i]});
}

VMR_STRICT_IS_FLEX(blk_Lmpy_shlLSU);
void vmr_blk_Lmpy_shlLSU_flex(float* out, const float* x, const float* coefs, uint32_t shift) {
    // The factor is applied before the coefficient, and both products are in single precision.
    map_block(
        out, [factor = shift_left_factor(shift)](F4 sample, F4 coef) { return sample * factor * coef; }, x, coefs);
}
