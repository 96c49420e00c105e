// How the left and the right channel of a frame relate in each bin. The ear goes by phase and envelope up to about
// 2 kHz and by level above, and so do these.
#pragma once

#include <cstdint>

#include "mi/frame.h"

namespace tav::mi {

inline constexpr uint32_t kPhaseBins = 18;
// A bin with less power is silent.
inline constexpr float kPowerFloor = 1e-11f;

struct ChannelRelations {
    BinArray level_difference;  // from kPhaseBins on: log10 of left power over right power
    BinArray coherence;         // below kPhaseBins: of the envelopes at their best lag, 0..1
    BinArray phase_difference;  // below kPhaseBins: turns, -0.5..0.5
};

void relate_channels(const ChannelData& channels, ChannelRelations& relations);

}  // namespace tav::mi
