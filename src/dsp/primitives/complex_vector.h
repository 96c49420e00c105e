// Operations on vectors of n complex samples. Divisions are unguarded: zero gives NaN.
// dsp/primitives/twins.h explains the names.
#pragma once

#include <cstdint>

#include "dsp/complex.h"
#include "dsp/primitives/twins.h"

extern "C" {

// The vectors of a copy may not overlap.
VMR_TWINS(void, CLcopyCLU, vmr_complex* out, const vmr_complex* x, uint32_t n);
VMR_TWINS(void, CLzeroCLU, vmr_complex* out, uint32_t n);

VMR_TWINS(void, CLaddCLCLU, vmr_complex* out, const vmr_complex* a, const vmr_complex* b, uint32_t n);
VMR_TWINS(void, CLsubCLCLU, vmr_complex* out, const vmr_complex* a, const vmr_complex* b, uint32_t n);
VMR_TWINS(void, CLdivCLCLU, vmr_complex* out, const vmr_complex* a, const vmr_complex* b, uint32_t n);

VMR_TWINS(void, CLmpyCLSU, vmr_complex* out, const vmr_complex* x, float gain, uint32_t n);
VMR_TWINS(void, CLmpyCLVSU, vmr_complex* out, const vmr_complex* x, const float* gains, uint32_t n);
VMR_TWINS(void, CLmpyCLCSU, vmr_complex* out, const vmr_complex* x, const vmr_complex* coefs, uint32_t n);

// sum += a b, and sum += x gain
VMR_TWINS(void, CLmacCLCLU, vmr_complex* sum, const vmr_complex* a, const vmr_complex* b, uint32_t n);
VMR_TWINS(void, CLmacCLLU, vmr_complex* sum, const vmr_complex* x, float gain, uint32_t n);

// 2^-shift / x, and gain 2^shift / x
VMR_TWINS(void, CLrecipCLUU, vmr_complex* out, const vmr_complex* x, uint32_t shift, uint32_t n);
VMR_TWINS(void, CLmpy_recipCLLIU, vmr_complex* out, const vmr_complex* x, float gain, int32_t shift, uint32_t n);

// x (gain 2^shift), x 2^shift and x 2^-shift
VMR_TWINS(void, CLmpy_shlCLSIU, vmr_complex* out, const vmr_complex* x, float gain, int32_t shift, uint32_t n);
VMR_TWINS(void, CLmpy_shlCLSIU_inplace, vmr_complex* x, float gain, int32_t shift, uint32_t n);
VMR_TWINS(void, CLshlCLUU, vmr_complex* out, const vmr_complex* x, uint32_t shift, uint32_t n);
VMR_TWINS(void, CLshrCLUU, vmr_complex* out, const vmr_complex* x, uint32_t shift, uint32_t n);

// |x 2^shift|^2
VMR_TWINS(void, VLsquaredmagCLIU, float* out, const vmr_complex* x, int32_t shift, uint32_t n);
// (a 2^shift) conj(b 2^shift), on n complex values given as 2 n floats.
VMR_TWINS(void, cvec_Lmpy_conjLLIU, float* out, const float* a, const float* b, int32_t shift, uint32_t n);

VMR_TWINS(void, CLmixCLCLSSU, vmr_complex* out, const vmr_complex* a, const vmr_complex* b, float gain_a, float gain_b,
          uint32_t n);

// Mixers of 4, 6 or 7 channels that lie in one array, each padded to a multiple of four values. The weights of the
// first output come first.
VMR_TWINS(void, CLmix4CL4SU, vmr_complex* out, const vmr_complex* in, const float* weights, uint32_t n);
VMR_TWINS(void, CLCLmix4CL8SU, vmr_complex* out0, vmr_complex* out1, const vmr_complex* in, const float* weights,
          uint32_t n);
VMR_TWINS(void, CLCLmix6CL12SU, vmr_complex* out0, vmr_complex* out1, const vmr_complex* in, const float* weights,
          uint32_t n);
VMR_TWINS(void, CLCLmix7CL14SU, vmr_complex* out0, vmr_complex* out1, const vmr_complex* in, const float* weights,
          uint32_t n);

}  // extern "C"
