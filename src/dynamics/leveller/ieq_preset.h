// The spectral balance that the intelligent equalizer aims at: each band's share of the loudness. The control update
// generates it from the user's band gains.
#pragma once

#include <cstdint>

#include "signal/band_vector.h"

struct tav_gmx_pvt_ieq_preset {
    tav::BandArray targets;  // they add up to 16
    float total;             // of the shares before that; the equalizer acts only when it is positive
};

extern "C" {

// The ear's sensitivity by band.
extern const tav::BandArray TAV_GMX_PVT_A_IEQ_BAND_WEIGHTS;

// The shares of a spectrum of linear loudness, and a sixteenth of their sum. A band has a floor that follows the
// strong bands, so that one without content does not ask for a boost without end. Returns 0.
int32_t TAV_GMX_PVT_ieq_calc_loudness(float* shares, float* total, const float* loudness, uint32_t bands);

uint32_t TAV_GMX_PVT_volume_and_ieq_preset_query_memory(uint32_t bands);
// Every 10 dB of gain double a band's share.
tav_gmx_pvt_ieq_preset* TAV_GMX_PVT_volume_and_ieq_preset_init_generate(const tav_gmx_pvt_log_gain* gains,
                                                                        uint32_t bands, void* memory);
tav_gmx_pvt_ieq_preset* TAV_GMX_PVT_volume_and_ieq_preset_init_copy(const tav_gmx_pvt_ieq_preset* source,
                                                                    uint32_t bands, void* memory);
}
