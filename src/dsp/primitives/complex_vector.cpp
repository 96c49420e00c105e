/*
 * Applies arithmetic to vectors of complex samples. Most functions hand a generic lambda to
 * map_elements, which runs it on four lanes and then on single values, so a formula has to compile
 * for both and compute the same thing. Addition, subtraction and real gains use map_in_order
 * instead, which also copes with vectors that overlap in part. Shifts become one float factor
 * ahead of the loop. The mixers have a loop of their own, because each output element draws on
 * several channels of one array.
 */
#include "dsp/primitives/complex_vector.h"

#include <algorithm>
#include <array>

#include "dsp/primitives/elementwise.h"

using namespace tav;

namespace {

// C is either a single value or four lanes, and decltype picks the matching real type, so the
// divisor has to be of the same width as x.
template <Complex C>
C divided(C x, decltype(C::re) divisor) {
    return {x.re / divisor, x.im / divisor};
}

// Every input is read before any output is written, so an output may be one of the channels.
template <uint32_t Channels, size_t Outputs>
void mix_channels(std::array<vmr_complex*, Outputs> outs, const vmr_complex* in, const float* weights, uint32_t n) {
    // The distance between channels, which is not n itself: with n = 6, channel 1 starts at
    // element 8 and channel 2 at 16.
    const uint32_t stride = round_up_to_lanes(n);
    // `load` decides the width: the same body sums four elements or one, and the type of `sums`
    // follows from what `load` returns.
    const auto mix_at = [&](uint32_t i, auto load, auto store) {
        std::array<decltype(load(in)), Outputs> sums{};
        for (uint32_t channel = 0; channel < Channels; ++channel) {
            const auto x = load(in + channel * stride + i);
            for (size_t output = 0; output < Outputs; ++output) {
                // Weights lie output by output. With four channels, output 1 takes channel 2 at
                // weights[6].
                const auto term = x * weights[output * Channels + channel];
                // The first term is assigned, not added to zero, which would turn a negative zero
                // into a positive one.
                sums[output] = channel == 0 ? term : sums[output] + term;
            }
        }
        for (size_t output = 0; output < Outputs; ++output) store(outs[output] + i, sums[output]);
    };
    uint32_t i = 0;
    for (; i + kLanes <= n; i += kLanes) mix_at(i, Complex4::load, [](vmr_complex* to, Complex4 x) { x.store(to); });
    // The rest goes one by one, so that the padding is not read and nothing is written beyond n.
    for (; i < n; ++i) {
        mix_at(
            i, [](const vmr_complex* from) { return *from; }, [](vmr_complex* to, vmr_complex x) { *to = x; });
    }
}

void VMR_CLmix7CL7SU(vmr_complex* out, const vmr_complex* in, const float* weights, uint32_t n) {
    mix_channels<7>(std::array{out}, in, weights, n);
}

// A factor of one needs no arithmetic, only a copy, and not even that in place. The test out != x
// is required, because copy_n may not write to the start of its own source.
void scale_by_power_of_two(vmr_complex* out, const vmr_complex* x, float factor, uint32_t n) {
    if (factor != 1.0f) {
        vmr_CLmpyCLSU_flex(out, x, factor, n);
    } else if (out != x) {
        std::copy_n(x, n, out);
    }
}

}  // namespace

VMR_STRICT_IS_FLEX(CLcopyCLU);
void vmr_CLcopyCLU_flex(vmr_complex* out, const vmr_complex* x, uint32_t n) { std::copy_n(x, n, out); }

VMR_STRICT_IS_FLEX(CLzeroCLU);
// Widened before doubling, so that the count of floats is not cut to 32 bits where size_t is
// larger.
void vmr_CLzeroCLU_flex(vmr_complex* out, uint32_t n) { std::fill_n(as_floats(out), 2 * size_t{n}, 0.0f); }

// The length is judged as signed, so a count that went below zero means an empty vector: 3 - 5
// arrives as 4294967294, reads as -2, and nothing is written.
VMR_STRICT_IS_FLEX(CLaddCLCLU);
void vmr_CLaddCLCLU_flex(vmr_complex* out, const vmr_complex* a, const vmr_complex* b, uint32_t n) {
    if (static_cast<int32_t>(n) > 0) {
        map_in_order(
            out, n, [](auto x, auto y) { return x + y; }, a, b);
    }
}

