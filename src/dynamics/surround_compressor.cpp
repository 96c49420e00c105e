/*
 * Measures the weighted level of the surround group, derives a boost per band that shrinks as the
 * level rises, and adds it to the group's levels and gains. Processing first smooths the levels,
 * then computes the boost from them, and only then changes the rows, so the boost does not enter
 * its own measurement. The state carries the smoothed levels from block to block, and each call
 * advances them by one step.
 */
#include "dynamics/surround_compressor.h"

#include <algorithm>
#include <functional>
#include <span>

#include "base/arena.h"
#include "signal/band_loop.h"
#include "signal/power_sum.h"

using namespace tav;

namespace {

using Compressor = tav_gmx_pvt_surround_compressor_state;

constexpr uint32_t kSurroundGroup = 2;

// Between the two limits the amount fades in a straight line: at -26 dB, halfway from -32 to -20
// dB, an amount of 6 dB becomes 3 dB.
tav_gmx_pvt_log_gain faded_amount(tav_gmx_pvt_log_gain amount, tav_gmx_pvt_log_gain level) {
    if (level <= TAV_GMX_PVT_SURROUND_COMPRESSOR_T_MIN_DB) return amount;
    if (level >= TAV_GMX_PVT_SURROUND_COMPRESSOR_T_MAX_DB) return 0.0f;
    // Both the difference and the reciprocal are negative here, so the factor is positive.
    return amount * kSurroundSlopeScale * (level - TAV_GMX_PVT_SURROUND_COMPRESSOR_T_MAX_DB) *
           TAV_GMX_PVT_SURROUND_COMPRESSOR_RECIP_DIFF_T_MIN_MAX_DB;
}

F4 gate_opening(F4 level, F4 floor, F4 top) {
    const F4 opening =
        (level - floor) * TAV_GMX_PVT_SURROUND_COMPRESSOR_NOISE_GATE_RECIPROCAL_DIFF * kSurroundSlopeScale;
    // Selecting 1 from `top` on also serves as the upper limit of the slope. A band 3 dB above a
    // floor whose top is 10 dB higher opens to 0.3.
    return select(level >= top, 1.0f, fast_max(opening, 0.0f));
}

}  // namespace

uint32_t TAV_GMX_PVT_surround_compressor_query_memory() { return bytes_for<Compressor>(); }

Compressor* TAV_GMX_PVT_surround_compressor_init(uint32_t base_rate, void* memory) {
    Compressor* state = make_in<Compressor>(memory);
    state->tuning = &surround_tuning(base_rate);
    TAV_GMX_PVT_surround_compressor_reset(state, base_rate);
    return state;
}

// Sets the levels to silence but leaves the tuning from the init in place, so the rate should be
// the one given there.
void TAV_GMX_PVT_surround_compressor_reset(Compressor* state, uint32_t base_rate) {
    state->level = kLogSilence;
    std::fill_n(state->band_levels.begin(), band_layout(base_rate).band_count, kLogSilence);
}

tav_gmx_pvt_log_gain TAV_GMX_PVT_surround_compressor_smooth_power_approximation(Compressor* state, int32_t gated,
                                                                                tav_gmx_pvt_log_gain level_offset,
                                                                                uint32_t bands,
                                                                                const tav_gmx_pvt_log_gain* levels,
                                                                                tav_gmx_pvt_log_gain* smoothed) {
    const SurroundTuning& tuning = *state->tuning;
    BandArray weighted;
    map_bands(weighted.data(), bands, std::plus<F4>(), levels, tuning.level_weighting.data());
    if (gated) {
        for (uint32_t b = 0; b < bands; ++b) {
            state->band_levels[b] = smooth_bounded(tuning.smoothing, state->band_levels[b], weighted[b]);
            // The offset is added after smoothing and stays out of the state, so a change of it
            // takes effect at once. While ungated, the band levels stand still and later resume
            // from their old values.
            smoothed[b] = state->band_levels[b] + level_offset;
        }
    }
    state->level = smooth_bounded(tuning.smoothing, state->level, power_sum(std::span(weighted).first(bands)));
    return state->level + level_offset;
}

void TAV_GMX_PVT_surround_compressor_compute_gain(const Compressor* state, int32_t gated, tav_gmx_pvt_log_gain amount,
                                                  tav_gmx_pvt_log_gain level, uint32_t bands,
                                                  const tav_gmx_pvt_log_gain* smoothed, tav_gmx_pvt_log_gain* gains) {
    const SurroundTuning& tuning = *state->tuning;
    const F4 boost = faded_amount(amount, level);
    if (gated) {
        const auto through_gate = [&](F4 band_level, F4 floor, F4 top) {
            return boost * gate_opening(band_level, floor, top);
        };
        map_bands(gains, bands, through_gate, smoothed, tuning.gate_floors.data(), tuning.gate_tops.data());
    } else {
        // The weights are stored at half size, hence the factor of 2: a weight of 0.5 passes the
        // whole boost.
        map_bands(
            gains, bands, [&](F4 half_weight) { return 2.0f * boost * half_weight; }, tuning.gain_weighting.data());
    }
    // `gains` needs room for kMaxBands values even when fewer bands are in use.
    std::fill(gains + bands, gains + kMaxBands, 0.0f);
}

void TAV_GMX_PVT_surround_compressor_process(Compressor* state, tav_gmx_pvt_log_gain level_offset,
                                             tav_gmx_pvt_log_gain amount, int32_t gated,
                                             const tav_gmx_pvt_band_vector* levels,
                                             const tav_gmx_pvt_band_vector* gains,
                                             tav_gmx_pvt_band_gain_accumulator* reported) {
    const uint32_t bands = levels->bands;
    // Zeroed because the first step leaves it unwritten when ungated.
    BandArray smoothed{};
    const tav_gmx_pvt_log_gain level = TAV_GMX_PVT_surround_compressor_smooth_power_approximation(
        state, gated, level_offset, bands, levels->rows[kSurroundGroup], smoothed.data());
    BandArray boost;
    TAV_GMX_PVT_surround_compressor_compute_gain(state, gated, amount, level, bands, smoothed.data(), boost.data());

    // The levels get the boost too, so that whatever reads them next sees the surround group as
    // already raised. The vectors are const, but the rows they point to are not.
    for (float* row : {levels->rows[kSurroundGroup], gains->rows[kSurroundGroup]}) {
        add_bands(row, boost.data(), bands);
    }
    if (reported != nullptr) report_gains(*reported, boost.data(), bands);
}
