// Which elevation cue the height channels get, for loudspeakers that do not really stand above the listener.
#pragma once

#include <cstdint>

#include "base/setting.h"

namespace tav {

enum class HeightFilterMode : int32_t { kOff, kStrong, kMild };

struct HeightFilter {
    Setting<HeightFilterMode> front;  // the first pair of heights
    Setting<HeightFilterMode> rear;
};

void commit_height_filter(HeightFilter& filter);

}  // namespace tav
