// Tells the dialogue enhancer's compressors how much a boost would bring up hiss: 1 for a noise floor that is loud in
// the treble and rises toward it, 0 for one that is soft there or falls.
#pragma once

#include <cstdint>

#include "signal/gain.h"

struct tav_gmx_pvt_de_hiss_state {
    tav_gmx_pvt_log_gain slope;  // per band, over the upper half of the bands
    tav_gmx_pvt_log_gain level;  // of the upper third
};

extern "C" {
void TAV_GMX_PVT_de_hiss_init(tav_gmx_pvt_de_hiss_state* hiss);
// Tuned for 19 or 20 bands.
float TAV_GMX_PVT_de_hiss_process(tav_gmx_pvt_de_hiss_state* hiss, uint32_t bands, const tav_gmx_pvt_log_gain* floors);
}
