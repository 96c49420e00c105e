// Lifts quiet surround content, which a virtualizer would otherwise bury under the front channels. The surround group
// gets the whole boost up to a weighted level of -32 dB and none from -20 dB on. The front end runs it on the band
// vectors once per block, first of its processors. Levels and gains are in the log unit.
#pragma once

#include <cstdint>

#include "dynamics/surround_compressor_tables.h"
#include "signal/band_vector.h"

struct tav_gmx_pvt_surround_compressor_state {
    const tav::SurroundTuning* tuning;
    tav_gmx_pvt_log_gain level;  // weighted and smoothed, of all bands together
    tav::BandArray band_levels;  // the same per band, for the gate
};

extern "C" {

uint32_t TAV_GMX_PVT_surround_compressor_query_memory();
tav_gmx_pvt_surround_compressor_state* TAV_GMX_PVT_surround_compressor_init(uint32_t base_rate, void* memory);
void TAV_GMX_PVT_surround_compressor_reset(tav_gmx_pvt_surround_compressor_state* state, uint32_t base_rate);

// Adds the boost to group 2 of both vectors, and to `reported` unless that is null. `level_offset` is added to the
// measured levels. With `gated` only bands above their noise gate are raised; without, all are, by a fixed weighting.
void TAV_GMX_PVT_surround_compressor_process(tav_gmx_pvt_surround_compressor_state* state,
                                             tav_gmx_pvt_log_gain level_offset, tav_gmx_pvt_log_gain amount,
                                             int32_t gated, const tav_gmx_pvt_band_vector* levels,
                                             const tav_gmx_pvt_band_vector* gains,
                                             tav_gmx_pvt_band_gain_accumulator* reported);

// The two halves of the process. The first returns the wideband level, and writes `smoothed` only when gated.
tav_gmx_pvt_log_gain TAV_GMX_PVT_surround_compressor_smooth_power_approximation(
    tav_gmx_pvt_surround_compressor_state* state, int32_t gated, tav_gmx_pvt_log_gain level_offset, uint32_t bands,
    const tav_gmx_pvt_log_gain* levels, tav_gmx_pvt_log_gain* smoothed);
// Writes all 20 gains.
void TAV_GMX_PVT_surround_compressor_compute_gain(const tav_gmx_pvt_surround_compressor_state* state, int32_t gated,
                                                  tav_gmx_pvt_log_gain amount, tav_gmx_pvt_log_gain level,
                                                  uint32_t bands, const tav_gmx_pvt_log_gain* smoothed,
                                                  tav_gmx_pvt_log_gain* gains);
}
