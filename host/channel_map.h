// Which loudspeaker each channel of a sound file is for. The effect takes the platform's order, that of the bits of a
// channel mask: L, R, C, LFE, the back pair (the surround pair of 5.x), the side pair of 7.x, then the heights from the
// front. A WAV file has the same order; other formats have others.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "host/layouts.h"

namespace tav::host {

// One of libsndfile's SF_CHANNEL_MAP_ values for each channel.
using ChannelMap = std::vector<int>;

// For each channel of the effect, its place in a frame of the file.
using ChannelOrder = std::vector<size_t>;

// The effect's order too.
ChannelMap wav_map(const Layout& layout);
// Vorbis and Opus fix the order by the number of channels. Empty where they do not.
ChannelMap ogg_map(size_t channels);

// The layout that has these loudspeakers in any order, if there is one.
std::optional<Layout> layout_of(const ChannelMap& map);
// For a map that has a layout.
ChannelOrder effect_order(const ChannelMap& map);

}  // namespace tav::host
