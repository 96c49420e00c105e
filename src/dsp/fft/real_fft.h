// The FFT of 2n real samples, as a complex FFT of n points and a pass that splits the spectra of the even and the odd
// samples. n is a power of two from 2 to 4096. The content analysis takes its modulation spectra with it.
//
// A spectrum is n values: element 0 holds the DC bin as its real part and the Nyquist bin as its imaginary part, and
// element k holds bin k. The forms ending in _s divide by 2n. Buffers are distinct and aligned to 8 bytes.
#pragma once

#include <cstdint>

#include "dsp/complex.h"

extern "C" {

// `in` is destroyed.
void VMR_r4_rfft_nn(float* in, vmr_complex* out, int32_t n);
void VMR_r4_rfft_nn_s(float* in, vmr_complex* out, int32_t n);

// The same for samples that lie in two halves, which are only read. They are joined in 32 kB of stack.
void VMR_r4_rsplit_fft_nn(const float* second_half, const float* first_half, vmr_complex* out, int32_t n);
void VMR_r4_rsplit_fft_nn_s(const float* second_half, const float* first_half, vmr_complex* out, int32_t n);

// `spectrum` is destroyed. The first two are one operation.
void VMR_r4_inv_rfft_nn(vmr_complex* spectrum, float* out, int32_t n);
void VMR_r4_inv_rfft_half_n(vmr_complex* spectrum, float* out, int32_t n);
void VMR_r4_inv_rfft_nn_s(vmr_complex* spectrum, float* out, int32_t n);

// The passes alone, in place: after a forward complex kernel, and before an inverse one. With `is_scaled` they halve
// the result, which a scaled kernel's 1/n makes 1/(2n). Any other n than those above leaves `data` as it is.
void rfft_last_pass(vmr_complex* data, int32_t n, int32_t is_scaled);
void rfft_inv_last_pass(vmr_complex* data, int32_t n, int32_t is_scaled);
}
