#include "signal/system_gains.h"

#include <utility>

void tav_gmx_pvt_sysgains_init(tav_gmx_pvt_sysgains* gains) { *gains = {}; }

void tav_gmx_pvt_sysgains_update_control(tav_gmx_pvt_sysgains* gains) {
    if (!std::exchange(gains->changed, false)) return;
    tav::commit(gains->pregain, gains->postgain, gains->system_gain, gains->calibration_boost, gains->volmax_boost,
                gains->modeler_calibration, gains->leveler_out_target, gains->leveler_in_target);
}