VMR_STRICT_IS_FLEX(CLsubCLCLU);
void vmr_CLsubCLCLU_flex(vmr_complex* out, const vmr_complex* a, const vmr_complex* b, uint32_t n) {
    if (static_cast<int32_t>(n) > 0) {
        map_in_order(
            out, n, [](auto x, auto y) { return x - y; }, a, b);
    }
}

// x / y is computed as x conj(y) / |y|^2. For (1 + 2i) / (1 + i) that is (3 + i) / 2 = 1.5 + 0.5i.
// The square limits the range: it overflows a float once |y| passes about 1.8e19.
VMR_STRICT_IS_FLEX(CLdivCLCLU);
void vmr_CLdivCLCLU_flex(vmr_complex* out, const vmr_complex* a, const vmr_complex* b, uint32_t n) {
    map_elements(
        out, n, [](auto x, auto y) { return divided(times_conj(x, y), power(y)); }, a, b);
}

// A real gain treats both parts alike, so the vector is handled as 2 n floats: n = 3 makes one
// group of four and two single floats. The doubling is done in 32 bits, so n must stay below 2^31.
VMR_STRICT_IS_FLEX(CLmpyCLSU);
void vmr_CLmpyCLSU_flex(vmr_complex* out, const vmr_complex* x, float gain, uint32_t n) {
    map_in_order(
        as_floats(out), 2 * n, [=](auto part) { return part * gain; }, as_floats(x));
}

VMR_STRICT_IS_FLEX(CLmpyCLVSU);
void vmr_CLmpyCLVSU_flex(vmr_complex* out, const vmr_complex* x, const float* gains, uint32_t n) {
    map_elements(
        out, n, [](auto value, auto gain) { return value * gain; }, x, gains);
}

VMR_STRICT_IS_FLEX(CLmpyCLCSU);
void vmr_CLmpyCLCSU_flex(vmr_complex* out, const vmr_complex* x, const vmr_complex* coefs, uint32_t n) {
    map_elements(
        out, n, [](auto value, auto coef) { return value * coef; }, x, coefs);
}

VMR_STRICT_IS_FLEX(CLmacCLCLU);
void vmr_CLmacCLCLU_flex(vmr_complex* sum, const vmr_complex* a, const vmr_complex* b, uint32_t n) {
    // The brackets are deliberate in effect: the old sum goes in first for the real part and last
    // for the imaginary part, so writing s + x * y instead could change the last bits.
    const auto accumulate = []<Complex C>(C s, C x, C y) {
        return C{(s.re + x.re * y.re) - x.im * y.im, (x.re * y.im + x.im * y.re) + s.im};
    };
    map_elements(sum, n, accumulate, sum, a, b);
}

VMR_STRICT_IS_FLEX(CLmacCLLU);
void vmr_CLmacCLLU_flex(vmr_complex* sum, const vmr_complex* x, float gain, uint32_t n) {
    map_elements(
        sum, n, [=](auto s, auto value) { return s + value * gain; }, sum, x);
}

VMR_STRICT_IS_FLEX(CLrecipCLUU);
void vmr_CLrecipCLUU_flex(vmr_complex* out, const vmr_complex* x, uint32_t shift, uint32_t n) {
    // 2^-shift travels as the gain, which leaves the shift argument at 0.
    vmr_CLmpy_recipCLLIU_flex(out, x, shift_right_factor(shift), 0, n);
}

// Uses gain / x = conj(gain x) / |x|^2. For x = 2i, gain 4 and shift 1 the numerator factor is 8,
// and conj(16i) / 4 = -4i.
VMR_STRICT_IS_FLEX(CLmpy_recipCLLIU);
void vmr_CLmpy_recipCLLIU_flex(vmr_complex* out, const vmr_complex* x, float gain, int32_t shift, uint32_t n) {
    const float numerator = power_of_two(shift) * gain;
    map_elements(
        out, n, [=](auto value) { return divided(conj(value * numerator), power(value)); }, x);
}

