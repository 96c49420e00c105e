// A delay line for blocks of 32 samples. The block at the start of the circle is repeated behind its end, so a read at
// any delay is one run of 32 floats. Set up, clear, then write once per block and read as often as needed.
#pragma once

#include "dsp/primitives/block.h"

struct vmr_blk_delay_state {
    uint32_t write_position;  // of the block written last
    uint32_t length;          // max_delay + 32, rounded up to whole blocks
    float* buffer;            // the caller's, of length + 32 floats
};

extern "C" {

// Leaves the buffer as it is.
VMR_TWINS(void, blk_delay_setup, vmr_blk_delay_state* line, float* buffer, uint32_t max_delay);

// Zeroes the n floats before `end` (null: the buffer's end) and returns their start, so that clearing can be spread
// over several calls. Returns null, and stops at the buffer's start, when fewer than n are left.
VMR_TWINS(float*, blk_delay_clear, vmr_blk_delay_state* line, float* end, uint32_t n);

VMR_TWINS(void, blk_delayL, vmr_blk_delay_state* line, const float* in);
VMR_TWINS(void, blk_LdelayU, const vmr_blk_delay_state* line, float* out, uint32_t delay);
const float* VMR_blk_refLdelayU(const vmr_blk_delay_state* line, uint32_t delay);

}  // extern "C"
