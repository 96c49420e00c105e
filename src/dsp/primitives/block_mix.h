// Weighted sums of blocks of 32 samples, one gain per input, added from the first input to the last. The "shl" forms
// also multiply by 2^shift. The forms for n inputs write zeros for n = 0 and may overwrite only their first input.
#pragma once

#include "dsp/primitives/block.h"

extern "C" {

VMR_TWINS(void, blk_LmixL, float* out, const float* gains, const float* x1);
VMR_TWINS(void, blk_LmixLL, float* out, const float* gains, const float* x1, const float* x2);
VMR_TWINS(void, blk_LmixLLL, float* out, const float* gains, const float* x1, const float* x2, const float* x3);
VMR_TWINS(void, blk_LmixLLLL, float* out, const float* gains, const float* x1, const float* x2, const float* x3,
          const float* x4);

VMR_TWINS(void, blk_Lmix_shlUL, float* out, const float* gains, uint32_t shift, const float* x1);
VMR_TWINS(void, blk_Lmix_shlULL, float* out, const float* gains, uint32_t shift, const float* x1, const float* x2);
VMR_TWINS(void, blk_Lmix_shlULLL, float* out, const float* gains, uint32_t shift, const float* x1, const float* x2,
          const float* x3);
VMR_TWINS(void, blk_Lmix_shlULLLL, float* out, const float* gains, uint32_t shift, const float* x1, const float* x2,
          const float* x3, const float* x4);

// The n inputs follow as further arguments of type const float*.
void VMR_blk_LmixnL(float* out, const float* gains, uint32_t n, ...);
void VMR_blk_LmixnL_strict(float* out, const float* gains, uint32_t n, ...);
void VMR_blk_Lmix_shlUnL(float* out, const float* gains, uint32_t shift, uint32_t n, ...);
void VMR_blk_Lmix_shlUnL_strict(float* out, const float* gains, uint32_t shift, uint32_t n, ...);

// The n inputs lie one after the other. They are summed in groups of four, the odd ones first.
void VMR_blk_Lmix_shlaL(float* out, const float* gains, uint32_t n, const float* blocks, uint32_t shift);
void VMR_blk_Lmix_shlaL_strict(float* out, const float* gains, uint32_t n, const float* blocks, uint32_t shift);

}  // extern "C"
