// Discrete cosine transforms on the complex FFT of half their length. The real modulation of the QMF banks calls the
// DCT-II and the DCT-III. Callers pass the tables of dsp_aux/dct_tables.h; buffers are distinct and aligned to 8 bytes.
#pragma once

#include <cstdint>

#include "dsp/fft/fft.h"

extern "C" {

// For an even n whose half has an FFT. `pair` is the forward pair of n / 2 points, or null to have it looked up;
// `sines` is vmr_dct_twiddle_table16_L<n>. `in` is destroyed. Scaled means by 1/n.
//
// out[k] = sum of in[i] cos(pi (2i + 1) k / (2n))
void vmr_dctII_scaled(const vmr_fft_pair* pair, const float* sines, float* out, float* in, uint32_t n);
void vmr_dctII_unscaled(const vmr_fft_pair* pair, const float* sines, float* out, float* in, uint32_t n);
// out[i] = sum of in[k] cos(pi (2i + 1) k / (2n)). Unlike in the textbook, term 0 is not halved.
void vmr_dctIII_scaled(const vmr_fft_pair* pair, const float* sines, float* out, float* in, uint32_t n);

// The same in place, for n <= 2048, through 8 kB of stack.
// NOLINTBEGIN(bugprone-reserved-identifier): callers link against these names.
void _vmr_ldct2_scaled_iplu(const vmr_fft_pair* pair, const float* sines, float* data, uint32_t n);
void _vmr_ldct2_unscaled_iplu(const vmr_fft_pair* pair, const float* sines, float* data, uint32_t n);
void _vmr_ldct3_scaled_iplu(const vmr_fft_pair* pair, const float* sines, float* data, uint32_t n);
// NOLINTEND(bugprone-reserved-identifier)

// The pre-modulation, the caller's unscaled forward FFT of n points and the post-modulation give the DCT-IV of 2n real
// values, times 2^(shift - 1).
void vmr_dct4_premodulation(vmr_complex* out, const float* x, const float* sines, const float* cosines, uint32_t n);
void vmr_dct4_postmodulation_shl(float* out, const vmr_complex* in, const float* sines, const float* cosines,
                                 int32_t shift, uint32_t n);
void vmr_dct4_postmodulation_shl0(float* out, const vmr_complex* in, const float* sines, const float* cosines,
                                  uint32_t n);
void vmr_dct4_postmodulation_shl1(float* out, const vmr_complex* in, const float* sines, const float* cosines,
                                  uint32_t n);
void vmr_dct4_postmodulation_shl2(float* out, const vmr_complex* in, const float* sines, const float* cosines,
                                  uint32_t n);
}
