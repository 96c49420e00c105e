/*
 * Checks complex and real transforms against slow reference transforms, and pins down what a
 * tolerance cannot see: output bits, rounding residues, the precision of one twiddle and the
 * addresses of the plan tables. The complex tests send kernels through run, which supplies guarded
 * copies of the buffers, and compare the result with a Spectrum or with another kernel's bits. One
 * list of lengths drives the accuracy, checksum and lookup tests, so its order is part of what
 * they expect.
 */
#include "dsp/fft/fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "dsp/fft/real_fft.h"
#include "dsp/fft/single_stages.h"
#include "dsp/fft/twiddles.h"
#include "dsp/power_of_half.h"
#include "support/dft.h"
#include "support/signals.h"

namespace tav::test {
namespace {

// The order matters: the lookup test uses a length's position here as its index in
// vmr_r4_fwd_pairs and vmr_r4_inv_pairs, and takes what follows the first twelve entries, the
// powers of two, as the list of other lengths.
constexpr int32_t kLengths[] = {2,   4,   8,   16,  32,  64,  128, 256, 512, 1024, 2048, 4096, 6,   12,  15,
                                20,  24,  30,  36,  40,  45,  48,  60,  72,  80,   90,   96,   120, 144, 160,
                                180, 192, 240, 288, 320, 360, 384, 480, 576, 640,  720,  768,  960};

// On buffers that are aligned to 8 bytes and no more, end where the data ends, and hold NaN where nothing was put.
ComplexSignal run(vmr_fft_kernel kernel, const ComplexSignal& signal) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    ComplexSignal in(signal.size() + 1, {kNan, kNan});
    ComplexSignal out = in;
    // The kernel gets a copy because it may use its input as workspace, as the stage-by-stage
    // versions further down do. A read of element 0 brings NaN into the sums, and an output the
    // kernel skips stays NaN and fails the comparison.
    std::copy(signal.begin(), signal.end(), in.begin() + 1);
    kernel(&out[1], &in[1]);
    return {out.begin() + 1, out.end()};
}

void expect_dft(int32_t n) {
    SCOPED_TRACE(n);
    // Powers of two get half the error allowance, except 16, whose twiddles hold six decimals.
    const double max_rms = std::has_single_bit(static_cast<uint32_t>(n)) && n != 16 ? 4e-7 : 8e-7;
    const ComplexSignal signal = complex_noise(n, n);
    const Spectrum forward = dft(signal);
    Spectrum inverse = forward;
    // The unnormalised inverse has the forward bin n - k at bin k, so turning round all bins after
    // bin 0 gives its reference. For n = 4 the order becomes 0, 3, 2, 1.
    std::reverse(inverse.begin() + 1, inverse.end());
    for (const Deviation error : {deviation(run(VMR_r4_cplx_fwd_unscaled(n), signal), forward),
                                  deviation(run(VMR_r4_cplx_fwd_scaled(n), signal), forward, 1.0 / n),
                                  deviation(run(VMR_r4_cplx_inv_unscaled(n), signal), inverse),
                                  deviation(run(VMR_r4_cplx_inv_scaled(n), signal), inverse, 1.0 / n)}) {
        EXPECT_LE(error.rms, max_rms);
        EXPECT_LE(error.largest, 2e-6);
    }
    const ComplexSignal returned = run(VMR_r4_cplx_inv_scaled(n), run(VMR_r4_cplx_fwd_unscaled(n), signal));
    EXPECT_LE(deviation(returned, widened(signal)).largest, 4e-6 / std::numbers::sqrt2);
}

// The reference costs n^2; the longer lengths are tied to it on the other machines by their checksum.
constexpr int32_t kLongestQuickDft = 512;

TEST(Fft, MatchesTheDft) {
    for (const int32_t n : kLengths) {
        if (n <= kLongestQuickDft) expect_dft(n);
    }
}

TEST(FftLong, MatchesTheDft) {
    for (const int32_t n : kLengths) {
        if (n > kLongestQuickDft) expect_dft(n);
    }
}

TEST(Fft, GivesTheSameBitsOnEveryMachine) {
    uint32_t checksum = 0;
    for (const int32_t n : kLengths) {
        const ComplexSignal signal = complex_noise(n, 1);
        for (const vmr_fft_pair* pair : {VMR_r4_cplx_fwd_pair(n), VMR_r4_cplx_inv_pair(n)}) {
            for (const vmr_fft_kernel kernel : *pair) {
                for (const vmr_complex x : run(kernel, signal)) {
                    // Multiplying before each addition makes the sum depend on order as well as
                    // values: the first number gives 31 * re + im of its bit patterns. Unsigned
                    // arithmetic wraps modulo 2^32. Changing the lengths, their order or the noise
                    // needs a new constant.
                    checksum = (checksum * 31 + std::bit_cast<uint32_t>(x.re)) * 31 + std::bit_cast<uint32_t>(x.im);
                }
            }
        }
    }
    EXPECT_EQ(checksum, 2274448608u);
}

// What rounding leaves in bins n/5 and 2n/5 depends on the order of the stages, the sums and the scaling.
TEST(Fft, ConstantInputLeavesTheResiduesOfItsPlan) {
    const struct {
        int32_t n;
        int form;
        float fifth;
        float two_fifths;
    } cases[] = {
        {20, kUnscaledKernel, 0, 0},
        {20, kScaledKernel, -0x1p-26f, -0x1p-25f},
        {80, kScaledKernel, -0x1p-26f, -0x1p-25f},
        {120, kUnscaledKernel, -0x1p-20f, 0},
        {120, kScaledKernel, 0x1p-27f, 0},
        {180, kUnscaledKernel, -0x1p-19f, -0x1p-18f},
        {240, kUnscaledKernel, -0x1p-19f, 0},
        {360, kUnscaledKernel, -0x1p-18f, -0x1p-17f},
        {480, kUnscaledKernel, -0x1p-18f, 0},
        {640, kScaledKernel, -0x1p-26f, -0x1p-25f},
        {720, kUnscaledKernel, -0x1p-17f, -0x1p-16f},
        {960, kUnscaledKernel, -0x1p-17f, 0},
        {960, kScaledKernel, 0x1p-27f, 0},
    };
    for (const auto& [n, form, fifth, two_fifths] : cases) {
        // Bins not set below must be exactly zero. For n = 20 the residues belong in bins 4 and
        // 16, and 8 and 12. The pattern is the same at k and n - k, so it serves both directions.
        Spectrum expected(n);
        expected[0] = form == kScaledKernel ? 1 : n;
        expected[n / 5] = expected[4 * n / 5] = fifth;
        expected[2 * n / 5] = expected[3 * n / 5] = two_fifths;
        for (const vmr_fft_pair* pair : {VMR_r4_cplx_fwd_pair(n), VMR_r4_cplx_inv_pair(n)}) {
            EXPECT_TRUE(widened(run((*pair)[form], ComplexSignal(n, {1, 0}))) == expected) << n << " form " << form;
        }
    }
}

TEST(Fft, SixteenPointsUseSixDecimals) {
    ComplexSignal impulse(16);
    impulse[1] = {1, 0};
    const vmr_complex bin = run(VMR_r4_fft_16, impulse)[1];
    EXPECT_EQ(bin.re, 0.92388f);
    EXPECT_EQ(bin.im, -0.382683f);
}

// The stages follow the factors of the length. For 45 = 5 * 3 * 3 the data goes from in to out,
// back to in and to out again, and the last stage applies 1/45. For 30 the last stage gets no
// source, because the first left its result in out.
TEST(Fft, SingleStagesAddUpToTheKernels) {
    const struct {
        int32_t n;
        vmr_fft_kernel kernel;
        vmr_fft_kernel by_stages;
    } cases[] = {
        {32, VMR_r4_inv_fft_32,
         [](vmr_complex* out, vmr_complex* in) {
             fft_first8_inv(in, in, 32);
             fft_last4_inv(out, in, 32);
         }},
        {30, VMR_r4_fft_30,
         [](vmr_complex* out, vmr_complex* in) {
             fwd_cmplx_fft_first_stage_radix6_flex_unscaled(out, in, 30);
             fwd_cmplx_fft_last_stage_radix5_flex_unscaled(out, nullptr, fft::vmr_r4_twiddles_30.data(), 30);
         }},
        {45, VMR_r4_inv_fft_45_s,
         [](vmr_complex* out, vmr_complex* in) {
             inv_cmplx_fft_first_stage_radix5_flex_unscaled(out, in, 45);
             inv_cmplx_fft_mid_stage_radix3_flex_unscaled(in, out, fft::vmr_r4_twiddles_15.data(), 45, 5);
             inv_cmplx_fft_last_stage_radix3_flex_scale_all(out, in, fft::vmr_r4_twiddles_45.data(), 45, 1.0f / 45);
         }},
    };
    for (const auto& [n, kernel, by_stages] : cases) {
        EXPECT_TRUE(same_bits(run(by_stages, complex_noise(n, 1)), run(kernel, complex_noise(n, 1)))) << n;
    }
}

TEST(Fft, GettersKnowExactlyTheSupportedLengths) {
    for (int32_t n = -4; n <= 8192; ++n) {
        // A length that is not found yields the size of the list: 5 gives 43 and counts as
        // unsupported, while 6 gives 12.
        const size_t entry = std::ranges::find(kLengths, n) - kLengths;
        const bool is_supported = entry < std::size(kLengths);
        ASSERT_EQ(VMR_r4_cplx_fwd_pair(n), is_supported ? &vmr_r4_fwd_pairs[entry] : nullptr) << n;
        ASSERT_EQ(VMR_r4_cplx_inv_pair(n), is_supported ? &vmr_r4_inv_pairs[entry] : nullptr) << n;
        ASSERT_EQ(VMR_r4_cplx_inv_scaled(n) != nullptr, is_supported) << n;
        ASSERT_EQ(vmr_valid_pair_ptr(VMR_r4_cplx_fwd_pair(n)), is_supported) << n;
    }
    EXPECT_TRUE(std::ranges::equal(std::span(vmr_non_power_two_lengths, vmr_num_of_non_power_two_lengths),
                                   std::span(kLengths).subspan(12)));
}

// Turns 2n real samples into n packed bins and back. In each row the factor 1/(2n) sits in either
// the inverse or the forward form, so the round trip must return the samples unscaled.
void expect_real_dft(int32_t n) {
    SCOPED_TRACE(n);
    const Signal samples = uniform_noise(2 * n, n);
    const Spectrum expected = packed_real_dft(samples);
    const struct {
        decltype(&VMR_r4_rfft_nn) forward;
        decltype(&VMR_r4_rsplit_fft_nn) forward_from_halves;
        decltype(&VMR_r4_inv_rfft_nn) inverse;
        double gain;
    } forms[] = {{VMR_r4_rfft_nn, VMR_r4_rsplit_fft_nn, VMR_r4_inv_rfft_nn_s, 1},
                 {VMR_r4_rfft_nn_s, VMR_r4_rsplit_fft_nn_s, VMR_r4_inv_rfft_nn, 0.5 / n},
                 {VMR_r4_rfft_nn_s, VMR_r4_rsplit_fft_nn_s, VMR_r4_inv_rfft_half_n, 0.5 / n}};
    for (const auto& form : forms) {
        Signal work = samples;
        ComplexSignal spectrum(n);
        form.forward(work.data(), spectrum.data(), n);
        EXPECT_LE(deviation(spectrum, expected, form.gain).largest, 1e-6);

        ComplexSignal from_halves(n);
        form.forward_from_halves(&samples[n], &samples[0], from_halves.data(), n);
        EXPECT_TRUE(same_bits(from_halves, spectrum));

        Signal returned(2 * n);
        form.inverse(spectrum.data(), returned.data(), n);
        for (int32_t t = 0; t < 2 * n; ++t) ASSERT_NEAR(returned[t], samples[t], 2e-6) << t;
    }
}

TEST(RealFft, MatchesTheDftAndReturns) {
    for (int32_t n = 2; n <= 256; n *= 2) expect_real_dft(n);
}

TEST(RealFftLong, MatchesTheDftAndReturns) {
    for (int32_t n = 512; n <= 4096; n *= 2) expect_real_dft(n);
}

// The null pointers are the check: a length that is let through would make the transform
// dereference them.
TEST(RealFft, OtherLengthsTouchNothing) {
    for (const int32_t n : {-2, 0, 1, 6, 8192}) {
        VMR_r4_rfft_nn(nullptr, nullptr, n);
        VMR_r4_rsplit_fft_nn(nullptr, nullptr, nullptr, n);
        VMR_r4_inv_rfft_nn(nullptr, nullptr, n);
    }
}

// Bits 15 and above drop out: 32768 acts as 0 and gives 1, and -1, with all bits set, acts as
// 32767.
TEST(PowerOfHalf, FollowsTheLowFifteenBits) {
    for (int32_t x = 0; x < 32768; x += 7) ASSERT_NEAR(VMR_Lpow05I16(x), std::exp2(-x / 32768.0), 2e-7) << x;
    EXPECT_EQ(VMR_Lpow05I16(0), 1.0f);
    EXPECT_EQ(VMR_Lpow05I16(16384), 0.707106769f);
    EXPECT_EQ(VMR_Lpow05I16(32768), 1.0f);
    EXPECT_EQ(VMR_Lpow05I16(-1), VMR_Lpow05I16(32767));
}

}  // namespace
}  // namespace tav::test
