// The harmonic bass. Every instance keeps the parameters of both paths, and has the state of at most one.
#pragma once

#include <cstdint>

#include "base/arena.h"
#include "core/tav_gmx.h"
#include "dynamics/bass/data_bass/params.h"
#include "dynamics/bass/delay_ring.h"
#include "dynamics/bass/virtual_bass/params.h"

namespace tav {

struct BassPath {
    tav_gmx_pvt_data_bass_params data_params;
    tav_gmx_pvt_virtual_bass_params virtual_params;
    tav_gmx_pvt_data_bass_state* data_bass = nullptr;
    tav_gmx_pvt_virtual_bass_state* virtual_bass = nullptr;

    // Keeps the high band in step. It has no channels up to 48 kHz.
    tav_gmx_pvt_bass_delay_ring high_band_ring;

    // In the previous block. A leveller that is on from the start counts as never having been switched on.
    uint32_t channel_count = 2;
    bool leveler_active = true;

    bool is_present() const { return data_bass != nullptr || virtual_bass != nullptr; }
};

void open_bass_path(tav_gmx_instance& core, Arena& arena);
void commit_bass_path(tav_gmx_instance& core);
void clear_bass_path(BassPath& bass);
void close_bass_path(BassPath& bass);

}  // namespace tav

// For an instance that has the path.
extern "C" {
void tav_gmx_pvt_data_bass_update_control(tav_gmx_instance* core);
void tav_gmx_pvt_virtual_bass_update_control(tav_gmx_instance* core);
}
