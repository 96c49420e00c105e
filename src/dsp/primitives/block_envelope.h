// Envelope followers and gain ramps over blocks of 32 samples. The caller keeps the state, prepared by the setup, and
// gives the coefficients with every call; the _set_coef functions therefore do nothing. All work in place.
#pragma once

#include "dsp/primitives/block.h"

// Both are multiples of the block length.
struct vmr_blk_crossfade_state {
    uint32_t position;
    uint32_t length;
};

extern "C" {

// The larger of two one-pole smoothers with the input weights c0 and c1: fast up, slow down.
VMR_TWINS(void, blk_Lattack_decay_iir1L, float* out, const float* in, const float* c, double* state);
void VMR_blk_Lattack_decay_iir1L_setup(double* state);
void VMR_blk_Lattack_decay_iir1L_set_coef();

// The same, never below c2 times the input.
VMR_TWINS(void, blk_Lattack_decay_peak_iir1L, float* out, const float* in, const float* c, double* state);
void VMR_blk_Lattack_decay_peak_iir1L_setup(double* state);
void VMR_blk_Lattack_decay_peak_iir1L_set_coef();

// Moves the gain from `from` to `to` along a rising ramp of `length` entries, then starts over.
VMR_TWINS(void, blk_Lcrossfade_gainLS, float* out, vmr_blk_crossfade_state* state, const float* in, const float* ramp,
          float from, float to);
void VMR_blk_Lcrossfade_gainLS_setup(vmr_blk_crossfade_state* state, const void* unused, uint32_t length);

// A running sum within bounds = {upper, lower}; the upper one wins.
VMR_TWINS(void, blk_LintegrateL, float* out, const float* in, const float* bounds, float* state);
void VMR_blk_LintegrateL_setup(float* state);

// Tracks 2^-shift / in with one Newton-Raphson step per sample.
VMR_TWINS(void, blk_LnrrecipLU, float* out, const float* in, uint32_t shift, float* state);
void VMR_blk_LnrrecipLU_setup(float* state, uint32_t shift);

}  // extern "C"
