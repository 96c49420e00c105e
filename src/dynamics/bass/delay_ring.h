// The delay in which the untouched signal waits while a bass path makes its harmonics. Blocks of four slots go in and
// come out, so a ring of S slots delays by S - 4. The core delays the high band in a second one.
#pragma once

#include <cstdint>

#include "base/arena.h"
#include "signal/bands.h"
#include "signal/clvec_buffer.h"

struct tav_gmx_pvt_bass_delay_ring {
    clvec_buffer view{};
    uint32_t position = 0;  // where a block is written and, after `advance`, read

    // `slot` counts from the position.
    vmr_complex* row(uint32_t channel, uint32_t slot) const {
        return view.data[channel][(position + slot) % view.slots];
    }

    void write(const clvec_buffer& block) const;
    void advance() { position = (position + tav::kSlots) % view.slots; }
    void read(const clvec_buffer& block) const;

    void clear();
    // Of the channels first..end - 1.
    void clear_channels(uint32_t first, uint32_t end) const;
    void scale_channels(uint32_t first, uint32_t end, float gain) const;
};

namespace tav {

// An empty ring. Works on a counting arena too.
tav_gmx_pvt_bass_delay_ring lay_out_delay_ring(Arena& arena, uint32_t channels, uint32_t delay_slots, uint32_t bins);

}  // namespace tav
