// The kernels behind the second FFT interface: the library's complex transforms in a form that names its workspace.
// fwd is e^-j and inv e^+j; usc is unscaled and scl scaled by 1/N.
//
// They give the library's bits, except at 16 points, where the twiddles here have a float's full precision.
#pragma once

#include <cstdint>

#include "dsp/fft/fft.h"

// Three arrays of N values, aligned to 8 bytes.
//
// Powers of two: `work` does not overlap `out`, and may be `in`, which is otherwise only read. A null `in` stands for
// `out`. Other lengths ignore `work`, need an `in` that is distinct from `out`, and destroy it.
using vmr_fft_work_kernel = void (*)(vmr_complex* out, vmr_complex* in, vmr_complex* work);

namespace tav {

inline constexpr uint32_t kMaxWorkKernelLog2 = 11;

}  // namespace tav

extern "C" {

// Indexed by log2 N; entry 0 is null.
extern const vmr_fft_work_kernel vmr_fft_cplx_fwd_usc[tav::kMaxWorkKernelLog2 + 1];
extern const vmr_fft_work_kernel vmr_fft_cplx_fwd_scl[tav::kMaxWorkKernelLog2 + 1];
extern const vmr_fft_work_kernel vmr_fft_cplx_inv_usc[tav::kMaxWorkKernelLog2 + 1];
extern const vmr_fft_work_kernel vmr_fft_cplx_inv_scl[tav::kMaxWorkKernelLog2 + 1];

// In the order of vmr_non_power_two_lengths.
extern const vmr_fft_work_kernel vmr_odd_fft_cplx_fwd_usc[tav::kMixedRadixLengthCount];
extern const vmr_fft_work_kernel vmr_odd_fft_cplx_fwd_scl[tav::kMixedRadixLengthCount];
extern const vmr_fft_work_kernel vmr_odd_fft_cplx_inv_usc[tav::kMixedRadixLengthCount];
extern const vmr_fft_work_kernel vmr_odd_fft_cplx_inv_scl[tav::kMixedRadixLengthCount];

#define TAV_DECLARE_KERNELS(n, ...)                                                 \
    void vmr_fft_fwd_usc_##n(vmr_complex* out, vmr_complex* in, vmr_complex* work); \
    void vmr_fft_fwd_scl_##n(vmr_complex* out, vmr_complex* in, vmr_complex* work); \
    void vmr_fft_inv_usc_##n(vmr_complex* out, vmr_complex* in, vmr_complex* work); \
    void vmr_fft_inv_scl_##n(vmr_complex* out, vmr_complex* in, vmr_complex* work);
TAV_FFT_POWERS_OF_TWO_TO_2048(TAV_DECLARE_KERNELS)
TAV_FFT_MIXED_RADIX_PLANS(TAV_DECLARE_KERNELS)
#undef TAV_DECLARE_KERNELS
}
