// Where the dialogue enhancer takes speech to be: per band a threshold above which the level counts as speech and the
// mean level of what passed it, both in the log unit; and two switches that turn the content analysis's confidences
// into "speech is present" and "music is playing".
#pragma once

#include <cstdint>

#include "dynamics/dialogue/groups.h"

namespace tav::dialogue {

// A switch that is the harder to flip the more clearly the confidence has spoken for its position.
struct Hysteresis {
    bool is_high = false;
    float doubt = 0.5f;  // the lowest recent evidence for the other position, drifting back to a half
};

struct Detectors {
    Hysteresis speech;
    Hysteresis music;
};

}  // namespace tav::dialogue

struct tav_gmx_pvt_de_speech_state {
    tav::dialogue::AnalysedRows levels;
    float attack;  // weights of the previous level
    float release;
    tav::dialogue::Detectors detectors;
};

extern "C" {

void TAV_GMX_PVT_de_speech_init(tav_gmx_pvt_de_speech_state* speech, uint32_t base_rate, uint32_t bands);
void TAV_GMX_PVT_de_speech_clear(tav_gmx_pvt_de_speech_state* speech, uint32_t bands);

// Writes `thresholds` and returns the state's `levels`.
const tav::BandArray* TAV_GMX_PVT_de_speech_process(tav_gmx_pvt_de_speech_state* speech, tav::BandArray* thresholds,
                                                    const tav::BandArray* smoothed, const float* indicators,
                                                    const tav::BandArray* floors, uint32_t bands, uint32_t groups);

// A null confidence leaves its detector and its flag alone.
void TAV_GMX_PVT_de_hysteresis_detect(tav::dialogue::Detectors* detectors, const float* speech, const float* music,
                                      int32_t* is_speech, int32_t* is_music);
}
