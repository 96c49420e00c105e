// Scene analysis: finds auditory events, the moments at which the shape of the loudness spectrum changes. A listener
// misses a change of gain there and hears it during a steady sound, so the leveller moves at the pace of the two
// weights that jump up at an event and decay after it.
#pragma once

#include <cstdint>

#include "dynamics/leveller/excitation.h"
#include "dynamics/leveller/sone_buffer.h"

struct tav_gmx_pvt_asa_event_params {
    tav_gmx_pvt_ldn_smoothing_record smoothing;
    float skew_coef;
    float hold_decay;
    // A spectral flux between these two scores 0..1.
    float score_floor = 0.005f;
    float score_ceiling = 0.02f;
    float score_slope = 0.5208333f * 128;
};

struct tav_gmx_pvt_asa_event_state {
    float attack_hold = 0.0f;
    float release_hold = 0.0f;
    tav::BandArray smoothed_levels = tav::in_all_bands(tav::kLogSilence);
    tav::BandArray last_sone{};
    float skew = tav::kAlmostOne;
};

struct tav_gmx_pvt_asa_event_result {
    bool event;  // the release weight has just jumped
    float attack_weight;
    float release_weight;
    bool flux_event;    // the attack weight has just jumped
    float skew_weight;  // 0 for a noise-like spectrum, 1 for a peaky one
    float flux_score;
};

extern "C" {

// The specific loudness that the sone conversion maps to 1.
extern const float TAV_GMX_PVT_ASA_EVENT_MAXSL;

uint32_t TAV_GMX_PVT_asa_event_query_memory(uint32_t bands);
tav_gmx_pvt_asa_event_state* TAV_GMX_PVT_asa_event_init(uint32_t bands, void* memory);

// `excitation` is a whole row. Events count for the release only as far as the spectrum is peaky and `leveler_weight`
// allows, so that the gain does not creep up on noise.
void TAV_GMX_PVT_asa_event_process(tav_gmx_pvt_asa_event_state* state, const tav_gmx_pvt_asa_event_params* params,
                                   const float* excitation, uint32_t bands, float leveler_weight, int32_t restart,
                                   float adapt_weight, tav_gmx_pvt_asa_event_result* result);

// Linear loudness, 0..1.
float TAV_GMX_PVT_asa_normlogsone_2sone(float loudness);

// A twentieth of the unbiased skewness of a sample of twenty.
float TAV_GMX_PVT_asa_calculate_skewness(uint32_t count, const float* values);
}
