// From confidences to steering values. The confidences rise at once and fall over 1.4 s; each module then gets its own
// blend of them, slowed further so that the listener does not hear it move. For the first 5 s the audio counts as
// music, the safest guess. Everything runs from 0 to 1.
#pragma once

#include <cstdint>

#include "mi/pipeline.h"
#include "mi/steering/switches.h"

namespace tav::mi {

// The poles are per block.
struct MappingTiming {
    float release_pole;
    SwitchTiming voice_chat;
    SwitchTiming binaural;
    float falling_pole;
    float rising_pole;
    float virtualizer_pole;
    uint32_t boost_blocks;
    float boost_step;
};

struct LegacyMapping {
    // Smoothed.
    float music = 0.0f;
    float speech = 0.0f;
    float class3 = 0.0f;
    float class2 = 0.0f;
    float second_stage = 0.0f;

    float last_speech = 0.0f;
    float last_music = 0.0f;  // with the start-up boost

    // How much music there is, for each module that asks.
    float equalizer_music = 0.0f;
    float compressor_music = 0.0f;
    float virtualizer_music = 0.41f;
    VoiceChatSwitch voice_chat;

    int32_t dialogue_amount = 4;  // 0..16; whoever asks for much dialogue gets no boost
    uint32_t boosted_blocks = 0;
    float boost = 1.0f;
};

struct BinauralMapping {
    float confidence = 0.0f;  // smoothed
    BinauralSwitch decision;
};

}  // namespace tav::mi

struct tav_gmx_pvt_mi_smoothed_confidence {
    tav::mi::MappingTiming timing;
    tav::mi::LegacyMapping legacy;
    tav::mi::BinauralMapping binaural;
};

namespace tav::mi {

// Once per block, before the weights are asked for.
void smooth(tav_gmx_pvt_mi_smoothed_confidence& mapping, const tav_gmx_pvt_mi_confidences& confidences);

}  // namespace tav::mi

extern "C" {
// An unknown rate counts as 32 kHz.
void TAV_GMX_PVT_mi_tav_mapping_init(int32_t sample_rate, tav_gmx_pvt_mi_smoothed_confidence* mapping);
void TAV_GMX_PVT_mi_tav_mapping_reset(tav_gmx_pvt_mi_smoothed_confidence* mapping, int32_t legacy, int32_t binaural);

// Each call advances its weight by one block. In order: leveller, equalizer, surround compressor, virtualizer.
float TAV_GMX_PVT_get_zv_event_weight(tav_gmx_pvt_mi_smoothed_confidence* mapping);
float TAV_GMX_PVT_get_deq_event_weight(tav_gmx_pvt_mi_smoothed_confidence* mapping);
float TAV_GMX_PVT_get_adaptive_profile_weight(tav_gmx_pvt_mi_smoothed_confidence* mapping);
float TAV_GMX_PVT_get_adaptive_virtualizer_amount_event_weight(tav_gmx_pvt_mi_smoothed_confidence* mapping);
// Both advance the binaural weight; the second returns 1 minus it.
float TAV_GMX_PVT_get_binaural_event_weight(tav_gmx_pvt_mi_smoothed_confidence* mapping);
float TAV_GMX_PVT_mi_tav_get_binaural_virtualizer_amount(tav_gmx_pvt_mi_smoothed_confidence* mapping);

// Low when there is nothing but background noise.
float TAV_GMX_PVT_get_zv_noise_weight(const tav_gmx_pvt_mi_smoothed_confidence* mapping);
// Of the last clip.
float TAV_GMX_PVT_get_ge_speech_confidence(const tav_gmx_pvt_mi_smoothed_confidence* mapping);
float TAV_GMX_PVT_get_ge_music_confidence(const tav_gmx_pvt_mi_smoothed_confidence* mapping);
// Smoothed.
float TAV_GMX_PVT_get_scle_music_confidence(const tav_gmx_pvt_mi_smoothed_confidence* mapping);
}
