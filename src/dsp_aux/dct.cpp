/*
 * Computes DCTs of n real values with a complex FFT of n / 2 points. The DCT-II folds the input
 * into `out`, transforms it back into `in`, then splits and turns the bins into `out`; the DCT-III
 * undoes these steps in reverse order. Both use the two buffers in turn, which is why `in` is
 * lost, and the in-place forms give them a stack copy to spend. The DCT-IV comes in two stages,
 * with the caller's FFT between them.
 */
#include "dsp_aux/dct.h"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>

#include "base/arena.h"
#include "base/float_bits.h"
#include "dsp/complex_math.h"
#include "dsp/fft/split_pair.h"

using namespace tav;

namespace {

constexpr size_t kMaxInPlaceLength = 2048;

// Elements 2k and n - 1 - 2k of n floats, for four consecutive k, as real and imaginary parts.
Complex4 load_from_both_ends(const float* x, size_t k, size_t n) {
    return {load_unzipped(x + 2 * k).first, reverse(load_unzipped(x + n - 2 * (k + kLanes)).second)};
}

// The even samples in order, then the odd ones backwards.
void fold(float* out, const float* in, size_t n) {
    // With n = 8 the result is in[0], in[2], in[4], in[6], in[7], in[5], in[3], in[1].
    size_t i = 0;
    for (; i + kLanes <= n / 2; i += kLanes) {
        const auto [even, odd] = load_unzipped(in + 2 * i);
        even.store(out + i);
        reverse(odd).store(out + n - i - kLanes);
    }
    for (; i < n / 2; ++i) {
        out[i] = in[2 * i];
        out[n - 1 - i] = in[2 * i + 1];
    }
}

void unfold(float* out, const float* in, size_t n) {
    size_t i = 0;
    for (; i + kLanes <= n / 2; i += kLanes) {
        store_zipped(out + 2 * i, F4::load(in + i), reverse(F4::load(in + n - i - kLanes)));
    }
    for (; i < n / 2; ++i) {
        out[2 * i] = in[i];
        out[2 * i + 1] = in[n - 1 - i];
    }
}

void half_length_fft(const vmr_fft_pair* pair, int form, float* out, float* in, uint32_t n) {
    // Without a kernel for n / 2 points, `out` keeps what it held.
    if (const vmr_fft_kernel fft = forward_kernel(pair, n / 2, form)) fft(as_complex(out), as_complex(in));
}

// The conjugates of what the real FFT's split makes of elements k and n / 2 - k.
std::pair<vmr_complex, vmr_complex> conjugate_split(const vmr_complex* z, const float* sines, size_t k, size_t n) {
    // The table holds sin(i pi / (2n)), so entry n - 4k is the cosine of 2 pi k / n and entry 4k
    // its sine. This needs 0 < 4k < n: at k = 0 the first index would be n, one past the end.
    vmr_complex low = z[k];
    vmr_complex high = z[n / 2 - k];
    fft::split_pair<fft::Direction::kForward>(low, high, sines[n - 4 * k], sines[4 * k], 0.5f);
    return {conj(low), conj(high)};
}

void dct2(const vmr_fft_pair* pair, int form, const float* sines, float* out, float* in, uint32_t n) {
    const size_t half = n / 2;
    fold(out, in, n);
    half_length_fft(pair, form, in, out, n);
    vmr_complex* const z = as_complex(in);
    // Bin n / 4, if there is one, is its own partner. Its split is its own conjugate, so
    // conjugating that gives the value already there.
    for (size_t k = 1; 2 * k < half; ++k) std::tie(z[k], z[half - k]) = conjugate_split(z, sines, k, n);

    // The scaled kernel has divided by n / 2.
    const float gain = form == kScaledKernel ? 0.5f : 1.0f;
    // Bin 0 holds the sums of the folded vector's even and odd elements, which add up to term 0. A
    // gain of 0.5 turns the kernel's 2 / n into 1 / n.
    out[0] = gain * (z[0].re + z[0].im);
    out[half] = gain * sines[half] * (z[0].re - z[0].im);
    for (size_t k = 1; k < half; ++k) {
        // sines[n - k] is the cosine that goes with sines[k]. One product gives the terms k and n
        // - k, so the loop fills all but 0 and n / 2, which are set above.
        const vmr_complex turned = z[k] * vmr_complex{sines[n - k], sines[k]} * gain;
        out[k] = turned.re;
        out[n - k] = turned.im;
    }
}

// The transform may overwrite the copy and writes its result straight to `data`. The copy has a
// fixed size, so n must not exceed kMaxInPlaceLength.
void in_place(decltype(&vmr_dctII_scaled) transform, const vmr_fft_pair* pair, const float* sines, float* data,
              uint32_t n) {
    alignas(kRowAlignment) float copy[kMaxInPlaceLength];
    std::copy_n(data, n, copy);
    transform(pair, sines, data, copy, n);
}

// The real part goes to element 2k of the DCT-IV, and the imaginary part to the k-th odd element from its end.
template <Complex C>
C post_rotated(C x, C twiddle, float gain) {
    return times_conj(twiddle, x) * gain;
}

}  // namespace

