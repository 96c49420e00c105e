// The dialogue enhancer raises the bands of group 0 in which speech stands above the background, and ducks the other
// groups where they would cover it. The front end runs it on the band vectors once per block, ahead of the leveller.
//
// Steered, it learns from the content analysis when there is speech or music. In legacy mode it judges by the
// spectral flux alone. The mode may change from one block to the next.
#pragma once

#include <cstdint>

#include "dynamics/dialogue/compressor.h"
#include "dynamics/dialogue/ducking.h"
#include "dynamics/dialogue/flux.h"
#include "dynamics/dialogue/hiss.h"
#include "dynamics/dialogue/noise_floor.h"
#include "dynamics/dialogue/power_smoothing.h"
#include "dynamics/dialogue/speech.h"
#include "dynamics/dialogue/stereo_fade.h"

// Its filters point into it, so it cannot be moved.
struct tav_gmx_pvt_de_state {
    tav_gmx_pvt_de_flux_state flux;
    tav_gmx_pvt_de_powmin_state powmin;
    tav_gmx_pvt_de_pow_smooth_state pow_smooth;
    tav_gmx_pvt_de_duck_state duck;
    tav_gmx_pvt_de_compr_state compressor;
    tav_gmx_pvt_de_stereo_state stereo;
    tav_gmx_pvt_de_hiss_state hiss;
    tav_gmx_pvt_de_speech_state speech;
    tav::BandArray duck_input;  // the level of the boosted dialogue, smoothed, at the ducking's scale
    uint32_t band_count;        // of the rate
};

extern "C" {

uint32_t TAV_GMX_PVT_de_query_memory();
tav_gmx_pvt_de_state* TAV_GMX_PVT_de_init(uint32_t base_rate, void* memory);
// Keeps the amount and the ducking.
void TAV_GMX_PVT_de_clear(tav_gmx_pvt_de_state* state);

// `ducking` is 0..1 and `amount` 0..16; with both at 0 it only listens. `level_offset` is added to the levels for the
// analysis. The confidences `speech` and `music` are 0..1, or null for legacy mode. At most three groups.
//
// The gains go into `gains`, and the boost also into `reported` unless that is null. In legacy mode they go into
// `levels` too and `gain_out` is zeroed. Steered, the levels stay as they are, so that the leveller does not take the
// boost back, and `gain_out` receives it.
void TAV_GMX_PVT_de_process(tav_gmx_pvt_de_state* state, float ducking, int32_t amount,
                            tav_gmx_pvt_log_gain level_offset, const float* speech, const float* music,
                            const tav_gmx_pvt_band_vector* levels, const tav_gmx_pvt_band_vector* gains,
                            tav_gmx_pvt_log_gain* gain_out, tav_gmx_pvt_band_gain_accumulator* reported);
}
