// The regulator's gains for one group of channels: a soft-knee limiter per band with a slow broadband share, smoothed
// in time and across neighbouring bands. All gains are at half scale until the last step doubles them.
#pragma once

#include <cstdint>

#include "dynamics/regulator/thresholds.h"

struct tav_gmx_pvt_arle_compressor {
    const tav::BroadbandCoefs* coefs;
    uint32_t band_count;
    float offset;  // the broadband share
};

struct tav_gmx_pvt_arle_gain_smooth {
    const tav::OnePole* coefs;
    uint32_t band_count;
    tav::BandArray gains;
};

extern "C" {

void TAV_GMX_PVT_arle_compressor_init(tav_gmx_pvt_arle_compressor* record, const tav::BroadbandCoefs* coefs,
                                      uint32_t band_count);
void TAV_GMX_PVT_arle_compressor_gains_update(tav_gmx_pvt_arle_compressor* record, const float* fast_excitations,
                                              const tav::Knees* knees, const int32_t* isolated,
                                              const tav::RegulatorControl* control, float* gains);

void TAV_GMX_PVT_arle_gain_smooth_init(tav_gmx_pvt_arle_gain_smooth* record, const tav::OnePole* coefs,
                                       uint32_t band_count);
// A gain that moves with the excitation (down while it rises, up while it falls) follows at once, and one that moves
// against it is smoothed. Returns the smoothed gains.
const float* TAV_GMX_PVT_arle_smooth_gains_across_time(tav_gmx_pvt_arle_gain_smooth* record, const int32_t* rising,
                                                       const float* new_gains);

// Spreads cuts into the neighbouring bands, unless either is isolated, and never lessens one. `out` is in the log unit.
void TAV_GMX_PVT_arle_smooth_gains_across_frequency(uint32_t band_count, const int32_t* isolated, const float* smoothed,
                                                    tav_gmx_pvt_log_gain* out);
}
