// The way back from loudness to gain. For each channel and band it finds the excitation that has the loudness which
// the leveller, the equalizer and the modeler ask for; the distance to the present excitation is the band's gain.
#pragma once

#include <array>
#include <cstdint>

#include "dynamics/leveller/excitation.h"
#include "dynamics/leveller/leveler.h"
#include "signal/clvec_buffer.h"

using tav_gmx_pvt_gain_calc_state = tav::ExcitationHistory;

namespace tav {

// What the volume and the target levels add to every band. A `delta` or `gain_offset` of -1 mutes.
struct VolumeTerms {
    tav_gmx_pvt_log_gain target_offset;
    tav_gmx_pvt_log_gain gain_offset;
    tav_gmx_pvt_norm_log_sone delta;
    tav_gmx_pvt_norm_log_sone masking_delta;
};

}  // namespace tav

extern "C" {

// Of the eight highest bands.
extern const std::array<float, 8> TAV_GMX_PVT_A_GAIN_CALC_MASKING_WEIGHTS;

uint32_t TAV_GMX_PVT_gain_calc_query_memory(uint32_t channels, uint32_t bands);
tav_gmx_pvt_gain_calc_state* TAV_GMX_PVT_gain_calc_init(uint32_t channels, uint32_t bands, void* memory);

// Adds the gains to both vectors, and those of channel 0 to `reported` unless it is null. `smoothing` has a record for
// each band.
void TAV_GMX_PVT_gain_calc_process(tav_gmx_pvt_gain_calc_state* state,
                                   const tav_gmx_pvt_ldn_smoothing_record* smoothing,
                                   const tav_gmx_pvt_band_vector* excitation, const tav_gmx_pvt_sone_buffer* sone,
                                   const tav::CouplingWeights* coupling, int32_t reset, const tav::VolumeTerms* volume,
                                   const tav_gmx_pvt_band_vector* gains, const tav_gmx_pvt_band_vector* levels,
                                   tav_gmx_pvt_band_gain_accumulator* reported);

void gain_calc_compute_target_excitations(const float* excitation, const float* accumulator, uint32_t bands,
                                          float* target, float delta, float offset);

// Keeping the loudness of the treble through a cut would bring out what the louder programme masked, so the highest
// bands follow a cut further.
void TAV_GMX_PVT_gain_calc_masking_correction(float delta, uint32_t bands, float* correction);

// A linear gain on every bin.
void TAV_GMX_PVT_gain_clvec_process_inplace(const clvec_buffer* buffer, float gain);
}
