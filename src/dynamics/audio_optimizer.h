// The device's own equalizer: one gain per band for each output channel, to flatten a loudspeaker's response. This
// record holds the curves; the device chain adds the active gains to its band gains.
#pragma once

#include <array>
#include <cstdint>

#include "base/setting.h"
#include "signal/band_interpolation.h"
#include "signal/band_vector.h"

// Channels from `channels` up have no rows.
struct TAV_GMX_PVT_tav_pvt_audio_optimizer {
    const uint32_t* band_centres = nullptr;
    uint32_t band_count = 0;
    uint32_t channels = 0;
    tav::Setting<bool> enable;
    std::array<tav_gmx_db16*, tav::kMaxChannels> gains_req{};
    std::array<tav_gmx_pvt_log_gain*, tav::kMaxChannels> gains{};
    bool changed = true;
    tav_gmx_pvt_interp interp;
};

extern "C" {
uint32_t TAV_GMX_PVT_tav_pvt_audio_optimizer_param_query_memory(uint32_t channels);
TAV_GMX_PVT_tav_pvt_audio_optimizer* TAV_GMX_PVT_tav_pvt_audio_optimizer_param_init(const uint32_t* band_centres,
                                                                                    uint32_t band_count,
                                                                                    uint32_t channels, void* memory);
// A channel whose pointer in `gains` is null becomes flat.
void TAV_GMX_PVT_tav_pvt_optimizer_configure(TAV_GMX_PVT_tav_pvt_audio_optimizer* optimizer, uint32_t count,
                                             const int32_t* frequencies, const tav_gmx_db16* const* gains);
void TAV_GMX_PVT_tav_pvt_audio_optimizer_update_control(TAV_GMX_PVT_tav_pvt_audio_optimizer* optimizer);
int32_t TAV_GMX_PVT_tav_pvt_audio_optimizer_param_is_enabled(const TAV_GMX_PVT_tav_pvt_audio_optimizer* optimizer);
// The active gains, [channel][band].
const tav_gmx_pvt_log_gain* const* TAV_GMX_PVT_tav_pvt_audio_optimizer_param_get_interp_gains(
    const TAV_GMX_PVT_tav_pvt_audio_optimizer* optimizer);
}
