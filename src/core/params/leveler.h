// The volume leveller with the intelligent equalizer and the volume modeler: their parameters and state, and what the
// chain remembers of where they ran.
#pragma once

#include <cstdint>

#include "base/arena.h"
#include "core/chain/decisions.h"
#include "dynamics/leveller/driver.h"

namespace tav {

struct Leveler {
    tav_gmx_pvt_zv_params params;
    tav_gmx_pvt_ieq_preset ieq_preset{};
    void* memory = nullptr;  // kept, because another channel count starts afresh in it
    tav_gmx_pvt_volume_and_ieq_state* state = nullptr;

    uint32_t leveler_channels = 0;                 // for which `state` was laid out
    LevelerPath leveler_path = LevelerPath::kOff;  // of the last run; off once it is switched off
    uint32_t hold_count = 0;                       // blocks since a change of path that is still under way
    BandArray late_gains{};                        // of the last late run

    // Its wideband gain in the last run, by which the processors ahead of it judge levels; 0 while it is off.
    tav_gmx_pvt_log_gain output_gain = 0.0f;
};

void open_leveler(tav_gmx_instance& core, Arena& arena);
// After the commit of the system gains.
void commit_leveler(tav_gmx_instance& core);
// The next block starts a new programme. The AGC keeps its gain, as at any program change.
void clear_leveler(Leveler& leveler);

}  // namespace tav
