// The visualizer turns the state of the band processing into meters for a display: per band an excitation (the level
// over all channels, with meter ballistics) and the gain that the dynamics modules applied. It can also report them
// for bands of the caller's choice. The chain feeds it once per block; the getters read it from other threads.
#pragma once

#include <array>
#include <cstdint>

#include "base/meter.h"
#include "signal/bands.h"
#include "signal/gain.h"
#include "signal/log_smoothing.h"

// In 1/16 dB, within -12..+36 dB.
using tav_gmx_vis_band_level = tav_gmx_db16;

struct tav_gmx_pvt_visualizer_state {
    template <typename T>
    using PerBand = std::array<T, tav::kMaxBands>;

    PerBand<tav::MeterOf<tav_gmx_vis_band_level>> gains;
    PerBand<tav::MeterOf<tav_gmx_vis_band_level>> excitations;
    PerBand<tav::MeterOf<tav_gmx_pvt_log_gain>> smoothed;
    const tav::BoundedSmoothing* coefs = nullptr;

    // The getters' side: custom band i covers the processing bands custom_start[i] to custom_end[i] - 1.
    PerBand<uint32_t> custom_start{};
    PerBand<uint32_t> custom_end{};
    PerBand<uint32_t> custom_frequencies{};
    uint32_t custom_count = 0;
    uint32_t band_count = 0;
    uint32_t nyquist = 0;  // Hz
};

extern "C" {

extern const tav::BoundedSmoothing* const TAV_GMX_PVT_P_VISUALIZER_COEF_32K;
extern const tav::BoundedSmoothing* const TAV_GMX_PVT_P_VISUALIZER_COEF_44K;
extern const tav::BoundedSmoothing* const TAV_GMX_PVT_P_VISUALIZER_COEF_48K;

uint32_t TAV_GMX_PVT_visualizer_query_memory();
tav_gmx_pvt_visualizer_state* TAV_GMX_PVT_visualizer_init(void* memory, uint32_t base_rate);

// Adds to each entry of `out` the level of all channels together.
void TAV_GMX_PVT_visualizer_excitations_update(const tav_gmx_pvt_log_gain* const* levels, tav_gmx_pvt_log_gain* out,
                                               uint32_t bands, int32_t channels);
// Publishes one block.
void TAV_GMX_PVT_visualizer_bands_store(tav_gmx_pvt_visualizer_state* state, uint32_t bands, const tav_gmx_db16* gains,
                                        const tav_gmx_pvt_log_gain* excitations);

void TAV_GMX_PVT_visualizer_excitations_get(const tav_gmx_pvt_visualizer_state* state, tav_gmx_vis_band_level* out,
                                            uint32_t count);
void TAV_GMX_PVT_visualizer_gains_get(const tav_gmx_pvt_visualizer_state* state, tav_gmx_vis_band_level* out,
                                      uint32_t count);

// Maps up to 20 rising centre frequencies in Hz onto the processing bands.
void TAV_GMX_PVT_visualizer_custom_bands_update(tav_gmx_pvt_visualizer_state* state, const uint32_t* band_frequencies,
                                                uint32_t bands, uint32_t count, const uint32_t* frequencies);
// One value per custom band. A band too narrow to own a processing band reports the next one up, or else the last.
void TAV_GMX_PVT_visualizer_custom_bands_compute(const tav_gmx_pvt_visualizer_state* state,
                                                 tav_gmx_vis_band_level* excitations, tav_gmx_vis_band_level* gains);
}
