// Operations on vectors of n floats. The twins of the float sums add in different orders and may differ in rounding.
// dsp/primitives/twins.h explains the names.
#pragma once

#include <cstdint>

#include "dsp/primitives/twins.h"

extern "C" {

VMR_TWINS(void, vec_LsetLU, float* dst, float value, uint32_t n);
VMR_TWINS(void, vec_LmpyLSU, float* dst, const float* src, float gain, uint32_t n);
VMR_TWINS(void, vec_LmpyLSU_inplace, float* x, float gain, uint32_t n);

// Times 2^shift, with the shift clamped to -60..60.
VMR_TWINS(void, vec_LshlLIU, float* dst, const float* src, int32_t shift, uint32_t n);
VMR_TWINS(void, vec_LshlLIU_inplace, float* x, int32_t shift, uint32_t n);
VMR_TWINS(void, vec_SshlSIU_inplace, float* x, int32_t shift, uint32_t n);

// x[i] mask[i], and x[i] mask[n - 1 - i]. Vectors that overlap are worked through one element at a time, upwards.
VMR_TWINS(void, vec_LmaskLSU, float* dst, const float* x, const float* mask, uint32_t n);
VMR_TWINS(void, vec_Lmask_rev_coefLSU, float* dst, const float* x, const float* mask, uint32_t n);

// 1 unless some pair differs by more than the tolerance.
VMR_TWINS(int32_t, vec_IeqLLU, const float* a, const float* b, float tolerance, uint32_t n);

// The largest magnitude; NaN if any element is.
VMR_TWINS(float, vec_Labs_maxLU, const float* x, uint32_t n);
VMR_TWINS(float, vec_Sabs_maxSU, const float* x, uint32_t n);

// The headroom: how often the vector can be doubled and stay below 1, within 0..60.
VMR_TWINS(uint32_t, vec_UnormLU, const float* x, uint32_t n);
VMR_TWINS(uint32_t, vec_UnormSU, const float* x, uint32_t n);

VMR_TWINS(float, vec_LdotLLU, const float* a, const float* b, uint32_t n);
VMR_TWINS(double, vec_NdotLLU, const float* a, const float* b, uint32_t n);
// NaN for n = 0.
VMR_TWINS(float, vec_Lmean_sqrLU, const float* x, uint32_t n);
// The sum of squares times 2^-shift.
VMR_TWINS(float, vec_Lsum_sqrLUU, const float* x, uint32_t shift, uint32_t n);

}  // extern "C"
