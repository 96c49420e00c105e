/*
 * Runs smoothers, gain ramps, bounded sums and reciprocals over one block and carries their state
 * to the next. The recursive ones go sample by sample, as each output depends on the one before,
 * while the crossfade has no feedback and handles kLanes samples at once. A state must go through
 * its setup before its first block.
 */
#include "dsp/primitives/block_envelope.h"

#include <algorithm>

#include "dsp/primitives/elementwise.h"

using namespace tav;

namespace {

// Zero input doubles the reciprocal on every sample. From infinity it would never return.
constexpr float kLargestReciprocal = 0x1p126f;

template <bool HasPeakFloor>
void attack_decay(float* out, const float* in, const float* c, double* state) {
    const double attack = c[0], attack_rest = 1.0f - c[0];
    const double decay = c[1], decay_rest = 1.0f - c[1];
    double y = *state;
    for (uint32_t n = 0; n < VMR_BLOCK_LENGTH; ++n) {
        const double x = in[n];
        double decayed = decay * x + decay_rest * y;
        if constexpr (HasPeakFloor) decayed = std::max(decayed, double{c[2]} * x);
        // Above the old level the larger weight wins, below it the smaller. With weights 0.5 and
        // 0.1, an input of 1 after 0 gives 0.5, and a following 0 gives 0.45 instead of 0.25.
        y = std::max(attack * x + attack_rest * y, decayed);
        out[n] = static_cast<float>(y);
    }
    *state = y;
}

}  // namespace

VMR_STRICT_IS_FLEX(blk_Lattack_decay_iir1L);
void vmr_blk_Lattack_decay_iir1L_flex(float* out, const float* in, const float* c, double* state) {
    attack_decay<false>(out, in, c, state);
}

VMR_STRICT_IS_FLEX(blk_Lattack_decay_peak_iir1L);
void vmr_blk_Lattack_decay_peak_iir1L_flex(float* out, const float* in, const float* c, double* state) {
    attack_decay<true>(out, in, c, state);
}

VMR_STRICT_IS_FLEX(blk_Lcrossfade_gainLS);
void vmr_blk_Lcrossfade_gainLS_flex(float* out, vmr_blk_crossfade_state* state, const float* in, const float* ramp,
                                    float from, float to) {
    const float* rising = ramp + state->position;
    // Sample p of the ramp weighs `to` with entry p and `from` with entry length - 1 - p. With
    // length 64 and position 32, the falling side starts with entries 28 to 31, reversed to pair
    // 32 with 31.
    const float* falling = ramp + (state->length - state->position - kLanes);
    for (uint32_t i = 0; i < VMR_BLOCK_LENGTH; i += kLanes) {
        const F4 gain = F4::load(rising + i) * to + reverse(F4::load(falling - i)) * from;
        (gain * F4::load(in + i)).store(out + i);
    }
    state->position += VMR_BLOCK_LENGTH;
    if (state->position >= state->length) state->position -= state->length;
}

VMR_STRICT_IS_FLEX(blk_LintegrateL);
void vmr_blk_LintegrateL_flex(float* out, const float* in, const float* bounds, float* state) {
    const float upper = bounds[0], lower = bounds[1];
    float sum = *state;
    // The bounded sum is what carries on, so excess is not stored up: at an upper bound of 1,
    // inputs of 5 and then -0.25 give 1 and 0.75.
    for (uint32_t n = 0; n < VMR_BLOCK_LENGTH; ++n) out[n] = sum = std::min(std::max(sum + in[n], lower), upper);
    *state = sum;
}

VMR_STRICT_IS_FLEX(blk_LnrrecipLU);
void vmr_blk_LnrrecipLU_flex(float* out, const float* in, uint32_t shift, float* state) {
    // Beyond this product a step would change the estimate's sign; at it the estimate is halved.
    const float largest_product = 1.5f * shift_right_factor(shift);
    const float half_scale = shift_left_factor(shift - 1);
    float estimate = *state;
    for (uint32_t n = 0; n < VMR_BLOCK_LENGTH; ++n) {
        // Half of 2 - in * estimate * 2^shift, doubled below. With a shift of 1 and an input of
        // 0.25, the estimate goes from 0.5 to 0.875 and about 1.37, towards 2.
        const float half_step = 1.0f - std::min(in[n] * estimate, largest_product) * half_scale;
        out[n] = estimate = std::min(estimate * (half_step + half_step), kLargestReciprocal);
    }
    *state = estimate;
}

void VMR_blk_Lattack_decay_iir1L_setup(double* state) { *state = 0; }
void VMR_blk_Lattack_decay_peak_iir1L_setup(double* state) { *state = 0; }
void VMR_blk_Lcrossfade_gainLS_setup(vmr_blk_crossfade_state* state, const void*, uint32_t length) {
    *state = {0, length};
}
void VMR_blk_LintegrateL_setup(float* state) { *state = 0; }
// Starts at the exact result for an input of 1.
void VMR_blk_LnrrecipLU_setup(float* state, uint32_t shift) { *state = shift_right_factor(shift); }

void VMR_blk_Lattack_decay_iir1L_set_coef() {}
void VMR_blk_Lattack_decay_peak_iir1L_set_coef() {}
