/*
 * Checks the second FFT interface and the cosine transforms against direct sums, against the
 * library's own kernels and against each other. The FFT tests all follow one path: query the
 * memory for a length and a set of flags, init a state in it, then call transforms through that
 * state. The cosine tests share one helper that computes the expected sums in double precision,
 * with offsets that select the type of transform. Inputs are seeded noise, so a failure repeats
 * exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp_aux/dct.h"
#include "dsp_aux/dct_tables.h"
#include "dsp_aux/fft_interface.h"
#include "support/dft.h"
#include "support/memory.h"
#include "support/meters.h"
#include "support/signals.h"

namespace tav::test {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(SecondFft, SupportDependsOnLengthAndRequest) {
    // Flags 1 to 8 stand for the four complex forms and 16 to 128 for the four real ones. Length
    // 960 has the complex forms only, so 15 passes and 16 does not, while 1024 takes all eight
    // bits and refuses a ninth. No flags at all is a valid request.
    const struct {
        uint32_t n;
        uint32_t flags;
        bool is_supported;
    } cases[] = {{2048, 0, true}, {4096, 0, false}, {1, 0, false},     {0, 0, false},      {7, 0, false},
                 {960, 15, true}, {960, 16, false}, {1024, 255, true}, {1024, 256, false}, {2, 1u << 31, false}};
    for (const auto& [n, flags, is_supported] : cases) {
        SCOPED_TRACE(testing::Message() << n << " with flags " << flags);
        // For an unsupported pair the query gives 0 bytes, and init must still refuse by returning
        // null.
        Memory memory(VMR_fft_state_query_mem(n, flags));
        EXPECT_EQ(VMR_fft_is_supported(n, flags), is_supported);
        EXPECT_EQ(VMR_fft_state_query_mem(n, flags) > 0, is_supported);
        EXPECT_EQ(VMR_fft_init(memory.get(), n, flags) != nullptr, is_supported);
    }
    // Length and flags are valid here, so the null memory alone causes the refusal.
    EXPECT_EQ(VMR_fft_init(nullptr, 64, 1), nullptr);
}

TEST(SecondFft, StateHoldsOnlyTheRequestedKernels) {
    // A real form runs on the complex kernel of the same direction and scaling, so bits 4 to 7
    // fill the same slots as bits 0 to 3. Bit 5, for example, gives 5 % 4 = 1 and sets only the
    // unscaled forward kernel.
    for (uint32_t bit = 0; bit < 8; ++bit) {
        Memory memory(VMR_fft_state_query_mem(64, 1 << bit));
        vmr_fft_state* state = VMR_fft_init(memory.get(), 64, 1 << bit);
        EXPECT_EQ(state->forward_scaled, bit % 4 == 0 ? vmr_fft_fwd_scl_64 : nullptr);
        EXPECT_EQ(state->forward_unscaled, bit % 4 == 1 ? vmr_fft_fwd_usc_64 : nullptr);
        EXPECT_EQ(state->inverse_scaled, bit % 4 == 2 ? vmr_fft_inv_scl_64 : nullptr);
        EXPECT_EQ(state->inverse_unscaled, bit % 4 == 3 ? vmr_fft_inv_usc_64 : nullptr);
        VMR_fft_shutdown(state);
        // Reading the state after shutdown is valid, because `memory` still owns its bytes.
        EXPECT_FALSE(state->forward_scaled || state->inverse_unscaled || state->n || state->flags);
    }
    VMR_fft_shutdown(nullptr);
}

TEST(SecondFft, ComplexFormsGiveTheLibrarysBitsExceptAtSixteenPoints) {
    const struct {
        decltype(&VMR_fft_CLfwd_scaledCL) transform;
        decltype(&VMR_r4_cplx_fwd_scaled) library_kernel;
    } forms[] = {{VMR_fft_CLfwd_scaledCL, VMR_r4_cplx_fwd_scaled},
                 {VMR_fft_CLfwd_unscaledCL, VMR_r4_cplx_fwd_unscaled},
                 {VMR_fft_CLinv_scaledCL, VMR_r4_cplx_inv_scaled},
                 {VMR_fft_CLinv_unscaledCL, VMR_r4_cplx_inv_unscaled}};
    // The lengths come from the library's own lists, so a length added there is tested here as
    // well.
    for (const uint32_t n :
         {TAV_FFT_POWERS_OF_TWO_TO_2048(TAV_FFT_LENGTH_OF) TAV_FFT_MIXED_RADIX_PLANS(TAV_FFT_LENGTH_OF)}) {
        Memory memory(VMR_fft_state_query_mem(n, 0x0F));
        const vmr_fft_state* state = VMR_fft_init(memory.get(), n, 0x0F);
        for (const auto& [transform, library_kernel] : forms) {
            ComplexSignal expected(n);
            ComplexSignal out(n);
            // Both calls get their own copy of the same noise, so a transform that works inside
            // its input cannot disturb the other.
            library_kernel(n)(expected.data(), complex_noise(n, 1).data());
            transform(state, out.data(), complex_noise(n, 1).data());
            // At 16 points the bits must differ, not merely be allowed to, so this also notices
            // when the two become equal. The tolerance below holds at every length.
            EXPECT_EQ(same_bits(out, expected), n != 16) << n;
            EXPECT_LE(deviation(out, widened(expected)).largest, 1e-6) << n;
        }
    }
}

TEST(SecondFft, OwnWorkspaceSparesTheInputAndAllowsInPlace) {
    for (uint32_t log2 = 1; log2 <= kMaxWorkKernelLog2; ++log2) {
        // The kernel table is indexed by the logarithm of the length, so entry 3 transforms 8
        // points.
        const ComplexSignal signal = complex_noise(1 << log2, 2);
        ComplexSignal in = signal;
        ComplexSignal out(in.size());
        ComplexSignal work(in.size());
        vmr_fft_cplx_inv_scl[log2](out.data(), in.data(), work.data());
        EXPECT_TRUE(same_bits(in, signal)) << log2;
        // A null input makes the kernel take its input from the output buffer. The result must
        // then equal the one above bit for bit.
        vmr_fft_cplx_inv_scl[log2](in.data(), nullptr, work.data());
        EXPECT_TRUE(same_bits(in, out)) << log2;
    }
}

TEST(SecondFft, RealFormsMatchTheDftAndReturn) {
    // A transform of n complex points takes 2n real samples, so n = 128 covers 256 of them.
    for (const uint32_t n : {2, 4, 8, 16, 128}) {
        Memory memory(VMR_fft_state_query_mem(n, 0xF0));
        const vmr_fft_state* state = VMR_fft_init(memory.get(), n, 0xF0);
        const Signal samples = uniform_noise(2 * n, n);
        for (const bool is_scaled : {false, true}) {
            Signal work = samples;
            ComplexSignal spectrum(n);
            (is_scaled ? VMR_fft_CLfwd_scaledL : VMR_fft_CLfwd_unscaledL)(state, spectrum.data(), work.data());
            // The scaled form divides by the number of real samples: for n = 128 the gain is 0.5 /
            // 128 = 1 / 256.
            EXPECT_LE(deviation(spectrum, packed_real_dft(samples), is_scaled ? 0.5 / n : 1).largest, 4e-7) << n;
            // Cleared, so that samples left over from the forward pass cannot pass for a result.
            // The inverse below has the opposite scaling to the forward pass, so that the round
            // trip has a gain of 1.
            work.assign(2 * n, 0);
            (is_scaled ? VMR_fft_Linv_unscaledCL : VMR_fft_Linv_scaledCL)(state, work.data(), spectrum.data());
            EXPECT_LE(residual_db(work, samples, 0), -125) << n;
        }
    }
}

// out[k] = gain times the sum of x[i] cos(pi (i + in_offset) (k + out_offset) / n), which covers every type of DCT.
void expect_cosine_sums(const Signal& out, const Signal& x, double in_offset, double out_offset, double gain) {
    Signal expected(x.size());
    for (size_t k = 0; k < x.size(); ++k) {
        double sum = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            sum += x[i] * std::cos(kPi * (i + in_offset) * (k + out_offset) / x.size());
        }
        expected[k] = static_cast<float>(gain * sum);
    }
    // Relative to the largest expected value, so outputs that nearly cancel are not held to a
    // precision of their own.
    const double tolerance = 1e-5 * peak(expected);
    for (size_t k = 0; k < x.size(); ++k) ASSERT_NEAR(out[k], expected[k], tolerance) << k << " of " << x.size();
}

// The length is the size of the sine table and must be even, since n real values go through an FFT
// of n / 2 points. An input offset of 0.5 gives type two, with output offset 0. An input offset of
// 0 gives type three, with output offset 0.5 and the first term at full weight.
void expect_dct2_and_dct3(std::span<const float> sines) {
    const auto n = static_cast<uint32_t>(sines.size());
    const struct {
        decltype(&vmr_dctII_scaled) transform;
        decltype(&_vmr_ldct2_scaled_iplu) in_place;
        double in_offset;
        double gain;
    } forms[] = {{vmr_dctII_unscaled, _vmr_ldct2_unscaled_iplu, 0.5, 1},
                 {vmr_dctII_scaled, _vmr_ldct2_scaled_iplu, 0.5, 1.0 / n},
                 {vmr_dctIII_scaled, _vmr_ldct3_scaled_iplu, 0, 1.0 / n}};
    for (const auto& form : forms) {
        Signal x = uniform_noise(n, n);
        Signal out(n);
        // The transform gets a copy because `x` is still needed, for the expected sums and then
        // for the in-place form.
        form.transform(nullptr, sines.data(), out.data(), Signal(x).data(), n);
        expect_cosine_sums(out, x, form.in_offset, 0.5 - form.in_offset, form.gain);
        // This overwrites `x`, so it has to follow the comparison with the sums. Both forms must
        // agree exactly.
        form.in_place(VMR_r4_cplx_fwd_pair(n / 2), sines.data(), x.data(), n);
        EXPECT_EQ(x, out);
    }
}

TEST(Dct, TypesTwoAndThreeMatchTheirCosineSums) {
    expect_dct2_and_dct3(vmr_dct_twiddle_table16_L4);
    expect_dct2_and_dct3(vmr_dct_twiddle_table16_L8);
    expect_dct2_and_dct3(vmr_dct_twiddle_table16_L12);
    expect_dct2_and_dct3(vmr_dct_twiddle_table16_L30);
    expect_dct2_and_dct3(vmr_dct_twiddle_table16_L48);
    expect_dct2_and_dct3(vmr_dct_twiddle_table16_L64);
}

// The direct sums take n * n cosines per form, which is about a million at length 1024.
TEST(DctLong, TypesTwoAndThreeMatchTheirCosineSums) {
    expect_dct2_and_dct3(vmr_dct_twiddle_table16_L960);
    expect_dct2_and_dct3(vmr_dct_twiddle_table16_L1024);
}

TEST(Dct, ModulationsAroundAnFftGiveTypeFour) {
    const struct {
        std::span<const float> pre_sines, pre_cosines, sines, cosines;
    } cases[] = {
        {vmr_dct_twiddle_table16_L8_1, vmr_dct_twiddle_table16_L8_2, vmr_dct_twiddle_table16_L8,
         vmr_dct_twiddle_table16_L8_cos},
        {vmr_dct_twiddle_table16_L12_1, vmr_dct_twiddle_table16_L12_2, vmr_dct_twiddle_table16_L12,
         vmr_dct_twiddle_table16_L12_cos},
        {vmr_dct_twiddle_table16_L15_1, vmr_dct_twiddle_table16_L15_2, vmr_dct_twiddle_table16_L15,
         vmr_dct_twiddle_table16_L15_cos},
    };
    for (const auto& [pre_sines, pre_cosines, sines, cosines] : cases) {
        // The tables have one entry per complex point, so the transform covers 2n real values: 16,
        // 24 and 30.
        const auto n = static_cast<uint32_t>(sines.size());
        const Signal x = uniform_noise(2 * n, n);
        ComplexSignal modulated(n);
        ComplexSignal spectrum(n);
        vmr_dct4_premodulation(modulated.data(), x.data(), pre_sines.data(), pre_cosines.data(), n);
        VMR_r4_cplx_fwd_unscaled(n)(spectrum.data(), modulated.data());

        Signal out(2 * n);
        // The shift sets the gain to 2^(shift - 1), so a shift of -1 gives 0.25.
        vmr_dct4_postmodulation_shl(out.data(), spectrum.data(), sines.data(), cosines.data(), -1, n);
        double gain = 0.25;
        expect_cosine_sums(out, x, 0.5, 0.5, gain);
        // The order matters, because the gain doubles before each comparison: 0.5, 1, then 2. All
        // of them read the same spectrum, so no postmodulation may change it.
        for (const auto post :
             {vmr_dct4_postmodulation_shl0, vmr_dct4_postmodulation_shl1, vmr_dct4_postmodulation_shl2}) {
            post(out.data(), spectrum.data(), sines.data(), cosines.data(), n);
            expect_cosine_sums(out, x, 0.5, 0.5, gain *= 2);
        }
    }
}

TEST(Dct, TablesThatNoRoutineReadsFollowTheirFormulas) {
    // The tables with a 1 in their name start one step later: the sine ends on sin(pi / 2) = 1 and
    // the cosine on 0. The tolerance is about half the spacing of floats just below 1, so the
    // entries must be correctly rounded there.
    for (size_t i = 0; i < 640; ++i) {
        ASSERT_NEAR(vmr_dct_twiddle_table16_rev_L640[i], std::cos(kPi * i / 1280), 3e-8);
        ASSERT_NEAR(vmr_dct_twiddle_table16_1_L640[i], std::sin(kPi * (i + 1) / 1280), 3e-8);
        ASSERT_NEAR(vmr_dct_twiddle_table16_rev_1_L640[i], std::cos(kPi * (i + 1) / 1280), 3e-8);
    }
}

}  // namespace
}  // namespace tav::test
