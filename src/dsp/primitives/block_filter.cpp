/*
 * Runs short FIR and recursive filters over one block, carrying the signal's past to the next
 * block in an array the caller owns. The float recursions load that array into a History, step
 * through the samples in a loop, and the History stores it back when it leaves scope. The exported
 * functions mostly pick a shared loop and supply what differs, such as output formula, summation
 * order or coupling. Brackets fix the order of the additions, and moving them changes the
 * rounding.
 */
#include "dsp/primitives/block_filter.h"

#include <algorithm>
#include <array>
#include <utility>

#include "dsp/primitives/elementwise.h"

using namespace tav;

namespace {

// The state as it is while a block runs: in registers, where no store to the output can touch it.
template <size_t Count>
struct History : std::array<float, Count> {
    // `state` must outlive this object, because the destructor writes back through `home`.
    explicit History(float* state) : home(state) { std::copy_n(home, Count, this->begin()); }
    ~History() { std::copy_n(this->begin(), Count, home); }
    // A copy would write to the same home a second time, and the one destroyed last would win.
    History(const History&) = delete;

    float* home;
};

// `past` holds the previous input and the previous y. `finish` shapes only what is written, so a
// shift or addend never enters the feedback. With c = {1, 0, 0.5} and a zero state, the input 1,
// 0, 0 gives y = 1, 0.5, 0.25.
template <typename Finish>
void first_order(float* out, const float* in, const float* c, float* state, Finish finish) {
    History<2> past(state);
    for (uint32_t n = 0; n < VMR_BLOCK_LENGTH; ++n) {
        past[1] = (c[1] * past[0] + c[2] * past[1]) + c[0] * in[n];
        // Has to come before the store, which overwrites in[n] when the filter runs in place.
        past[0] = in[n];
        out[n] = finish(past[1], n);
    }
}

// `sum_past` adds up the four terms that come before c0 x.
template <typename SumPast>
void direct_form(float* out, const float* in, const float* c, float* state, SumPast sum_past) {
    // Holds x[n-1], x[n-2], y[n-1], y[n-2] in that order.
    History<4> past(state);
    for (uint32_t n = 0; n < VMR_BLOCK_LENGTH; ++n) {
        const float x = in[n];
        const float y = sum_past(c[1] * past[0], c[2] * past[1], (c[3] + c[3]) * past[2], c[4] * past[3]) + c[0] * x;
        past[1] = std::exchange(past[0], x);
        past[3] = std::exchange(past[2], y);
        out[n] = y;
    }
}

// Takes the output from the state as it was before this sample, then advances the state. With c[3]
// = 0, c[4] = 1 and x = 0, the state (1, 0) yields 2 and becomes (0, 1).
float rotation_step(History<2>& s, const float* c, float x) {
    const float y = 2.0f * ((s[0] + s[1]) - c[0] * x);
    // Kept aside because the next line still needs the old s[0].
    const float s0 = (c[3] * s[0] - c[4] * s[1]) + c[1] * x;
    s[1] = (c[4] * s[0] + c[3] * s[1]) + c[2] * x;
    s[0] = s0;
    return y;
}

// `coupling` is the weight of s[1] in the new s[0]. `gain` touches the output alone, so it never
// disturbs the state.
void coupled_form(float* out, const float* in, const float* c, float* state, float coupling, float gain) {
    History<2> s(state);
    for (uint32_t n = 0; n < VMR_BLOCK_LENGTH; ++n) {
        const float x = in[n];
        out[n] = (s[0] - c[0] * x) * gain;
        const float s0 = (s[1] * coupling + c[3] * s[0]) + c[1] * x;
        s[1] = (c[3] * s[1] + c[4] * s[0]) + c[2] * x;
        s[0] = s0;
    }
}

}  // namespace

// The block is copied in behind the carried sample, so &x[1] is the signal now and &x[0] the
// signal one sample earlier. With c = {1, -1}, state 5 and input 7, 10, the output starts 2, 3.
VMR_STRICT_IS_FLEX(blk_Lfir2L);
void vmr_blk_Lfir2L_flex(float* out, const float* in, const float* c, float* state) {
    std::array<float, VMR_BLOCK_LENGTH + 1> x;
    x[0] = *state;
    std::copy_n(in, VMR_BLOCK_LENGTH, &x[1]);
    *state = x.back();
    map_groups(
        out, VMR_BLOCK_LENGTH, [c](F4 now, F4 before) { return now * c[0] + before * c[1]; }, &x[1], &x[0]);
}

