#include "dynamics/visualizer.h"

#include <algorithm>

#include "base/arena.h"
#include "signal/band_vector.h"
#include "signal/power_sum.h"

namespace tav {
namespace {

using Visualizer = tav_gmx_pvt_visualizer_state;

constexpr tav_gmx_vis_band_level kLowestReading = db16_from_db(-12);
constexpr tav_gmx_vis_band_level kHighestReading = db16_from_db(36);

// The meters lag a rise by at most 10 to 11.5 dB and fall by at most 60 dB/s.
constexpr BoundedSmoothing kBallistics32k = {-0.075301111f, -0.0037049847f, 0.33164668f, 0.053901214f};
constexpr BoundedSmoothing kBallistics44k = {-0.08551544f, -0.0026884242f, 0.29347512f, 0.039401647f};
constexpr BoundedSmoothing kBallistics48k = {-0.088238604f, -0.0024699897f, 0.28316763f, 0.036257651f};

tav_gmx_vis_band_level reading(tav_gmx_db16 value) { return std::clamp(value, kLowestReading, kHighestReading); }

}  // namespace
}  // namespace tav

using namespace tav;

const BoundedSmoothing* const TAV_GMX_PVT_P_VISUALIZER_COEF_32K = &kBallistics32k;
const BoundedSmoothing* const TAV_GMX_PVT_P_VISUALIZER_COEF_44K = &kBallistics44k;
const BoundedSmoothing* const TAV_GMX_PVT_P_VISUALIZER_COEF_48K = &kBallistics48k;

uint32_t TAV_GMX_PVT_visualizer_query_memory() { return bytes_for<Visualizer>(); }

Visualizer* TAV_GMX_PVT_visualizer_init(void* memory, uint32_t base_rate) {
    Visualizer* state = make_in<Visualizer>(memory);
    for (auto& level : state->smoothed) level.write(kLogSilence);
    state->coefs = &for_base_rate(base_rate, kBallistics32k, kBallistics44k, kBallistics48k);
    state->nyquist = base_rate / 2;
    return state;
}

void TAV_GMX_PVT_visualizer_excitations_update(const tav_gmx_pvt_log_gain* const* levels, tav_gmx_pvt_log_gain* out,
                                               uint32_t bands, int32_t channels) {
    BandArray sum = in_all_bands(kLogSilence);
    for (int32_t channel = 0; channel < channels; ++channel) add_powers(sum.data(), levels[channel], bands);
    add_bands(out, sum.data(), bands);
}

void TAV_GMX_PVT_visualizer_bands_store(Visualizer* state, uint32_t bands, const tav_gmx_db16* gains,
                                        const tav_gmx_pvt_log_gain* excitations) {
    for (uint32_t band = 0; band < bands; ++band) {
        const float level = smooth_bounded(*state->coefs, state->smoothed[band].read(), excitations[band]);
        state->smoothed[band].write(level);
        state->excitations[band].write(reading(db16_from_log_gain(level)));
        state->gains[band].write(reading(gains[band]));
    }
}

void TAV_GMX_PVT_visualizer_excitations_get(const Visualizer* state, tav_gmx_vis_band_level* out, uint32_t count) {
    for (uint32_t band = 0; band < count; ++band) out[band] = state->excitations[band].read();
}

void TAV_GMX_PVT_visualizer_gains_get(const Visualizer* state, tav_gmx_vis_band_level* out, uint32_t count) {
    for (uint32_t band = 0; band < count; ++band) out[band] = state->gains[band].read();
}

void TAV_GMX_PVT_visualizer_custom_bands_update(Visualizer* state, const uint32_t* band_frequencies, uint32_t bands,
                                                uint32_t count, const uint32_t* frequencies) {
    if (count == state->custom_count &&
        std::equal(frequencies, frequencies + count, state->custom_frequencies.begin())) {
        return;
    }
    state->custom_count = count;
    state->band_count = bands;
    uint32_t edge = 0;
    uint32_t band = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Halfway to the next centre, but no further above this one than the lower edge lies below it.
        const uint32_t centre = frequencies[i];
        const uint32_t next_centre = i + 1 < count ? frequencies[i + 1] : state->nyquist;
        edge = std::min((centre + next_centre) / 2, 2 * centre - edge);
        state->custom_frequencies[i] = centre;
        state->custom_start[i] = band;
        while (band < bands && edge > band_frequencies[band]) ++band;
        state->custom_end[i] = band;
    }
}

void TAV_GMX_PVT_visualizer_custom_bands_compute(const Visualizer* state, tav_gmx_vis_band_level* excitations,
                                                 tav_gmx_vis_band_level* gains) {
    for (uint32_t i = 0; i < state->custom_count; ++i) {
        const uint32_t start = state->custom_start[i];
        const uint32_t end = state->custom_end[i];
        if (start == end) {
            const uint32_t nearest = std::min(start, state->band_count - 1);
            gains[i] = state->gains[nearest].read();
            excitations[i] = state->excitations[nearest].read();
            continue;
        }
        tav_gmx_db16 gain_sum = 0;
        tav_gmx_pvt_log_gain level = kLogSilence;
        for (uint32_t band = start; band < end; ++band) {
            gain_sum += state->gains[band].read();
            level = power_sum(level, state->smoothed[band].read());
        }
        gains[i] = gain_sum / static_cast<int32_t>(end - start);
        excitations[i] = reading(db16_from_log_gain(level));
    }
}
