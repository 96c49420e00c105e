// Excitation is the level that a band has at the inner ear: the band level, calibrated to a listening level, weighted
// by the outer and middle ear and smoothed over time. It is in the log unit, where 1.0 stands for 130 dB SPL.
#pragma once

#include <cstdint>

#include "signal/band_vector.h"

using tav_gmx_pvt_excitation = tav::BandArray;

struct tav_gmx_pvt_ldn_smoothing_record {
    struct Weights {
        float previous;
        float input;
    };

    float fall_limit;  // negative: the largest fall in one block
    float rise_lag;    // negative: the output stays within this of the input
    Weights rising;
    Weights falling;
};

namespace tav {

// The smoothed excitation of each channel, which is all that the loudness model and the gain calculation remember.
struct ExcitationHistory {
    tav_gmx_pvt_excitation* channels;
};

uint32_t excitation_history_bytes(uint32_t channels);
// Starts from silence.
ExcitationHistory* init_excitation_history(uint32_t channels, void* memory);

}  // namespace tav

extern "C" {

// Band levels to unsmoothed excitations. `out` gets a row of kMaxBands for each channel and, from two channels up,
// one more for their power sum.
void TAV_GMX_PVT_trans_downmix_process(const float* band_offsets, float level_offset,
                                       const tav_gmx_pvt_band_vector* levels, tav_gmx_pvt_band_vector* out);

// The power sum of rows that lie kMaxBands apart.
void TAV_GMX_PVT_downmix_excitations(uint32_t bands, uint32_t channels, const float* rows, float* sum);

// Moves `smoothed` one block toward `in`, by `fast` where the input jumps up by more than `threshold` and by `normal`
// elsewhere. These are one record each when `shared`, else one per band. A reset copies the input.
void TAV_GMX_PVT_ldn_smoothing_process(const float* in, uint32_t bands, int32_t reset, int32_t shared,
                                       const tav_gmx_pvt_ldn_smoothing_record* fast,
                                       const tav_gmx_pvt_ldn_smoothing_record* normal, float threshold,
                                       float* smoothed);

// The same for all kMaxBands and a single record.
void asa_ldn_smoothing_process(const float* in, int32_t reset, const tav_gmx_pvt_ldn_smoothing_record* record,
                               float* smoothed);
}
