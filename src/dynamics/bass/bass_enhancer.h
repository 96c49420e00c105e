// A low shelf made of band gains: the full boost in the deep bass, falling to nothing at the cutoff, with rounded
// corners. This record holds the settings and their curve; the device chain adds the active gains to its band gains.
#pragma once

#include <cstdint>

#include "base/setting.h"
#include "signal/band_vector.h"

struct TAV_GMX_PVT_tav_pvt_bass_enhancer {
    const uint32_t* band_centres = nullptr;
    uint32_t band_count = 0;
    tav::Setting<bool> enable;
    tav::Setting<tav_gmx_db16> boost{192};
    tav::Setting<uint32_t> cutoff_hz{200};
    tav::Setting<int32_t> width{16};  // of the slope, in 1/16 octave
    tav::BandArray curve{};           // of the requested settings, in the log unit
    tav::BandArray gains{};           // the curve while enabled, else zero
    bool changed = false;             // boost, cutoff or width
};

extern "C" {
void TAV_GMX_PVT_tav_pvt_bass_enhancer_param_init(TAV_GMX_PVT_tav_pvt_bass_enhancer* enhancer,
                                                  const uint32_t* band_centres, uint32_t band_count);
// Computes `curve`.
void bass_enhancer_configure(TAV_GMX_PVT_tav_pvt_bass_enhancer* enhancer);
void TAV_GMX_PVT_tav_pvt_bass_enhancer_update_control(TAV_GMX_PVT_tav_pvt_bass_enhancer* enhancer);
}
