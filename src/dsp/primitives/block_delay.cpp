/*
 * Moves a write position on by one block per write and finds a read by stepping back from it, so a
 * delay of 0 gives the newest block.
 */
#include "dsp/primitives/block_delay.h"

#include <algorithm>

VMR_STRICT_IS_FLEX(blk_delay_setup);
void vmr_blk_delay_setup_flex(vmr_blk_delay_state* line, float* buffer, uint32_t max_delay) {
    // A maximum delay of 100 takes four blocks plus one for the newest: 160 floats.
    const uint32_t blocks = (max_delay + VMR_BLOCK_LENGTH - 1) / VMR_BLOCK_LENGTH + 1;
    *line = {0, blocks * VMR_BLOCK_LENGTH, buffer};
}

VMR_STRICT_IS_FLEX(blk_delay_clear);
float* vmr_blk_delay_clear_flex(vmr_blk_delay_state* line, float* end, uint32_t n) {
    if (end == nullptr) end = line->buffer + line->length + VMR_BLOCK_LENGTH;
    if (end < line->buffer) return nullptr;
    const auto left = static_cast<size_t>(end - line->buffer);
    float* start = end - std::min<size_t>(n, left);
    std::fill(start, end, 0.0f);
    // A call that clears exactly what is left still returns the buffer's start; the next one with
    // a nonzero n returns null.
    return n <= left ? start : nullptr;
}

VMR_STRICT_IS_FLEX(blk_delayL);
void vmr_blk_delayL_flex(vmr_blk_delay_state* line, const float* in) {
    line->write_position += VMR_BLOCK_LENGTH;
    if (line->write_position == line->length) {
        line->write_position = 0;
        std::copy_n(in, VMR_BLOCK_LENGTH, line->buffer + line->length);
    }
    std::copy_n(in, VMR_BLOCK_LENGTH, line->buffer + line->write_position);
}

VMR_STRICT_IS_FLEX(blk_LdelayU);
void vmr_blk_LdelayU_flex(const vmr_blk_delay_state* line, float* out, uint32_t delay) {
    std::copy_n(VMR_blk_refLdelayU(line, delay), VMR_BLOCK_LENGTH, out);
}

const float* VMR_blk_refLdelayU(const vmr_blk_delay_state* line, uint32_t delay) {
    const uint32_t position = line->write_position;
    // At position 0 and length 160, a delay of 10 reads floats 150 to 181, the last 22 from the
    // repeated block.
    return line->buffer + (position >= delay ? position - delay : position + line->length - delay);
}
