// The FFT engine for powers of two, behind the library's kernels and those of the second FFT interface.
//
// From 16 points on it decimates in time: a first stage of radix 4 or 8 without twiddles, radix-4 stages in place whose
// twiddles are constant within a block, and a last one that stores to bit-reversed places. One table serves every
// length, and neither the reordering nor the scaling costs a pass.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "dsp/fft/layouts.h"

namespace tav::fft {

// The stages. `work` holds n values as quads.
template <Direction D, Scaling S, size_t Radix>
void first_block_stage(float* work, const float* in, size_t n, float scale);
template <Direction D>
void middle_block_stage(float* work, size_t blocks, size_t leg_distance);
template <Direction D>
void last_block_stage(float* out, const float* work, size_t n);

// A 4 x 4 transform that stays in registers, with twiddles of six decimals. `in` is only read.
template <Direction D, Scaling S>
void sixteen_points(vmr_complex* out, const vmr_complex* in);

// The length of the filterbank, which runs far more often than any other: the same stages with every index worked out.
template <Direction D, Scaling S>
void sixty_four_points(float* out, const float* in, float* work);

template <Direction D, Complex C, size_t Radix>
TAV_FFT_INLINE Legs<C, Radix> power_of_two_butterfly(const Legs<C, Radix>& x) {
    if constexpr (Radix == 8) {
        return butterfly_in_time<D>(x);
    } else {
        return butterfly<D>(x);
    }
}

// `work` has room for N values and is not touched below 16 points. `in` may be `work` or `out`; those two are distinct.
template <Direction D, Scaling S, uint32_t N>
void power_of_two(vmr_complex* out, const vmr_complex* in, vmr_complex* work) {
    constexpr float kScale = 1.0f / N;
    if constexpr (N < 16) {
        const auto bins = power_of_two_butterfly<D>(load_legs<Interleaved, vmr_complex, N>(as_floats(in), 0, 1));
#pragma GCC unroll 8
        for (size_t k = 0; k < N; ++k) out[k] = scaled<S>(bins[k], kScale);
    } else if constexpr (N == 64) {
        sixty_four_points<D, S>(as_floats(out), as_floats(in), as_floats(work));
    } else {
        constexpr size_t kFirstRadix = std::countr_zero(N) % 2 == 0 ? 4 : 8;
        first_block_stage<D, S, kFirstRadix>(as_floats(work), as_floats(in), N, kScale);
        for (size_t blocks = kFirstRadix, distance = N / (4 * kFirstRadix); distance > 1; blocks *= 4, distance /= 4) {
            middle_block_stage<D>(as_floats(work), blocks, distance);
        }
        last_block_stage<D>(as_floats(out), as_floats(work), N);
    }
}

}  // namespace tav::fft
