// The six switches that make a module follow the steering values. The core's setters request, its control update
// commits.
#pragma once

#include <cstdint>

#include "base/setting.h"
#include "signal/steering.h"

// A request is kept as given; the active value is 0 or 1.
struct tav_gmx_pvt_mi_steering_params {
    tav::Setting<int32_t> ieq;
    tav::Setting<int32_t> leveler;
    tav::Setting<int32_t> dialog_enhancer;
    tav::Setting<int32_t> surround_compressor;
    tav::Setting<int32_t> adaptive_virtualizer;
    tav::Setting<int32_t> binaural_virtualizer;

    tav::SteeringEnables active() const {
        return {.ieq = ieq.active != 0,
                .leveler = leveler.active != 0,
                .dialog_enhancer = dialog_enhancer.active != 0,
                .surround_compressor = surround_compressor.active != 0,
                .adaptive_virtualizer = adaptive_virtualizer.active != 0,
                .binaural_virtualizer = binaural_virtualizer.active != 0};
    }
};

extern "C" {
void tav_gmx_pvt_mi_param_init(tav_gmx_pvt_mi_steering_params* params);
// A switch stays off while nothing provides the values that it would follow.
void tav_gmx_pvt_mi_update_control(tav_gmx_pvt_mi_steering_params* params, int32_t has_analysis, int32_t has_binaural);
}
