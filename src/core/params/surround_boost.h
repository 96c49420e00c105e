// The surround boost and the compressor that applies it.
#pragma once

#include "base/arena.h"
#include "base/setting.h"
#include "core/tav_gmx.h"
#include "signal/gain.h"

struct tav_gmx_pvt_surround_compressor_state;

namespace tav {

struct SurroundBoost {
    Setting<tav_gmx_pvt_log_gain> boost;
    tav_gmx_pvt_surround_compressor_state* compressor = nullptr;  // null in an instance without virtualizers
};

void open_surround_boost(tav_gmx_instance& core, Arena& arena);
void clear_surround_boost(tav_gmx_instance& core);

}  // namespace tav
