// The parameters of the volume leveller, the volume modeler and the intelligent equalizer, and what the chain and the
// driver tell each other from block to block.
#pragma once

#include <cstdint>

#include "base/setting.h"
#include "dynamics/leveller/ieq_preset.h"
#include "signal/band_interpolation.h"
#include "signal/drc_profile.h"
#include "signal/system_gains.h"

struct tav_gmx_pvt_zv_params {
    tav::Setting<bool> modeler_enable;
    tav::Setting<int32_t> leveler_amount{7};  // 0..10
    tav::Setting<bool> leveler_enable;
    tav::Setting<bool> compressor_enable;  // lifts the cut floor
    tav::Setting<bool> ieq_enable;
    tav::Setting<float> ieq_amount{0.625f};  // 0..1

    bool ieq_bands_changed = true;
    tav::BandValues ieq_band_gains{};  // 1/16 dB
    tav_gmx_pvt_interp ieq_interp;

    // Written by the commit.
    float leveler_cut_floor = -1.0f;  // the deepest cut of loudness that the leveller may ask for
    bool ieq_preset_changed = false;

    // Written by prepare, for every buffer.
    bool custom_drc_valid = false;
    tav_gmx_drc_profile custom_drc_profile{};

    // Written by the chain and the driver.
    bool leveler_first_block = true;    // the next block starts a new programme
    bool leveler_silence_flag = false;  // a long silence was found in this block; for the regulator
    tav_gmx_pvt_log_gain smoothed_target = 0.0f;

    bool is_active() const { return leveler_enable.active || modeler_enable.active || ieq_enable.active; }
};

namespace tav {

// Maps the user's points onto the bands. An empty or invalid set changes nothing.
void request_ieq_bands(tav_gmx_pvt_zv_params& params, const uint32_t* band_centres, uint32_t band_count, uint32_t count,
                       const int32_t* frequencies, const tav_gmx_db16* gains);

// Runs after the system gains' commit. Generates `preset` anew when the bands have changed.
void commit_leveler_params(tav_gmx_pvt_zv_params& params, const tav_gmx_pvt_sysgains& gains, uint32_t band_count,
                           tav_gmx_pvt_ieq_preset& preset);

}  // namespace tav

extern "C" void tav_gmx_pvt_zv_params_init(tav_gmx_pvt_zv_params* params, const uint32_t* band_centres,
                                           uint32_t band_count);
