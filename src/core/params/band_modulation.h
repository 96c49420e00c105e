// The band modulation gain's settings and state.
#pragma once

#include <cstdint>

#include "base/arena.h"
#include "base/setting.h"
#include "core/tav_gmx.h"

struct tav_gmx_pvt_rs_state;

namespace tav {

struct BandModulation {
    Setting<int32_t> enable;  // as given: on when non-zero
    Setting<int32_t> amount;  // 0..kFullAmount
    tav_gmx_pvt_rs_state* state = nullptr;
};

void open_band_modulation(tav_gmx_instance& core, Arena& arena);
void commit_band_modulation(tav_gmx_instance& core);
void clear_band_modulation(tav_gmx_instance& core);

}  // namespace tav
