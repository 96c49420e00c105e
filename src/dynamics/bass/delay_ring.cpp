/*
 * Keeps blocks in a ring of slot rows, with one position for all channels. A block is written at
 * the position, the position advances by a block, and the read then finds the oldest rows. With 8
 * delay slots the ring has 12, so a block written at slot 0 is read after the third advance, two
 * blocks later.
 */
#include "dynamics/bass/delay_ring.h"

#include <algorithm>

#include "signal/rows.h"

using namespace tav;

tav_gmx_pvt_bass_delay_ring tav::lay_out_delay_ring(Arena& arena, uint32_t channels, uint32_t delay_slots,
                                                    uint32_t bins) {
    tav_gmx_pvt_bass_delay_ring ring = {.view = lay_out_rows(arena, channels, delay_slots + kSlots, bins)};
    // A counting arena has no rows to clear.
    if (!arena.is_counting()) ring.clear();
    return ring;
}

void tav_gmx_pvt_bass_delay_ring::write(const clvec_buffer& block) const {
    for (uint32_t channel = 0; channel < block.channels; ++channel) {
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            std::copy_n(block.data[channel][slot], view.bins, row(channel, slot));
        }
    }
}

void tav_gmx_pvt_bass_delay_ring::read(const clvec_buffer& block) const {
    for (uint32_t channel = 0; channel < block.channels; ++channel) {
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            std::copy_n(row(channel, slot), view.bins, block.data[channel][slot]);
        }
    }
}

void tav_gmx_pvt_bass_delay_ring::clear() {
    clear_channels(0, view.channels);
    position = 0;
}

// The position stays, because the other channels still depend on it.
void tav_gmx_pvt_bass_delay_ring::clear_channels(uint32_t first, uint32_t end) const {
    for (uint32_t channel = first; channel < end; ++channel) zero_channel(view, channel);
}

void tav_gmx_pvt_bass_delay_ring::scale_channels(uint32_t first, uint32_t end, float gain) const {
    for (uint32_t channel = first; channel < end; ++channel) scale_channel(view, channel, gain);
}