// Unlike the N-tap filter, this one keeps its newest sample first.
VMR_STRICT_IS_FLEX(blk_Lfir3L);
void vmr_blk_Lfir3L_flex(float* out, const float* in, const float* c, float* state) {
    // The general filter wants the oldest sample first, so the pair is turned round for the call
    // and back afterwards.
    std::swap(state[0], state[1]);
    vmr_blk_LfirUL_flex(out, in, 3, c, state);
    std::swap(state[0], state[1]);
}

// Sums from the oldest term to the newest. With three taps, out[0] = c[2] state[0] + c[1] state[1]
// + c[0] in[0].
VMR_STRICT_IS_FLEX(blk_LfirUL);
void vmr_blk_LfirUL_flex(float* out, const float* in, uint32_t taps, const float* c, float* state) {
    // Without this return, `kept` would wrap round to 2^32 - 1.
    if (taps == 0) return vmr_blk_Lconst_flex(out, 0.0f);
    // Later outputs still need earlier inputs, which an in-place run would have overwritten.
    std::array<float, VMR_BLOCK_LENGTH> x;
    std::copy_n(in, x.size(), x.begin());
    const uint32_t kept = taps - 1;
    // The state and the block as one signal, oldest sample first.
    const auto signal = [&](uint32_t i) { return i < kept ? state[i] : x[i - kept]; };
    for (uint32_t n = 0; n < VMR_BLOCK_LENGTH; ++n) {
        float sum = c[kept] * signal(n);
        for (uint32_t i = 1; i < taps; ++i) sum += c[kept - i] * signal(n + i);
        out[n] = sum;
    }
    // Going upwards matters when `kept` exceeds the block: with 40 kept and blocks of 32, state[0]
    // takes state[32] before that slot is refilled, and state[8] takes x[0].
    for (uint32_t i = 0; i < kept; ++i) state[i] = signal(i + VMR_BLOCK_LENGTH);
}

VMR_STRICT_IS_FLEX(blk_Liir1L);
void vmr_blk_Liir1L_flex(float* out, const float* in, const float* c, float* state) {
    vmr_blk_Liir1_shlLU_flex(out, in, c, state, 0);
}

VMR_STRICT_IS_FLEX(blk_Liir1_shlLU);
void vmr_blk_Liir1_shlLU_flex(float* out, const float* in, const float* c, float* state, uint32_t shift) {
    first_order(out, in, c, state, [factor = shift_left_factor(shift)](float y, uint32_t) { return y * factor; });
}

VMR_STRICT_IS_FLEX(blk_Liir1_shl_addLL);
void vmr_blk_Liir1_shl_addLL_flex(float* out, const float* in, const float* add, const float* c, float* state) {
    first_order(out, in, c, state, [add](float y, uint32_t n) { return (y + y) + add[n]; });
}

VMR_STRICT_IS_FLEX(blk_Liir1xL);
void vmr_blk_Liir1xL_flex(float* out, const float* in, const float* c, vmr_blk_iir1x_state* state) {
    const double c0 = c[0], c1 = c[1], c2 = c[2];
    vmr_blk_iir1x_state past = *state;
    for (uint32_t n = 0; n < VMR_BLOCK_LENGTH; ++n) {
        // The whole new value is built from the old `past` before it is assigned. Feedback keeps
        // the double; only the output is rounded to float.
        past = {in[n], (c1 * double{past.previous_input} + c2 * past.previous_output) + c0 * double{in[n]}};
        out[n] = static_cast<float>(past.previous_output);
    }
    *state = past;
}

void vmr_blk_Liir2df1L_flex(float* out, const float* in, const float* c, float* state) {
    direct_form(out, in, c, state, [](float x1, float x2, float y1, float y2) { return ((y1 + y2) + x2) + x1; });
}

// Adds the input terms first, the flex twin the feedback terms. For the products x1 = 1, x2 = 0,
// y1 = 1e8, y2 = -1e8 the flex order gives 1 and this one 0.
void VMR_blk_Liir2df1L_strict(float* out, const float* in, const float* c, float* state) {
    direct_form(out, in, c, state, [](float x1, float x2, float y1, float y2) { return ((x2 + x1) + y1) + y2; });
}

VMR_STRICT_IS_FLEX(blk_Liir2ssv1L);
void vmr_blk_Liir2ssv1L_flex(float* out, const float* in, const float* c, float* state) {
    History<2> s(state);
    for (uint32_t n = 0; n < VMR_BLOCK_LENGTH; ++n) out[n] = rotation_step(s, c, in[n]);
}

TAV_ALIAS(vmr_blk_Liir2ssv1efL_flex, vmr_blk_Liir2ssv1L_flex);
TAV_ALIAS(VMR_blk_Liir2ssv1efL_strict, vmr_blk_Liir2ssv1L_flex);

