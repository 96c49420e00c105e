/*
 * Checks block, vector and complex primitives against plain formulas, mostly in place, since that
 * is where writing an output too early spoils an input. Stateful filters run block by block over a
 * longer signal through by_blocks, and their output is compared with a recurrence computed in
 * double precision over the whole signal, so an error at a block seam shows up. States and buffers
 * often start as NaN or some non-zero value, which makes the setup calls part of the test: each
 * must run before its filter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <vector>

#include "dsp/primitives/block.h"
#include "dsp/primitives/block_delay.h"
#include "dsp/primitives/block_envelope.h"
#include "dsp/primitives/block_filter.h"
#include "dsp/primitives/block_mix.h"
#include "dsp/primitives/complex_vector.h"
#include "dsp/primitives/vector.h"
#include "support/signals.h"

namespace tav::test {
namespace {

// Several numbers below, such as the ramp's 63 and 64 and sample 95 of three blocks, fit a block
// of 32 samples.
constexpr size_t kBlock = VMR_BLOCK_LENGTH;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// `run` works in place on a copy of `x`; `expected` gives element i.
#define EXPECT_ELEMENTS(x, run, expected)                                                           \
    {                                                                                               \
        Signal result = x;                                                                          \
        float* io = result.data();                                                                  \
        run;                                                                                        \
        for (size_t i = 0; i < result.size(); ++i) ASSERT_NEAR(io[i], expected, 4e-6) << #run << i; \
    }

TEST(BlockPrimitives, MatchTheirFormulasInPlace) {
    const Signal a = uniform_noise(kBlock, 1), b = uniform_noise(kBlock, 2), c = uniform_noise(kBlock, 3);
    const float pair[] = {-0.25f, 0.5f};
    EXPECT_ELEMENTS(a, VMR_BLmaxBLL_inplace_strict(io, 0.1f), std::max(a[i], 0.1f));
    EXPECT_ELEMENTS(a, vmr_BLsaddBLL_flex(io, io, 0.5f), a[i] + 0.5f);
    EXPECT_ELEMENTS(a, vmr_BLmpyBLS_inplace_flex(io, 3.0f), a[i] * 3);
    EXPECT_ELEMENTS(a, VMR_BLmpy_scale_xBLSU_strict(io, io, 0.5f, 8), a[i] * 128);
    EXPECT_ELEMENTS(a, vmr_blk_LabsL_flex(io, io), std::abs(a[i]));
    EXPECT_ELEMENTS(a, vmr_blk_LclipL_flex(io, pair, io), std::clamp(a[i], pair[0], pair[1]));
    EXPECT_ELEMENTS(a, vmr_blk_LcmpLL_flex(io, pair, io, b.data()), pair[b[i] >= a[i]]);
    EXPECT_ELEMENTS(a, vmr_blk_LmaxLL_flex(io, io, b.data()), std::max(a[i], b[i]));
    EXPECT_ELEMENTS(a, vmr_blk_LminLL_flex(io, io, b.data()), std::min(a[i], b[i]));
    EXPECT_ELEMENTS(a, vmr_blk_LmaxLLL_flex(io, io, b.data(), c.data()), std::max({a[i], b[i], c[i]}));
    EXPECT_ELEMENTS(a, vmr_blk_LminLLL_flex(io, io, b.data(), c.data()), std::min({a[i], b[i], c[i]}));
    EXPECT_ELEMENTS(a, vmr_blk_LsaddLL_flex(io, io, b.data()), a[i] + b[i]);
    EXPECT_ELEMENTS(a, vmr_blk_LsubLL_flex(io, b.data(), io), b[i] - a[i]);
    EXPECT_ELEMENTS(a, vmr_blk_Lmpy_shlLLU_flex(io, io, b.data(), 2), a[i] * b[i] * 4);
    EXPECT_ELEMENTS(a, vmr_blk_Lmpy_shlLSU_flex(io, io, b.data(), -2), a[i] * b[i] / 4);

    // The first call leaves (a - b) / 2 in io and turns mid from a into (a + b) / 2. Its check
    // sees io alone; mid is verified by the next call, which adds it to a. The two lines must
    // therefore stay in this order.
    Signal mid = a;
    EXPECT_ELEMENTS(b, vmr_blk_LLshuffleLL_inplace_flex(mid.data(), io), (a[i] - b[i]) / 2);
    EXPECT_ELEMENTS(a, vmr_blk_LLdeshuffleLL_inplace_flex(io, mid.data()), a[i] + (a[i] + b[i]) / 2);
}

TEST(BlockPrimitives, MixersWeighEveryInputAndWriteZerosForNone) {
    const Signal all = uniform_noise(6 * kBlock, 4), gains = uniform_noise(6, 5), first(&all[0], &all[kBlock]);
    const float* g = gains.data();
    const auto x = [&](size_t input) { return &all[input * kBlock]; };
    const auto sum = [&](size_t inputs, size_t i) {
        double total = 0;
        for (size_t input = 0; input < inputs; ++input) total += g[input] * x(input)[i];
        return total;
    };
    EXPECT_ELEMENTS(first, vmr_blk_LmixL_flex(io, g, io), sum(1, i));
    EXPECT_ELEMENTS(first, vmr_blk_LmixLLLL_flex(io, g, io, x(1), x(2), x(3)), sum(4, i));
    EXPECT_ELEMENTS(first, vmr_blk_Lmix_shlULLL_flex(io, g, -2, io, x(1), x(2)), sum(3, i) / 4);
    EXPECT_ELEMENTS(first, VMR_blk_LmixnL_strict(io, g, 5, io, x(1), x(2), x(3), x(4)), sum(5, i));
    // Here the shift comes before the number of inputs: 1 doubles the sum of 2 inputs. The form
    // below takes the count first and the shift last, and finds its inputs one block apart from a
    // single pointer.
    EXPECT_ELEMENTS(first, VMR_blk_Lmix_shlUnL(io, g, 1, 2, io, x(1)), sum(2, i) * 2);
    for (uint32_t n = 0; n <= 6; ++n) EXPECT_ELEMENTS(first, VMR_blk_Lmix_shlaL(io, g, n, x(0), 1), sum(n, i) * 2);
    EXPECT_ELEMENTS(first, VMR_blk_LmixnL(io, nullptr, 0), 0);
}

using BlockFilter = std::function<void(float* io)>;

// Hands the filter one block after another, in order, so its state carries over the seams. The
// length must be a multiple of the block, or the last call would run past the end.
Signal by_blocks(Signal signal, const BlockFilter& filter) {
    for (size_t start = 0; start < signal.size(); start += kBlock) filter(&signal[start]);
    return signal;
}

// y[n] = sum forward[k] x[n - k] + sum feedback[k] y[n - 1 - k]
std::vector<double> recurrence(const Signal& x, const Signal& forward, const Signal& feedback = {}) {
    std::vector<double> y(x.size());
    for (size_t n = 0; n < x.size(); ++n) {
        for (size_t k = 0; k < forward.size() && k <= n; ++k) y[n] += double{forward[k]} * x[n - k];
        for (size_t k = 0; k < feedback.size() && k < n; ++k) y[n] += feedback[k] * y[n - 1 - k];
    }
    return y;
}

void expect_close(const Signal& actual, const std::vector<double>& expected, double gain = 1) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t n = 0; n < actual.size(); ++n) ASSERT_NEAR(actual[n], gain * expected[n], 1e-5) << n;
}

// Each test gets a new fixture, so state starts as NaN; a setup that leaves a used cell unset
// turns the output into NaN. The last three coefficients serve as feedback in the second-order
// forms.
class BlockFilters : public testing::Test {
protected:
    const Signal x = uniform_noise(4 * kBlock, 6);
    const float c[5] = {0.3f, -0.2f, 0.5f, 0.4f, -0.35f};
    float state[4] = {kNan, kNan, kNan, kNan};

    // The transfer function of s <- A s + (c1, c2) x, y = 2 (s0 + tap s1 - c0 x), for A = [c3 upper; c4 c3].
    std::vector<double> state_space(const Signal& input, float upper, float tap) const {
        // The output uses the state from before the update, so x reaches it through the state one
        // sample late at the earliest. Expanding C (zI - A)^-1 B gives b1 and b2 over 1 - trace
        // z^-1 + determinant z^-2; bringing -c0 to the same denominator adds the c0 terms. For
        // upper = 1 the trace is 0.8 and the determinant 0.16 + 0.35 = 0.51.
        const float trace = 2 * c[3], determinant = c[3] * c[3] - upper * c[4];
        const float b1 = c[1] + tap * c[2];
        const float b2 = upper * c[2] - c[3] * c[1] + tap * (c[4] * c[1] - c[3] * c[2]);
        return recurrence(input, {-2 * c[0], 2 * (b1 + c[0] * trace), 2 * (b2 - c[0] * determinant)},
                          {trace, -determinant});
    }

    Signal run(void (*setup)(float*), void (*filter)(float*, const float*, const float*, float*)) {
        // Clears what the previous filter of the same test left behind.
        setup(state);
        return by_blocks(x, [&](float* io) { filter(io, io, c, state); });
    }
};

TEST_F(BlockFilters, FirFiltersConvolveAcrossSeamsAlsoWithMoreTapsThanABlock) {
    expect_close(run(VMR_blk_Lfir2L_setup, vmr_blk_Lfir2L_flex), recurrence(x, {c[0], c[1]}));
    expect_close(run(VMR_blk_Lfir3L_setup, vmr_blk_Lfir3L_flex), recurrence(x, {c[0], c[1], c[2]}));
    // The history holds inputs, not outputs, although the filter has overwritten the block in
    // place.
    EXPECT_EQ(state[0], x.back());
    // The history has one value fewer than the taps: 2, 32, 33 and 79. With blocks of 32 that is
    // less than a block, exactly one, one more, and more than two blocks.
    for (const uint32_t taps : {3, 33, 34, 80}) {
        const Signal coefs = uniform_noise(taps, taps);
        Signal history(taps - 1, kNan);
        VMR_blk_LfirUL_setup(history.data(), taps);
        const auto filter = [&](float* io) { vmr_blk_LfirUL_flex(io, io, taps, coefs.data(), history.data()); };
        expect_close(by_blocks(x, filter), recurrence(x, coefs));
    }
    // With no taps, taps - 1 would wrap round to a huge count; the setup must write nothing, so
    // the value from above survives.
    VMR_blk_LfirUL_setup(state, 0);
    EXPECT_EQ(state[0], x.back());
}

TEST_F(BlockFilters, DirectFormsFollowTheirRecurrences) {
    const auto first_order = recurrence(x, {c[0], c[1]}, {c[2]});
    expect_close(run(VMR_blk_Liir1L_setup, vmr_blk_Liir1L_flex), first_order);
    VMR_blk_Liir1L_setup(state);
    expect_close(by_blocks(x, [&](float* io) { vmr_blk_Liir1_shlLU_flex(io, io, c, state, 3); }), first_order, 8);
    VMR_blk_Liir1L_setup(state);
    // This form adds twice the filtered signal to its input. Over the common denominator, 1 + 2
    // (c0 + c1 z^-1) / (1 - c2 z^-1) has the numerator 1 + 2 c0 = 1.6 and 2 c1 - c2 = -0.9.
    expect_close(by_blocks(x, [&](float* io) { vmr_blk_Liir1_shl_addLL_flex(io, io, io, c, state); }),
                 recurrence(x, {2 * c[0] + 1, 2 * c[1] - c[2]}, {c[2]}));
    vmr_blk_iir1x_state wide{1, 1};
    VMR_blk_Liir1xL_setup(&wide);
    expect_close(by_blocks(x, [&](float* io) { vmr_blk_Liir1xL_flex(io, io, c, &wide); }), first_order);
    for (const auto biquad : {vmr_blk_Liir2df1L_flex, VMR_blk_Liir2df1L_strict}) {
        // The first feedback coefficient is stored halved: 0.4 acts as 0.8.
        expect_close(run(VMR_blk_Liir2df1L_setup, biquad), recurrence(x, {c[0], c[1], c[2]}, {2 * c[3], c[4]}));
    }
}

// The forms differ in how the first state hears the second, by -c4, 1 or 1/16, and in whether the
// second state reaches the output (tap 1) or not (tap 0). A shift of -1 halves the output but
// leaves the recurrence alone.
TEST_F(BlockFilters, StateSpaceFormsHaveTheirTransferFunctions) {
    expect_close(run(VMR_blk_Liir2ssefL_setup, vmr_blk_Liir2ssv1efL_flex), state_space(x, -c[4], 1));
    expect_close(run(VMR_blk_Liir2ssL_setup, vmr_blk_Liir2ssv2L_flex), state_space(x, 1, 0));
    VMR_blk_Liir2ssL_setup(state);
    expect_close(by_blocks(x, [&](float* io) { vmr_blk_Liir2ssv2_shlLU_flex(io, io, c, state, -1); }),
                 state_space(x, 1, 0), 0.5);
    VMR_blk_Liir2ssL_setup(state);
    float* states[] = {state};
    expect_close(by_blocks(x, [&](float* io) { VMR_blk_Liir2ssv3aLU_inplace(&io, c, states, 1); }),
                 state_space(x, 1.0f / 16, 0));
}

// Upsampling must equal filtering the input with a zero after each sample, with no gain to make up
// for them: a block in gives two out. Downsampling filters at the full rate and keeps the even
// samples, so two blocks in give one out.
TEST_F(BlockFilters, ResamplersAreThePlainSectionAtTheHigherRate) {
    Signal stuffed(2 * x.size()), up(2 * x.size()), down(x.size() / 2);
    for (size_t n = 0; n < x.size(); ++n) stuffed[2 * n] = x[n];
    VMR_blk_Liir2ssL_setup(state);
    for (size_t n = 0; n < x.size(); n += kBlock) vmr_blk_Liir2ssv1_usmpL_flex(&up[2 * n], &x[n], c, state);
    expect_close(up, state_space(stuffed, -c[4], 1));

    VMR_blk_Liir2ssL_setup(state);
    for (size_t n = 0; n < down.size(); n += kBlock) vmr_blk_Liir2ssv1_dsmpL_flex(&down[n], &x[2 * n], c, state);
    const auto full_rate = state_space(x, -c[4], 1);
    for (size_t n = 0; n < down.size(); ++n) ASSERT_NEAR(down[n], full_rate[2 * n], 1e-5);
}

// The attack goes half the way to 1 per sample: 0.5, then 0.75. The input drops to zero after
// sample 39, where the follower is almost at 1, so sample 89 has decayed 50 times by 0.99, to
// about 0.605. The starting values 5 and 9 must be wiped by the setups.
TEST(BlockEnvelopes, FollowersRiseFastAndFallSlowly) {
    Signal burst(3 * kBlock);
    std::fill_n(burst.begin(), 40, 1.0f);
    const float c[] = {0.5f, 0.01f, 0.8f};
    double state = 5;
    VMR_blk_Lattack_decay_iir1L_setup(&state);
    const Signal y = by_blocks(burst, [&](float* io) { vmr_blk_Lattack_decay_iir1L_flex(io, io, c, &state); });
    EXPECT_EQ(y[1], 0.75f);
    EXPECT_NEAR(y[89], std::pow(0.99, 50), 1e-5);
    VMR_blk_Lattack_decay_peak_iir1L_setup(&state);
    EXPECT_EQ(by_blocks(burst, [&](float* io) { vmr_blk_Lattack_decay_peak_iir1L_flex(io, io, c, &state); })[0], 0.8f);

    const float bounds[] = {35.5f, 2.5f};
    float sum = 9;
    VMR_blk_LintegrateL_setup(&sum);
    const Signal sums = by_blocks(burst, [&](float* io) { vmr_blk_LintegrateL_flex(io, io, bounds, &sum); });
    // The upper bound comes first in the array. The first sum, 1, is lifted to 2.5; each sample
    // then adds 1, giving 34.5 at index 32, and the sum stops at 35.5, where the zeros that follow
    // leave it.
    EXPECT_EQ(Signal({sums[0], sums[32], sums[95]}), Signal({2.5f, 34.5f, 35.5f}));
}

TEST(BlockEnvelopes, CrossfadeRunsAlongItsRampAndStartsOver) {
    Signal ramp(2 * kBlock);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = i / 63.0f;
    vmr_blk_crossfade_state state;
    // The ramp lasts two blocks and the signal three, so the last block starts the ramp again and
    // falls back to a gain of 2.
    VMR_blk_Lcrossfade_gainLS_setup(&state, nullptr, ramp.size());
    const Signal gains = by_blocks(
        Signal(3 * kBlock, 1), [&](float* io) { vmr_blk_Lcrossfade_gainLS_flex(io, &state, io, ramp.data(), 2, 5); });
    for (size_t i = 0; i < gains.size(); ++i) ASSERT_NEAR(gains[i], 2 + 3 * ramp[i % 64], 1e-6);
}

TEST(BlockEnvelopes, ReciprocalConvergesAndRecoversFromSilence) {
    float state;
    VMR_blk_LnrrecipLU_setup(&state, 0);
    const Signal start = by_blocks(Signal(kBlock, 5), [&](float* io) { vmr_blk_LnrrecipLU_flex(io, io, 0, &state); });
    // The later values are Newton steps y (2 - x y): 0.25 (2 - 1.25) = 0.1875, then 0.19921875,
    // closing in on 0.2. From 0.5 that formula would give -0.25; the estimate is halved instead
    // and stays positive.
    EXPECT_EQ(Signal(&start[0], &start[4]), Signal({0.5f, 0.25f, 0.1875f, 0.19921875f}));

    Signal pause(12 * kBlock, 5);
    // At zero input a Newton step doubles the estimate, and six blocks of that would overflow a
    // float, so the estimate must stay bounded to recover. The shift of 2 makes the target 1 / (4
    // * 5) = 0.05.
    std::fill_n(pause.begin(), 6 * kBlock, 0.0f);
    VMR_blk_LnrrecipLU_setup(&state, 2);
    EXPECT_FLOAT_EQ(by_blocks(pause, [&](float* io) { vmr_blk_LnrrecipLU_flex(io, io, 2, &state); }).back(), 0.05f);
}

TEST(BlockDelay, DelaysByAnyCountAndClearsInPieces) {
    const Signal x = uniform_noise(12 * kBlock, 7);
    for (const uint32_t delay : {0, 5, 32, 33, 100}) {
        // The delay is rounded up to whole blocks and two blocks are added: 0 gives 64 samples and
        // 33 gives 128. A cell the clearing misses keeps its NaN and reaches the output.
        Signal buffer((delay + 63) / kBlock * kBlock + kBlock, kNan);
        vmr_blk_delay_state line;
        vmr_blk_delay_setup_flex(&line, buffer.data(), delay);
        // Clearing goes from the back to the front. Null starts it, each call returns where the
        // next has to go on, and null comes back when all is done. Pieces of 27 do not divide the
        // buffer: 64 samples take 27, 27 and 10.
        float* end = vmr_blk_delay_clear_flex(&line, nullptr, 27);
        EXPECT_EQ(end, &buffer[buffer.size() - 27]);
        while (end != nullptr) end = vmr_blk_delay_clear_flex(&line, end, 27);
        const Signal y = by_blocks(x, [&](float* io) {
            // The block goes in before it is read out, which a delay of zero depends on.
            vmr_blk_delayL_flex(&line, io);
            vmr_blk_LdelayU_flex(&line, io, delay);
        });
        for (size_t n = 0; n < x.size(); ++n) ASSERT_EQ(y[n], n < delay ? 0 : x[n - delay]) << delay;
    }
}

TEST(VectorPrimitives, CoverEveryLength) {
    for (uint32_t n = 0; n <= 12; ++n) {
        const Signal a = uniform_noise(n, 8), b = uniform_noise(n, 9);
        EXPECT_ELEMENTS(a, vmr_vec_LsetLU_flex(io, 2.0f, n), 2);
        EXPECT_ELEMENTS(a, vmr_vec_LmpyLSU_inplace_flex(io, 3.0f, n), 3 * a[i]);
        // The shift is capped at 60, so 100 gives 2^60.
        EXPECT_ELEMENTS(a, vmr_vec_LshlLIU_flex(io, b.data(), 100, n), b[i] * 0x1p60f);
        EXPECT_ELEMENTS(a, vmr_vec_LshlLIU_flex(io, b.data(), 0, n), b[i]);
        EXPECT_ELEMENTS(a, vmr_vec_LmaskLSU_flex(io, io, b.data(), n), a[i] * b[i]);
        EXPECT_ELEMENTS(a, vmr_vec_Lmask_rev_coefLSU_flex(io, a.data(), b.data(), n), a[i] * b[n - 1 - i]);

        double dot = 0, energy = 0;
        float largest = 0;
        for (uint32_t i = 0; i < n; ++i) {
            dot += double{a[i]} * b[i];
            energy += a[i] * a[i];
            largest = std::max(largest, std::abs(a[i]));
        }
        EXPECT_EQ(vmr_vec_Labs_maxLU_flex(a.data(), n), largest);
        // Exact equality holds because this form, like the loop above, sums in double from first
        // to last.
        EXPECT_EQ(vmr_vec_NdotLLU_flex(a.data(), b.data(), n), dot);
        EXPECT_NEAR(vmr_vec_LdotLLU_flex(a.data(), b.data(), n), dot, 1e-6);
        EXPECT_NEAR(vmr_vec_Lsum_sqrLUU_flex(a.data(), 2, n), energy / 4, 1e-6);
        if (n == 0) continue;
        EXPECT_NEAR(vmr_vec_Lmean_sqrLU_flex(a.data(), n), energy / n, 1e-6);
        // The strict forms are called with lengths of 4, 8 and 12 only.
        if (n % 4 != 0) continue;
        EXPECT_NEAR(VMR_vec_LdotLLU_strict(a.data(), b.data(), n), dot, 1e-6);
        EXPECT_NEAR(VMR_vec_Lsum_sqrLUU_strict(a.data(), 2, n), energy / 4, 1e-6);
        EXPECT_NEAR(VMR_vec_Lmean_sqrLU_strict(a.data(), n), energy / n, 1e-6);
    }
}

TEST(VectorPrimitives, HeadroomToleranceAndOverlap) {
    // Headroom is the number of doublings that keep the magnitude below 1: 0.25 allows one, 0.5
    // none. It is capped at 60, which is also the answer for zero and for an empty vector; 2^-70
    // would otherwise give 69. NaN gives 0.
    const std::pair<float, uint32_t> headrooms[] = {{0.0f, 60}, {0x1p-70f, 60}, {-0.3f, 1}, {0.25f, 1},
                                                    {0.5f, 0},  {3.0f, 0},      {kNan, 0}};
    for (const auto& [value, headroom] : headrooms) EXPECT_EQ(vmr_vec_UnormLU_flex(&value, 1), headroom) << value;
    EXPECT_EQ(vmr_vec_UnormLU_flex(nullptr, 0), 60u);

    const float a[] = {1, kNan, 3}, b[] = {1.5f, 0, 4};
    // The tolerance is inclusive, as 1 and 1.5 differ by exactly 0.5, and a NaN does not count as
    // a difference. The third pair differs by 1 and fails.
    EXPECT_EQ(vmr_vec_IeqLLU_flex(a, b, 0.5f, 2), 1);
    EXPECT_EQ(vmr_vec_IeqLLU_flex(a, b, 0.5f, 3), 0);

    Signal chain(6, 1);
    // The output lies one element ahead of the input, so each product is the next input and the
    // values double along the chain. Loading several inputs at once before storing would read the
    // old ones and give 2 instead.
    vmr_vec_LmaskLSU_flex(&chain[1], &chain[0], Signal(5, 2).data(), 5);
    EXPECT_EQ(chain, Signal({1, 2, 4, 8, 16, 32}));
}

TEST(ComplexPrimitives, MatchTheStandardComplexType) {
    // One group of four and a rest; the mixers' channels then lie 8 apart.
    constexpr uint32_t n = 7;
    const Signal noise = uniform_noise(2 * 8 * 7, 10), w = uniform_noise(14, 11);
    const auto* in = reinterpret_cast<const vmr_complex*>(noise.data());
    const auto at = [&](size_t channel, size_t i) {
        return std::complex<double>(in[8 * channel + i].re, in[8 * channel + i].im);
    };
    const vmr_complex* other = in + 8;
    vmr_complex out[n], second[n];
// Fills out with channel 0 before each run, so that run may work in place or accumulate onto it. a
// and b are read from the noise and thus stay unchanged by the call.
#define EXPECT_COMPLEX(run, expected)                                                                    \
    vmr_CLcopyCLU_flex(out, in, n);                                                                      \
    run;                                                                                                 \
    for (size_t i = 0; i < n; ++i) {                                                                     \
        [[maybe_unused]] const std::complex<double> a = at(0, i), b = at(1, i);                          \
        ASSERT_LT(std::abs(std::complex<double>(out[i].re, out[i].im) - (expected)), 1e-5) << #run << i; \
    }
    EXPECT_COMPLEX(vmr_CLzeroCLU_flex(out, n), 0.0);
    EXPECT_COMPLEX(vmr_CLaddCLCLU_flex(out, out, other, n), a + b);
    EXPECT_COMPLEX(vmr_CLsubCLCLU_flex(out, out, other, n), a - b);
    EXPECT_COMPLEX(vmr_CLdivCLCLU_flex(out, out, other, n), a / b);
    EXPECT_COMPLEX(vmr_CLmpyCLVSU_flex(out, out, w.data(), n), a * double{w[i]});
    EXPECT_COMPLEX(vmr_CLmpyCLCSU_flex(out, out, other, n), a * b);
    EXPECT_COMPLEX(vmr_CLmacCLCLU_flex(out, in, other, n), a + a * b);
    EXPECT_COMPLEX(vmr_CLmacCLLU_flex(out, other, 3, n), a + 3.0 * b);
    EXPECT_COMPLEX(vmr_CLrecipCLUU_flex(out, out, 1, n), 0.5 / a);
    EXPECT_COMPLEX(vmr_CLmpy_recipCLLIU_flex(out, out, 3, -1, n), 1.5 / a);
    EXPECT_COMPLEX(vmr_CLmpy_shlCLSIU_inplace_flex(out, 3, -1, n), 1.5 * a);
    EXPECT_COMPLEX(vmr_CLshlCLUU_flex(out, other, 0, n), b);
    EXPECT_COMPLEX(vmr_CLshrCLUU_flex(out, other, 2, n), b / 4.0);
    // The shift applies to each operand, so 1 gives a factor of 2 * 2 = 4; the squared magnitude
    // at the end behaves the same. Float 16 of the noise is where channel 1 begins.
    EXPECT_COMPLEX(vmr_cvec_Lmpy_conjLLIU_flex(&out->re, &noise[0], &noise[16], 1, n), 4.0 * a * std::conj(b));
    EXPECT_COMPLEX(vmr_CLmixCLCLSSU_flex(out, out, other, 2, 3, n), 2.0 * a + 3.0 * b);

    // Gains lie output after output: for six channels, output 1 uses gains 6 to 11.
    const auto mix = [&](size_t channels, size_t output, size_t i) {
        std::complex<double> sum;
        for (size_t channel = 0; channel < channels; ++channel) {
            sum += at(channel, i) * double{w[output * channels + channel]};
        }
        return sum;
    };
    EXPECT_COMPLEX(vmr_CLmix4CL4SU_flex(out, in, w.data(), n), mix(4, 0, i));
    EXPECT_COMPLEX(vmr_CLCLmix4CL8SU_flex(out, second, in, w.data(), n), mix(4, 0, i));
    // Only out is checked, so passing it as the second destination tests output 1 here; the call
    // above tests output 0.
    EXPECT_COMPLEX(vmr_CLCLmix6CL12SU_flex(second, out, in, w.data(), n), mix(6, 1, i));
    EXPECT_COMPLEX(vmr_CLCLmix7CL14SU_flex(second, out, in, w.data(), n), mix(7, 1, i));
    EXPECT_ELEMENTS(Signal(n), vmr_VLsquaredmagCLIU_flex(io, in, 1, n), 4 * std::norm(at(0, i)));
}

}  // namespace
}  // namespace tav::test
