/*
 * Keeps a gain curve per output channel in two stages. Configuring interpolates the caller's curve
 * onto the device's bands as a request; update_control later commits the enable setting and
 * converts the requests into the active log gains that readers get. The record and its rows share
 * one block of caller memory, sized by the query and laid out by init, which must run first.
 */
#include "dynamics/audio_optimizer.h"

#include <algorithm>
#include <utility>

#include "base/arena.h"

using namespace tav;

namespace {

using Optimizer = TAV_GMX_PVT_tav_pvt_audio_optimizer;

constexpr tav_gmx_db16 kMaxGain = db16_from_db(30);
constexpr BandValues kFlat{};

struct Layout {
    Optimizer* optimizer;
    BandArray* gains;
    BandValues* gains_req;
};

// The query measures this same layout, so a row added here is counted there too.
Layout lay_out(Arena& arena, uint32_t channels) {
    return {arena.make<Optimizer>(), arena.make<BandArray>(channels, kRowAlignment), arena.make<BandValues>(channels)};
}

}  // namespace

uint32_t TAV_GMX_PVT_tav_pvt_audio_optimizer_param_query_memory(uint32_t channels) {
    return bytes_for(lay_out, channels);
}

Optimizer* TAV_GMX_PVT_tav_pvt_audio_optimizer_param_init(const uint32_t* band_centres, uint32_t band_count,
                                                          uint32_t channels, void* memory) {
    Arena arena(memory);
    const auto [optimizer, gains, gains_req] = lay_out(arena, channels);
    // The pointer is kept and read again by each configure call, so the array must outlive the
    // optimizer.
    optimizer->band_centres = band_centres;
    optimizer->band_count = band_count;
    optimizer->channels = channels;
    // The channel count must not exceed kMaxChannels, the length of both pointer arrays.
    for (uint32_t channel = 0; channel < channels; ++channel) {
        optimizer->gains[channel] = gains[channel].data();
        optimizer->gains_req[channel] = gains_req[channel].data();
    }
    accept_band_set(optimizer->interp, band_centres, band_count, kOctaveBandsHz.data(), kOctaveBandsHz.size());
    return optimizer;
}

void TAV_GMX_PVT_tav_pvt_optimizer_configure(Optimizer* optimizer, uint32_t count, const int32_t* frequencies,
                                             const tav_gmx_db16* const* gains) {
    // A refused band set drops the whole call, and the earlier requests stay in force.
    if (!accept_band_set(optimizer->interp, optimizer->band_centres, optimizer->band_count, frequencies, count)) return;
    for (uint32_t channel = 0; channel < optimizer->channels; ++channel) {
        const tav_gmx_db16* values = gains[channel] != nullptr ? gains[channel] : kFlat.data();
        // The results are gathered with |= so that an unchanged channel cannot erase a change
        // found in another, or one still waiting from an earlier call.
        optimizer->changed |= TAV_GMX_PVT_tav_interp_int_test(&optimizer->interp, optimizer->gains_req[channel], values,
                                                              -kMaxGain, kMaxGain);
    }
}

void TAV_GMX_PVT_tav_pvt_audio_optimizer_update_control(Optimizer* optimizer) {
    // The flag starts true, so the first call fills the active gains even if nothing was
    // configured. The enable setting is committed only past this point, so whoever requests a new
    // value must set the flag as well.
    if (!std::exchange(optimizer->changed, false)) return;
    optimizer->enable.commit();
    for (uint32_t channel = 0; channel < optimizer->channels; ++channel) {
        const tav_gmx_db16* requested = optimizer->gains_req[channel];
        std::transform(requested, requested + optimizer->band_count, optimizer->gains[channel], log_gain_from_db16);
    }
}

int32_t TAV_GMX_PVT_tav_pvt_audio_optimizer_param_is_enabled(const Optimizer* optimizer) {
    return optimizer->enable.active;
}

// The row pointers stay fixed after init; update_control rewrites the values behind them.
const tav_gmx_pvt_log_gain* const* TAV_GMX_PVT_tav_pvt_audio_optimizer_param_get_interp_gains(
    const Optimizer* optimizer) {
    return optimizer->gains.data();
}
