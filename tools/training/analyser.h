// Plays audio through a core and reports what its content analysis saw and decided, clip by clip. The models are
// trained on these very values, so they include the filterbank and every scaling on the way. Mirrored in native.py.
#pragma once

#include <array>
#include <cstdint>

#include "mi/classifier/model.h"
#include "mi/clip_vector.h"

namespace tav::training {

// A clip ends every two frames of 1024 samples.
inline constexpr uint32_t kSamplesPerClip = 2048;

struct Audio {
    const float* samples;  // channel after channel
    uint32_t channels;     // 1, 2 or 6
    uint32_t frames;
    int32_t rate;  // 32000, 44100 or 48000
};

struct Setup {
    int32_t low_latency;
    int32_t steers_by_content;
    int32_t steers_by_binaural;
    const tav_gmx_pvt_adaboost_model* models;  // all seven, to try in place of the library's own; or null
};

struct Clip {
    tav_gmx_pvt_mi_clip_vector values;  // as the models read them
    // Of all seven models. The refinement publishes none, as it only ever raises the music probability, so its sum is
    // that of its record on the clip, whether or not the library would ask it.
    std::array<float, mi::kModels> stump_sums;
    std::array<float, 5> metadata;  // 0..1, in the order of tav_gmx_mi_metadata
};

extern "C" {
// Writes frames / kSamplesPerClip clips. False when the core refuses the audio.
bool analyse_audio(const Audio* audio, const Setup* setup, Clip* clips);

// Writes two channels, as the binaural renderer makes them for headphones.
bool render_for_headphones(const Audio* audio, float* output);
}

}  // namespace tav::training