void vmr_dctII_scaled(const vmr_fft_pair* pair, const float* sines, float* out, float* in, uint32_t n) {
    dct2(pair, kScaledKernel, sines, out, in, n);
}

void vmr_dctII_unscaled(const vmr_fft_pair* pair, const float* sines, float* out, float* in, uint32_t n) {
    dct2(pair, kUnscaledKernel, sines, out, in, n);
}

void vmr_dctIII_scaled(const vmr_fft_pair* pair, const float* sines, float* out, float* in, uint32_t n) {
    const size_t half = n / 2;
    vmr_complex* const z = as_complex(out);
    const float middle = sines[half] * in[half];
    z[0] = vmr_complex{in[0] + middle, in[0] - middle} * 0.5f;
    for (size_t k = 1; k < half; ++k) {
        z[k] = times_conj(vmr_complex{in[k], in[n - k]}, vmr_complex{sines[n - k], sines[k]}) * 0.5f;
    }
    // Exchanging the two results lets a forward FFT stand in for the inverse one.
    for (size_t k = 1; 2 * k < half; ++k) std::tie(z[half - k], z[k]) = conjugate_split(z, sines, k, n);
    // The kernel's 2 / n times the factors of 0.5 above makes 1 / n.
    half_length_fft(pair, kScaledKernel, in, out, n);
    unfold(out, in, n);
}

void _vmr_ldct2_scaled_iplu(const vmr_fft_pair* pair, const float* sines, float* data, uint32_t n) {
    in_place(vmr_dctII_scaled, pair, sines, data, n);
}

void _vmr_ldct2_unscaled_iplu(const vmr_fft_pair* pair, const float* sines, float* data, uint32_t n) {
    in_place(vmr_dctII_unscaled, pair, sines, data, n);
}

void _vmr_ldct3_scaled_iplu(const vmr_fft_pair* pair, const float* sines, float* data, uint32_t n) {
    in_place(vmr_dctIII_scaled, pair, sines, data, n);
}

void vmr_dct4_premodulation(vmr_complex* out, const float* x, const float* sines, const float* cosines, uint32_t n) {
    size_t k = 0;
    for (; k + kLanes <= n; k += kLanes) {
        const Complex4 twiddle{F4::load(cosines + k), F4::load(sines + k)};
        times_conj(load_from_both_ends(x, k, 2 * n), twiddle).store(out + k);
    }
    for (; k < n; ++k) out[k] = times_conj(vmr_complex{x[2 * k], x[2 * (n - k) - 1]}, {cosines[k], sines[k]});
}

void vmr_dct4_postmodulation_shl(float* out, const vmr_complex* in, const float* sines, const float* cosines,
                                 int32_t shift, uint32_t n) {
    const float gain = power_of_two(shift);
    // Blocks are taken from both ends, which fits only if n is a multiple of four: with n = 15,
    // the block at k = 12 would have its partner at -1.
    if (n % kLanes == 0) {
        const auto rotated = [&](size_t k) {
            return post_rotated(Complex4::load(in + k), {F4::load(cosines + k), F4::load(sines + k)}, gain);
        };
        // Each block is rotated twice, for its real and for its imaginary parts, so that the
        // output is written in order. For n = 8, the first pass interleaves the real parts of bins
        // 0 to 3 with the imaginary parts of bins 7 to 4.
        for (size_t k = 0; k < n; k += kLanes) {
            store_zipped(out + 2 * k, rotated(k).re, reverse(rotated(n - k - kLanes).im));
        }
        return;
    }
    for (size_t k = 0; k < n; ++k) {
        const vmr_complex rotated = k == 0 ? conj(in[0]) * gain : post_rotated(in[k], {cosines[k], sines[k]}, gain);
        out[2 * k] = rotated.re;
        out[2 * (n - k) - 1] = rotated.im;
    }
}

void vmr_dct4_postmodulation_shl0(float* out, const vmr_complex* in, const float* sines, const float* cosines,
                                  uint32_t n) {
    vmr_dct4_postmodulation_shl(out, in, sines, cosines, 0, n);
}

void vmr_dct4_postmodulation_shl1(float* out, const vmr_complex* in, const float* sines, const float* cosines,
                                  uint32_t n) {
    vmr_dct4_postmodulation_shl(out, in, sines, cosines, 1, n);
}

void vmr_dct4_postmodulation_shl2(float* out, const vmr_complex* in, const float* sines, const float* cosines,
                                  uint32_t n) {
    vmr_dct4_postmodulation_shl(out, in, sines, cosines, 2, n);
}
