// The read-only constants of the leveller's stages, one set for each base rate. A block is shorter at a higher rate,
// so the sets differ in order to give the same times in seconds.
#pragma once

#include <array>
#include <cstdint>

#include "dynamics/leveller/agc.h"
#include "dynamics/leveller/equalizer.h"
#include "dynamics/leveller/event_detector.h"
#include "dynamics/leveller/leveler.h"
#include "dynamics/leveller/loudness_model.h"
#include "dynamics/leveller/program_change.h"

struct tav_gmx_pvt_volume_and_ieq_tuning {
    tav::BandArray downmix_offsets;  // the transmission of the outer and middle ear
    tav_gmx_pvt_asa_reset_params asa_reset_params;
    tav_gmx_pvt_asa_event_params asa_event_params;
    tav::LoudnessParams loudness_params;
    tav_gmx_pvt_ieq_params ieq_params;
    tav_gmx_pvt_band_smoother ieq_smoother;
    std::array<tav_gmx_pvt_ldn_smoothing_record, tav::kMaxBands> gain_calc_params;
    tav_gmx_pvt_agc_params agc_params;
    tav_gmx_pvt_leveler_params leveler_params;
    float time_scale;                  // turns the times of a custom profile into one-pole weights
    tav_gmx_pvt_log_gain target_step;  // how far the input target moves in a block
};

namespace tav {

extern const tav_gmx_pvt_volume_and_ieq_tuning kLevelerTuning32k;
extern const tav_gmx_pvt_volume_and_ieq_tuning kLevelerTuning44k;
extern const tav_gmx_pvt_volume_and_ieq_tuning kLevelerTuning48k;

}  // namespace tav