// The second sample of each pair gives no output but must still advance the state.
VMR_STRICT_IS_FLEX(blk_Liir2ssv1_dsmpL);
void vmr_blk_Liir2ssv1_dsmpL_flex(float* out, const float* in, const float* c, float* state) {
    History<2> s(state);
    for (uint32_t n = 0; n < VMR_BLOCK_LENGTH; ++n) {
        out[n] = rotation_step(s, c, in[2 * n]);
        const float dropped = in[2 * n + 1];
        // The input term is added first here, so calling rotation_step and ignoring its result
        // could round differently.
        const float s0 = (c[1] * dropped + c[3] * s[0]) - c[4] * s[1];
        s[1] = (c[2] * dropped + c[3] * s[1]) + c[4] * s[0];
        s[0] = s0;
    }
}

// A zero follows each input sample. Two outputs per input overtake the reading position, so `out`
// may not be `in`.
VMR_STRICT_IS_FLEX(blk_Liir2ssv1_usmpL);
void vmr_blk_Liir2ssv1_usmpL_flex(float* out, const float* in, const float* c, float* state) {
    History<2> s(state);
    for (uint32_t n = 0; n < VMR_BLOCK_LENGTH; ++n) {
        out[2 * n] = rotation_step(s, c, in[n]);
        out[2 * n + 1] = rotation_step(s, c, 0.0f);
    }
}

VMR_STRICT_IS_FLEX(blk_Liir2ssv2L);
void vmr_blk_Liir2ssv2L_flex(float* out, const float* in, const float* c, float* state) {
    coupled_form(out, in, c, state, 1.0f, 2.0f);
}

VMR_STRICT_IS_FLEX(blk_Liir2ssv2L_inplace);
void vmr_blk_Liir2ssv2L_inplace_flex(float* x, const float* c, float* state) {
    vmr_blk_Liir2ssv2L_flex(x, x, c, state);
}

VMR_STRICT_IS_FLEX(blk_Liir2ssv2_shlLU);
void vmr_blk_Liir2ssv2_shlLU_flex(float* out, const float* in, const float* c, float* state, uint32_t shift) {
    // The extra 1 is the factor 2 of the output formula: a shift of 3 multiplies by 16.
    coupled_form(out, in, c, state, 1.0f, shift_left_factor(shift + 1));
}

// Because s[1] enters s[0] at a sixteenth, c[2] and c[4] must be 16 times those of the ssv2 form
// for the same response.
VMR_STRICT_IS_FLEX(blk_Liir2ssv3L_inplace);
void vmr_blk_Liir2ssv3L_inplace_flex(float* x, const float* c, float* state) {
    coupled_form(x, x, c, state, 0.0625f, 2.0f);
}

// The channels share one set of coefficients, but each needs a state of its own.
void VMR_blk_Liir2ssv3aLU_inplace(float* const* x, const float* c, float* const* states, uint32_t channels) {
    for (uint32_t channel = 0; channel < channels; ++channel) {
        vmr_blk_Liir2ssv3L_inplace_flex(x[channel], c, states[channel]);
    }
}

TAV_ALIAS(VMR_blk_Liir2ssv3aLU_inplace_strict, VMR_blk_Liir2ssv3aLU_inplace);

void VMR_blk_Lfir2L_setup(float* state) { VMR_blk_LfirUL_setup(state, 2); }
void VMR_blk_Lfir3L_setup(float* state) { VMR_blk_LfirUL_setup(state, 3); }
// The test for zero keeps taps - 1 from wrapping into a huge count.
void VMR_blk_LfirUL_setup(float* state, uint32_t taps) { std::fill_n(state, taps == 0 ? 0 : taps - 1, 0.0f); }
void VMR_blk_Liir1L_setup(float* state) { std::fill_n(state, 2, 0.0f); }
void VMR_blk_Liir1xL_setup(vmr_blk_iir1x_state* state) { *state = {}; }
void VMR_blk_Liir2df1L_setup(float* state) { std::fill_n(state, 4, 0.0f); }
void VMR_blk_Liir2ssL_setup(float* state) { std::fill_n(state, 2, 0.0f); }
TAV_ALIAS(VMR_blk_Liir2ssefL_setup, VMR_blk_Liir2ssL_setup);

void VMR_blk_Lfir2L_set_coef() {}
void VMR_blk_Lfir3L_set_coef() {}
void VMR_blk_LfirUL_set_coef() {}
void VMR_blk_Liir1L_set_coef() {}
void VMR_blk_Liir1xL_set_coef() {}
void VMR_blk_Liir2df1L_set_coef() {}
void VMR_blk_Liir2ssL_set_coef() {}
void VMR_blk_Liir2ssefL_set_coef() {}