VMR_STRICT_IS_FLEX(CLmpy_shlCLSIU);
void vmr_CLmpy_shlCLSIU_flex(vmr_complex* out, const vmr_complex* x, float gain, int32_t shift, uint32_t n) {
    // Gain and power of two are merged first, so each sample is multiplied and rounded once.
    vmr_CLmpyCLSU_flex(out, x, power_of_two(shift) * gain, n);
}

VMR_STRICT_IS_FLEX(CLmpy_shlCLSIU_inplace);
void vmr_CLmpy_shlCLSIU_inplace_flex(vmr_complex* x, float gain, int32_t shift, uint32_t n) {
    vmr_CLmpy_shlCLSIU_flex(x, x, gain, shift, n);
}

VMR_STRICT_IS_FLEX(CLshlCLUU);
void vmr_CLshlCLUU_flex(vmr_complex* out, const vmr_complex* x, uint32_t shift, uint32_t n) {
    scale_by_power_of_two(out, x, shift_left_factor(shift), n);
}

VMR_STRICT_IS_FLEX(CLshrCLUU);
void vmr_CLshrCLUU_flex(vmr_complex* out, const vmr_complex* x, uint32_t shift, uint32_t n) {
    scale_by_power_of_two(out, x, shift_right_factor(shift), n);
}

// The factor is applied before squaring, so it counts twice: 3 + 4i with a shift of 1 becomes 6 +
// 8i and gives 100, four times 25. A negative shift can thus keep the square of a large sample in
// range.
VMR_STRICT_IS_FLEX(VLsquaredmagCLIU);
void vmr_VLsquaredmagCLIU_flex(float* out, const vmr_complex* x, int32_t shift, uint32_t n) {
    map_elements(
        out, n, [factor = power_of_two(shift)](auto value) { return power(value * factor); }, x);
}

// Both operands are scaled, so the product carries 2^(2 shift); a shift of -1 quarters it.
VMR_STRICT_IS_FLEX(cvec_Lmpy_conjLLIU);
void vmr_cvec_Lmpy_conjLLIU_flex(float* out, const float* a, const float* b, int32_t shift, uint32_t n) {
    const auto product = [factor = power_of_two(shift)](auto x, auto y) { return times_conj(x * factor, y * factor); };
    map_elements(as_complex(out), n, product, as_complex(a), as_complex(b));
}

VMR_STRICT_IS_FLEX(CLmixCLCLSSU);
void vmr_CLmixCLCLSSU_flex(vmr_complex* out, const vmr_complex* a, const vmr_complex* b, float gain_a, float gain_b,
                           uint32_t n) {
    map_elements(
        out, n, [=](auto x, auto y) { return x * gain_a + y * gain_b; }, a, b);
}

VMR_STRICT_IS_FLEX(CLmix4CL4SU);
void vmr_CLmix4CL4SU_flex(vmr_complex* out, const vmr_complex* in, const float* weights, uint32_t n) {
    mix_channels<4>(std::array{out}, in, weights, n);
}

VMR_STRICT_IS_FLEX(CLCLmix4CL8SU);
void vmr_CLCLmix4CL8SU_flex(vmr_complex* out0, vmr_complex* out1, const vmr_complex* in, const float* weights,
                            uint32_t n) {
    mix_channels<4>(std::array{out0, out1}, in, weights, n);
}

VMR_STRICT_IS_FLEX(CLCLmix6CL12SU);
void vmr_CLCLmix6CL12SU_flex(vmr_complex* out0, vmr_complex* out1, const vmr_complex* in, const float* weights,
                             uint32_t n) {
    mix_channels<6>(std::array{out0, out1}, in, weights, n);
}

// Makes two separate passes, one per output with seven weights each; the second reads the channels
// after out0 has been stored.
VMR_STRICT_IS_FLEX(CLCLmix7CL14SU);
void vmr_CLCLmix7CL14SU_flex(vmr_complex* out0, vmr_complex* out1, const vmr_complex* in, const float* weights,
                             uint32_t n) {
    VMR_CLmix7CL7SU(out0, in, weights, n);
    VMR_CLmix7CL7SU(out1, in, weights + 7, n);
}
