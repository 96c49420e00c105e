// Complex FFTs of 43 fixed lengths: the powers of two from 2 to 4096 and 31 products of 2, 3 and 5 from 6 to 960.
//
// Each length has four kernels: forward (e^-j) and inverse (e^+j), unscaled and scaled by 1/N. The filterbanks and the
// content analysis look theirs up by length and call it per slot or frame. Kernels keep no state, and give the same
// bits on every machine as long as no value is subnormal.
#pragma once

#include <cstdint>

#include "dsp/complex.h"
#include "dsp/fft/lengths.h"

// `out` and `in` are distinct arrays of N values in natural order, aligned to 8 bytes. `in` is destroyed.
using vmr_fft_kernel = void (*)(vmr_complex* out, vmr_complex* in);

// The kernels of one length and direction, indexed by kUnscaledKernel and kScaledKernel.
using vmr_fft_pair = vmr_fft_kernel[2];

namespace tav {

inline constexpr int kUnscaledKernel = 0;
inline constexpr int kScaledKernel = 1;

inline constexpr uint32_t kFftLengthCount = 43;
inline constexpr uint32_t kMixedRadixLengthCount = 31;
inline constexpr uint32_t kMaxFftLength = 4096;

}  // namespace tav

extern "C" {

// Null unless n is exactly a supported length. One table read, so cheap enough to call per block.
const vmr_fft_pair* VMR_r4_cplx_fwd_pair(int32_t n);
const vmr_fft_pair* VMR_r4_cplx_inv_pair(int32_t n);
vmr_fft_kernel VMR_r4_cplx_fwd_unscaled(int32_t n);
vmr_fft_kernel VMR_r4_cplx_inv_unscaled(int32_t n);
vmr_fft_kernel VMR_r4_cplx_fwd_scaled(int32_t n);
vmr_fft_kernel VMR_r4_cplx_inv_scaled(int32_t n);

// 1 unless `pair` is null.
int32_t vmr_valid_pair_ptr(const vmr_fft_pair* pair);

// The powers of two, then the other lengths, each ascending.
extern const vmr_fft_pair vmr_r4_fwd_pairs[tav::kFftLengthCount];
extern const vmr_fft_pair vmr_r4_inv_pairs[tav::kFftLengthCount];

extern const uint32_t vmr_non_power_two_lengths[tav::kMixedRadixLengthCount];
extern const uint32_t vmr_num_of_non_power_two_lengths;

#define TAV_DECLARE_KERNELS(n, ...)                             \
    void VMR_r4_fft_##n(vmr_complex* out, vmr_complex* in);     \
    void VMR_r4_fft_##n##_s(vmr_complex* out, vmr_complex* in); \
    void VMR_r4_inv_fft_##n(vmr_complex* out, vmr_complex* in); \
    void VMR_r4_inv_fft_##n##_s(vmr_complex* out, vmr_complex* in);
TAV_FFT_LENGTHS(TAV_DECLARE_KERNELS)
#undef TAV_DECLARE_KERNELS
}

namespace tav {

// A kernel of `pair`, which a caller may have left null to have it looked up. Null for an unsupported length.
inline vmr_fft_kernel forward_kernel(const vmr_fft_pair* pair, uint32_t n, int form) {
    if (pair == nullptr) pair = VMR_r4_cplx_fwd_pair(static_cast<int32_t>(n));
    return pair != nullptr ? (*pair)[form] : nullptr;
}

inline vmr_fft_kernel inverse_kernel(const vmr_fft_pair* pair, uint32_t n, int form) {
    if (pair == nullptr) pair = VMR_r4_cplx_inv_pair(static_cast<int32_t>(n));
    return pair != nullptr ? (*pair)[form] : nullptr;
}

}  // namespace tav
