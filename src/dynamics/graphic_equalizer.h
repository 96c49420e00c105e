// The user's equalizer: one gain per band for all channels. This record holds the curve; the device chain adds the
// active gains to its band gains.
#pragma once

#include <cstdint>

#include "base/setting.h"
#include "signal/band_interpolation.h"
#include "signal/band_vector.h"

struct TAV_GMX_PVT_tav_pvt_graphic_equalizer {
    const uint32_t* band_centres = nullptr;
    uint32_t band_count = 0;
    tav::Setting<bool> enable;
    tav::BandValues gains_req{};  // 1/16 dB
    tav::BandArray gains{};       // log unit
    bool changed = true;
    tav_gmx_pvt_interp interp;
};

extern "C" {
void TAV_GMX_PVT_tav_pvt_graphic_equalizer_param_init(TAV_GMX_PVT_tav_pvt_graphic_equalizer* equalizer,
                                                      const uint32_t* band_centres, uint32_t band_count);
void TAV_GMX_PVT_tav_pvt_graphic_equalizer_configure(TAV_GMX_PVT_tav_pvt_graphic_equalizer* equalizer, uint32_t count,
                                                     const int32_t* frequencies, const tav_gmx_db16* gains);
void TAV_GMX_PVT_tav_pvt_graphic_equalizer_update_control(TAV_GMX_PVT_tav_pvt_graphic_equalizer* equalizer);
}
