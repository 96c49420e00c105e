// The slow half of the leveller. It follows the programme's loudness over seconds, per slot and band, and does so
// mostly at auditory events, where a change of gain goes unnoticed. `agc_loudness` sets the overall gain;
// `agc_reference`, which jumps at a program change, is what the compressor and the equalizer measure against.
#pragma once

#include <cstdint>

#include "dynamics/leveller/histogram.h"
#include "dynamics/leveller/sone_buffer.h"

struct tav_gmx_pvt_agc_params {
    float hist_time_step;
    // log2 of the one-pole weights at nominal speed
    float fall_time;
    float rise_time;
    // After this long a rise, the AGC stops waiting for events, at the rate of `rise_decay`.
    uint32_t hold_blocks;
    float rise_decay;
    float confidence_coef;
};

struct tav_gmx_pvt_agc_state {
    float rise_factor;    // how far a rise still depends on events
    uint32_t hold_count;  // blocks of rising loudness
    float confidence;     // in the histogram
    tav_gmx_pvt_loudness_record* agc_loudness;
    tav_gmx_pvt_loudness_record* agc_reference;
    tav_gmx_pvt_loudness_histogram histogram;
};

extern "C" {

// Up to this loudness the overall gain stands still.
extern const float TAV_GMX_PVT_AGC_MIN;

uint32_t TAV_GMX_PVT_agc_query_memory(uint32_t channels, uint32_t bands);
tav_gmx_pvt_agc_state* TAV_GMX_PVT_agc_init(uint32_t channels, uint32_t bands, void* memory);

// Forgets the programme but keeps `agc_loudness`, so that the gain does not jump.
void TAV_GMX_PVT_agc_reset(tav_gmx_pvt_agc_state* state, uint32_t slots, uint32_t bands);

// One block. The three weights come from the scene analysis.
void TAV_GMX_PVT_agc_calc_loudness(tav_gmx_pvt_agc_state* state, const tav_gmx_pvt_agc_params* params,
                                   float attack_weight, float release_weight, float adapt_weight, uint32_t channels,
                                   uint32_t bands, const tav_gmx_pvt_sone_buffer* sone);

// The same after an optional reset; hands out the two arrays of records.
void TAV_GMX_PVT_agc_process(tav_gmx_pvt_agc_state* state, const tav_gmx_pvt_agc_params* params, float attack_weight,
                             float release_weight, float adapt_weight, uint32_t channels, uint32_t bands,
                             const tav_gmx_pvt_sone_buffer* sone, int32_t reset,
                             const tav_gmx_pvt_loudness_record** loudness,
                             const tav_gmx_pvt_loudness_record** reference);

// The block's one-pole weights: `main` for values that move with the sum, `fall` and `rise` for those that move against
// it. A low `confidence` or `typicality` (both 0..1) speeds them up.
void TAV_GMX_PVT_agc_calc_alpha_mid(int32_t rising, const tav_gmx_pvt_agc_params* params, float pace, float confidence,
                                    float typicality, float* fall, float* rise, float* main);

// Picks one of the three for a value.
float TAV_GMX_PVT_agc_update_alpha(int32_t rising, float main, float fall, float rise, float current, float followed);

void TAV_GMX_PVT_agc_filter_loudness(float weight, float adapt_weight, float current, float* loudness,
                                     float* reference);
}
