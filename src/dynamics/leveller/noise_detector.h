// Scene analysis: tells a programme from steady background noise, which the leveller must not turn up. Noise is soft,
// has no events, stays near the lowest spectrum seen so far and is tilted toward the bass.
#pragma once

#include <cstdint>

#include "dynamics/leveller/event_detector.h"

struct tav_gmx_pvt_asa_noise_state {
    tav::BandArray smoothed_levels = tav::in_all_bands(tav::kLogSilence);

    // The classifier. `mode` climbs from 0 to 3 while the input is steady, and each event takes it a step back.
    int32_t mode = 0;
    int32_t steady_count = 0;
    int32_t still_count = 0;
    float weight = 1.0f;  // 1 for a clean programme, 0 for noise
    float attenuation = 0.0f;

    // Two further signs of noise, each 0..1.
    float loudness_ratio_weight = 1.0f;
    float tilt_weight = 1.0f;

    tav::BandArray tilt_levels{};
    float low_energy = 0.0f;
    float high_energy = 0.0f;
    float tilt = 1.0f;
    bool tilt_reset = true;

    tav::BandArray noise_template{};  // the specific loudness of the noise floor
    bool template_reset = true;
    int32_t relax_count = 0;

    // The recent past. `noisy_weight` nears 1 when it was mostly clean, and then overrules a verdict of noise.
    int32_t clean_count = 0;
    int32_t noisy_count = 0;
    float noisy_weight = 0.0f;
};

struct tav_gmx_pvt_asa_noise_result {
    float attack_weight;
    float clean_weight;
    float attenuation;  // how far the verdict is set aside because the input is too loud for noise
};

extern "C" {

// The specific loudness of typical background noise.
extern const tav::BandArray TAV_GMX_PVT_A_ASA_NOISE_TEMPLATE;

uint32_t TAV_GMX_PVT_asa_noise_query_memory(uint32_t bands);
tav_gmx_pvt_asa_noise_state* TAV_GMX_PVT_asa_noise_init(uint32_t bands, void* memory);

// `excitation` is a whole row.
void TAV_GMX_PVT_asa_noise_detect_process(const tav_gmx_pvt_asa_event_result* events, const float* excitation,
                                          int32_t restart, uint32_t bands,
                                          const tav_gmx_pvt_ldn_smoothing_record* smoothing,
                                          tav_gmx_pvt_asa_noise_state* state, tav_gmx_pvt_asa_noise_result* result);

// The mean linear loudness of the bands, 0..0.6.
float TAV_GMX_PVT_asa_calculate_sldn_sone(const float* specific, uint32_t bands);

float TAV_GMX_PVT_asa_noise_calc_attenuation_factor(float previous, float sone, float clean_weight);

// Joins the verdicts of the content analysis (-1 when there is none) and of the detector: 1 for programme, 0 for noise.
float TAV_GMX_PVT_calc_noise_weight_gain(float analysis_weight, const tav_gmx_pvt_asa_noise_result* detected);
}
