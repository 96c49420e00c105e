/*
 * Translates between the layouts in kLayouts and the channel maps of sound files. Comparisons rest
 * on map_of, which lists a layout's loudspeakers in the effect's order, and on without_synonyms,
 * which first gives the file's channels the same names. A map should pass layout_of before it goes
 * to effect_order, which needs a match.
 */
#include "host/channel_map.h"

#include <sndfile.h>

#include <algorithm>
#include <array>

namespace tav::host {
namespace {

constexpr int kLeft = SF_CHANNEL_MAP_LEFT;
constexpr int kRight = SF_CHANNEL_MAP_RIGHT;
constexpr int kCentre = SF_CHANNEL_MAP_CENTER;
constexpr int kLfe = SF_CHANNEL_MAP_LFE;
constexpr int kSideLeft = SF_CHANNEL_MAP_SIDE_LEFT;
constexpr int kSideRight = SF_CHANNEL_MAP_SIDE_RIGHT;
constexpr int kRearLeft = SF_CHANNEL_MAP_REAR_LEFT;
constexpr int kRearRight = SF_CHANNEL_MAP_REAR_RIGHT;

// The order matters, as map_of takes the front part: 2 entries make stereo, 6 make 5.1 with the
// rear pair, and 8 add the side pair.
constexpr std::array kEarLevel = {kLeft, kRight, kCentre, kLfe, kRearLeft, kRearRight, kSideLeft, kSideRight};
constexpr std::array<int, 4> kHeights = {SF_CHANNEL_MAP_TOP_FRONT_LEFT, SF_CHANNEL_MAP_TOP_FRONT_RIGHT,
                                         SF_CHANNEL_MAP_TOP_REAR_LEFT, SF_CHANNEL_MAP_TOP_REAR_RIGHT};

ChannelMap map_of(const Layout& layout) {
    ChannelMap map(kEarLevel.begin(), kEarLevel.begin() + (layout.channels() - layout.heights));
    map.insert(map.end(), kHeights.begin(), kHeights.begin() + layout.heights);
    return map;
}

// The front loudspeakers have two names each, and files call the surround pair of 5.x either side or rear.
ChannelMap without_synonyms(ChannelMap map) {
    std::ranges::replace(map, SF_CHANNEL_MAP_FRONT_LEFT, kLeft);
    std::ranges::replace(map, SF_CHANNEL_MAP_FRONT_RIGHT, kRight);
    std::ranges::replace(map, SF_CHANNEL_MAP_FRONT_CENTER, kCentre);
    // With both pairs present, as in 7.1, renaming would yield two rear pairs and match no layout.
    if (std::ranges::count(map, kRearLeft) == 0) {
        std::ranges::replace(map, kSideLeft, kRearLeft);
        std::ranges::replace(map, kSideRight, kRearRight);
    }
    return map;
}

}  // namespace

ChannelMap wav_map(const Layout& layout) { return map_of(layout); }

ChannelMap ogg_map(size_t channels) {
    if (channels == 6) return {kLeft, kCentre, kRight, kRearLeft, kRearRight, kLfe};
    if (channels == 8) return {kLeft, kCentre, kRight, kSideLeft, kSideRight, kRearLeft, kRearRight, kLfe};
    return {};
}

std::optional<Layout> layout_of(const ChannelMap& map) {
    const ChannelMap loudspeakers = without_synonyms(map);
    for (const Layout& layout : kLayouts) {
        if (std::ranges::is_permutation(loudspeakers, map_of(layout))) return layout;
    }
    return std::nullopt;
}

ChannelOrder effect_order(const ChannelMap& map) {
    const ChannelMap loudspeakers = without_synonyms(map);
    ChannelOrder order;
    // Throws std::bad_optional_access for a map without a layout; with one, each search succeeds.
    // The six-channel ogg_map gives {0, 2, 1, 5, 3, 4}.
    for (const int loudspeaker : map_of(layout_of(map).value())) {
        order.push_back(std::ranges::find(loudspeakers, loudspeaker) - loudspeakers.begin());
    }
    return order;
}

}  // namespace tav::host
