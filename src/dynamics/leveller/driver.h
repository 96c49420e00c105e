// The chain's entry to the volume leveller, the volume modeler and the intelligent equalizer. It turns the active
// parameters, the steering and the block's gains into the controls of one run, and books what that run has applied.
#pragma once

#include "dynamics/leveller/params.h"
#include "dynamics/leveller/volume_and_ieq.h"
#include "signal/steering.h"

namespace tav {

struct LevelerSteering {
    tav_gmx_pvt_mi_steering values;
    SteeringEnables enables;
    bool suppress_noise;  // the leveller's steering, in the layouts where noise detection applies
};

struct LevelerGains {
    // A pending cut goes into the band gains and so becomes applied. A boost stays pending, and a rise from the input
    // to the output target joins it.
    tav_gmx_pvt_log_gain pending = 0.0f;
    tav_gmx_pvt_log_gain applied = 0.0f;

    // Results. `output` stays as it is while the leveller, the modeler and the equalizer are all off.
    tav_gmx_pvt_log_gain output = 0.0f;  // an estimate of the leveller's wideband gain
    float noise_weight = 1.0f;           // 1 for programme, 0 for noise
};

}  // namespace tav

extern "C" {

// `vectors` hold two or three channels; the gains are added to both. `reported` may be null.
void tav_gmx_volume_and_ieq_process(const tav_gmx_pvt_sysgains* system_gains, tav_gmx_pvt_zv_params* params,
                                    tav_gmx_pvt_volume_and_ieq_state* state,
                                    const tav_gmx_pvt_volume_and_ieq_tuning* tuning,
                                    const tav_gmx_pvt_ieq_preset* preset, const tav::LevelerSteering* steering,
                                    const tav::BandVectors* vectors, tav_gmx_pvt_band_gain_accumulator* reported,
                                    tav::LevelerGains* gains, void* scratch);

// Moves `smoothed` toward `target` by at most `step`, or all the way in a first block, and returns it.
float TAV_GMX_PVT_tav_gmx_input_target_level_smoother(float* smoothed, float target, float step, int32_t first_block);
}
