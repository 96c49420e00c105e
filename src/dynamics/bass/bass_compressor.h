// The bass compressor shapes the dynamics of the eight lowest processing bands, each by its own static curve: a fixed
// gain for quiet bass that ramps into a zone without gain, then a ramp to a fixed gain for loud bass. All channels of a
// band share the lowest gain that any of them asks for. The device chain runs it just before the regulators.
#pragma once

#include <array>
#include <cstdint>

#include "base/setting.h"
#include "signal/band_vector.h"
#include "signal/mbdrc_band.h"

namespace tav {

inline constexpr uint32_t kBassCompressorBands = 8;

}  // namespace tav

// A tav_gmx_mbdrc_band in the log unit, with its times as weights of the previous gain per block.
struct tav_gmx_pvt_mbdrc_band_coefs {
    int32_t enable;
    tav_gmx_pvt_log_gain low_threshold;
    tav_gmx_pvt_log_gain low_gain;
    tav_gmx_pvt_log_gain null_low;
    tav_gmx_pvt_log_gain null_high;
    tav_gmx_pvt_log_gain high_threshold;
    tav_gmx_pvt_log_gain high_gain;
    float attack;
    float release;
    tav_gmx_pvt_log_gain makeup_gain;
};

struct tav_gmx_pvt_bass_mbdrc_params {
    tav::Setting<bool> enable;
    std::array<tav_gmx_mbdrc_band, tav::kBassCompressorBands> requested{};
    std::array<tav_gmx_pvt_mbdrc_band_coefs, tav::kBassCompressorBands> coefs{};
    bool dirty = true;
};

struct tav_gmx_pvt_bass_mbdrc_state {
    std::array<tav_gmx_pvt_log_gain, tav::kBassCompressorBands> gains{};  // smoothed, without the make-up
};

extern "C" {

void tav_pvt_bass_mbdrc_param_init(tav_gmx_pvt_bass_mbdrc_params* params);
// Clamps and stores eight records and counts the fields that changed. A record whose four levels are out of order is
// ignored.
uint32_t tav_pvt_bass_mbdrc_configure(tav_gmx_pvt_bass_mbdrc_params* params, const tav_gmx_mbdrc_band* const* bands);
// Converts the band records; the switch is the caller's to commit.
void tav_pvt_bass_mbdrc_update_control(tav_gmx_pvt_bass_mbdrc_params* params, uint32_t base_rate);
void tav_gmx_bass_mbdrc_convert_params(const tav_gmx_mbdrc_band* band, tav_gmx_pvt_mbdrc_band_coefs* coefs,
                                       uint32_t base_rate);

uint32_t TAV_GMX_PVT_bass_mbdrc_query_memory();
tav_gmx_pvt_bass_mbdrc_state* TAV_GMX_PVT_bass_mbdrc_init(void* memory);
// The curves see each level less `offset`. Without channels the gains hold.
void TAV_GMX_PVT_bass_mbdrc_process(const tav_gmx_pvt_band_vector* levels, const tav_gmx_pvt_band_vector* gains,
                                    const tav_gmx_pvt_mbdrc_band_coefs* const* coefs,
                                    tav_gmx_pvt_bass_mbdrc_state* state, tav_gmx_pvt_log_gain offset);
}
