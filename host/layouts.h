// The channel layouts by the names that a user knows them by.
#pragma once

#include <system/audio.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace tav::host {

struct Layout {
    std::string_view name;
    audio_channel_mask_t mask;
    size_t heights = 0;

    size_t channels() const { return audio_channel_count_from_out_mask(mask); }
};

// Of two layouts with as many channels, the more common comes first.
inline constexpr std::array<Layout, 7> kLayouts = {{
    {"stereo", AUDIO_CHANNEL_OUT_STEREO},
    {"5.1", AUDIO_CHANNEL_OUT_5POINT1},
    {"7.1", AUDIO_CHANNEL_OUT_7POINT1},
    {"5.1.2", AUDIO_CHANNEL_OUT_5POINT1POINT2, 2},
    {"5.1.4", AUDIO_CHANNEL_OUT_5POINT1POINT4, 4},
    {"7.1.2", AUDIO_CHANNEL_OUT_7POINT1POINT2, 2},
    {"7.1.4", AUDIO_CHANNEL_OUT_7POINT1POINT4, 4},
}};

// Both throw std::runtime_error when there is no such layout.
Layout layout_named(std::string_view name);
Layout usual_layout(size_t channels);

}  // namespace tav::host
