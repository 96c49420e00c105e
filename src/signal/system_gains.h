// The volume, its boosts, and what the caller says of the gains and levels around the core, all in the log unit.
// The chain combines them once per block, and the leveller reads them to know how loud the listener hears the audio.
#pragma once

#include "base/setting.h"
#include "signal/gain.h"

struct tav_gmx_pvt_sysgains {
    using Gain = tav::Setting<tav_gmx_pvt_log_gain>;

    bool changed = true;
    Gain pregain;   // applied by the caller ahead of the core
    Gain postgain;  // and behind it
    Gain system_gain;
    Gain calibration_boost;
    Gain volmax_boost{tav::log_gain_from_db16(144)};
    Gain modeler_calibration;
    Gain leveler_out_target{tav::log_gain_from_db16(-320)};
    Gain leveler_in_target{tav::log_gain_from_db16(-320)};
};

extern "C" {
void tav_gmx_pvt_sysgains_init(tav_gmx_pvt_sysgains* gains);
void tav_gmx_pvt_sysgains_update_control(tav_gmx_pvt_sysgains* gains);
}
