// Which loudspeaker each channel of a sound file is for. The effect takes L, R, C, LFE, the surround pair, the rear
// pair of 7.x, then the heights from the front. A WAV file has the rear pair first, and other formats have other
// orders.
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

ChannelMap wav_map(const Layout& layout);
// Vorbis and Opus fix the order by the number of channels. Empty where they do not.
ChannelMap ogg_map(size_t channels);

// The layout that has these loudspeakers in any order, if there is one.
std::optional<Layout> layout_of(const ChannelMap& map);
// For a map that has a layout.
ChannelOrder effect_order(const ChannelMap& map);

}  // namespace tav::host
