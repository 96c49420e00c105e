// Stateless operations on blocks of 32 samples. Maximum and minimum pass NaN on and count -0 as less than +0;
// nothing saturates. dsp/primitives/twins.h explains the names.
#pragma once

#include <cstdint>

#include "dsp/primitives/twins.h"

inline constexpr uint32_t VMR_BLOCK_LENGTH = 32;
using vmr_block = float[VMR_BLOCK_LENGTH];

extern "C" {

// A block and a scalar.
VMR_TWINS(void, BLmaxBLL, float* dst, const float* src, float lowest);
VMR_TWINS(void, BLmaxBLL_inplace, float* x, float lowest);
VMR_TWINS(void, BLsaddBLL, float* dst, const float* src, float offset);
VMR_TWINS(void, BLmpyBLS_inplace, float* x, float gain);
// src (gain 2^shift)
VMR_TWINS(void, BLmpy_scaleBLSU, float* dst, const float* src, float gain, uint32_t shift);
VMR_TWINS(void, BLmpy_scale_xBLSU, float* dst, const float* src, float gain, uint32_t shift);
VMR_TWINS(void, BLmpy_scaleBLSU_inplace, float* x, float gain, uint32_t shift);

// To (a + b) / 2 and (a - b) / 2, and back.
VMR_TWINS(void, blk_LLshuffleLL_inplace, float* a, float* b);
VMR_TWINS(void, blk_LLdeshuffleLL_inplace, float* a, float* b);

VMR_TWINS(void, blk_Lconst, float* dst, float value);
VMR_TWINS(void, blk_LabsL, float* dst, const float* src);
// bounds = {lower, upper}; the upper one wins.
VMR_TWINS(void, blk_LclipL, float* dst, const float* bounds, const float* src);
// values[1] where b >= a, else values[0].
VMR_TWINS(void, blk_LcmpLL, float* dst, const float* values, const float* a, const float* b);
VMR_TWINS(void, blk_LmaxLL, float* dst, const float* a, const float* b);
VMR_TWINS(void, blk_LminLL, float* dst, const float* a, const float* b);
VMR_TWINS(void, blk_LmaxLLL, float* dst, const float* a, const float* b, const float* c);
VMR_TWINS(void, blk_LminLLL, float* dst, const float* a, const float* b, const float* c);
VMR_TWINS(void, blk_LsaddLL, float* dst, const float* a, const float* b);
VMR_TWINS(void, blk_LsubLL, float* dst, const float* a, const float* b);

// x y 2^shift; the first is formed in double precision.
VMR_TWINS(void, blk_Lmpy_shlLLU, float* out, const float* x, const float* y, uint32_t shift);
VMR_TWINS(void, blk_Lmpy_shlLSU, float* out, const float* x, const float* coefs, uint32_t shift);

}  // extern "C"
