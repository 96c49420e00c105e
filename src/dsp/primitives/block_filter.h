// Small linear filters over blocks of 32 samples. The caller keeps the state, zeroed by the family's setup, and gives
// the coefficients c with every call; the _set_coef functions therefore do nothing. Feedback terms are added, not
// subtracted. All but the interpolator work in place.
#pragma once

#include "dsp/primitives/block.h"

struct vmr_blk_iir1x_state {
    float previous_input;
    double previous_output;
};

extern "C" {

// y = c0 x + c1 x[n-1] + ...; the state holds taps - 1 floats.
VMR_TWINS(void, blk_Lfir2L, float* out, const float* in, const float* c, float* state);
VMR_TWINS(void, blk_Lfir3L, float* out, const float* in, const float* c, float* state);
VMR_TWINS(void, blk_LfirUL, float* out, const float* in, uint32_t taps, const float* c, float* state);
void VMR_blk_Lfir2L_setup(float* state);
void VMR_blk_Lfir3L_setup(float* state);
void VMR_blk_LfirUL_setup(float* state, uint32_t taps);

// y = c0 x + c1 x[n-1] + c2 y[n-1], on two floats of state. The variants write y 2^shift and 2 y + add.
VMR_TWINS(void, blk_Liir1L, float* out, const float* in, const float* c, float* state);
VMR_TWINS(void, blk_Liir1_shlLU, float* out, const float* in, const float* c, float* state, uint32_t shift);
VMR_TWINS(void, blk_Liir1_shl_addLL, float* out, const float* in, const float* add, const float* c, float* state);
void VMR_blk_Liir1L_setup(float* state);

// The same in double precision.
VMR_TWINS(void, blk_Liir1xL, float* out, const float* in, const float* c, vmr_blk_iir1x_state* state);
void VMR_blk_Liir1xL_setup(vmr_blk_iir1x_state* state);

// y = c0 x + c1 x[n-1] + c2 x[n-2] + 2 c3 y[n-1] + c4 y[n-2], on four floats of state. The twins round differently.
VMR_TWINS(void, blk_Liir2df1L, float* out, const float* in, const float* c, float* state);
void VMR_blk_Liir2df1L_setup(float* state);

// State-space sections on two floats: s <- A s + (c1, c2) x.
// ssv1: A = [c3 -c4; c4 c3], y = 2 (s0 + s1 - c0 x). "dsmp" reads two blocks, "usmp" writes two.
VMR_TWINS(void, blk_Liir2ssv1L, float* out, const float* in, const float* c, float* state);
VMR_TWINS(void, blk_Liir2ssv1efL, float* out, const float* in, const float* c, float* state);
VMR_TWINS(void, blk_Liir2ssv1_dsmpL, float* out, const float* in, const float* c, float* state);
VMR_TWINS(void, blk_Liir2ssv1_usmpL, float* out, const float* in, const float* c, float* state);
// ssv2: A = [c3 1; c4 c3], y = 2 (s0 - c0 x).
VMR_TWINS(void, blk_Liir2ssv2L, float* out, const float* in, const float* c, float* state);
VMR_TWINS(void, blk_Liir2ssv2L_inplace, float* x, const float* c, float* state);
VMR_TWINS(void, blk_Liir2ssv2_shlLU, float* out, const float* in, const float* c, float* state, uint32_t shift);
// ssv3: A = [c3 1/16; c4 c3], y as in ssv2.
VMR_TWINS(void, blk_Liir2ssv3L_inplace, float* x, const float* c, float* state);
void VMR_blk_Liir2ssv3aLU_inplace(float* const* x, const float* c, float* const* states, uint32_t channels);
void VMR_blk_Liir2ssv3aLU_inplace_strict(float* const* x, const float* c, float* const* states, uint32_t channels);
void VMR_blk_Liir2ssL_setup(float* state);
void VMR_blk_Liir2ssefL_setup(float* state);

void VMR_blk_Lfir2L_set_coef();
void VMR_blk_Lfir3L_set_coef();
void VMR_blk_LfirUL_set_coef();
void VMR_blk_Liir1L_set_coef();
void VMR_blk_Liir1xL_set_coef();
void VMR_blk_Liir2df1L_set_coef();
void VMR_blk_Liir2ssL_set_coef();
void VMR_blk_Liir2ssefL_set_coef();

}  // extern "C"
