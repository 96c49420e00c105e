// What the content analysis, or metadata from the caller, tells the other modules about the audio. Written once per
// block; all weights and confidences lie in 0..1.
#pragma once

namespace tav {

inline constexpr float kNoiseWeightUnavailable = -1.0f;

// Which modules follow the steering values.
struct SteeringEnables {
    bool ieq = false;
    bool leveler = false;
    bool dialog_enhancer = false;
    bool surround_compressor = false;
    bool adaptive_virtualizer = false;
    bool binaural_virtualizer = false;

    bool operator==(const SteeringEnables&) const = default;
};

}  // namespace tav

struct tav_gmx_pvt_mi_steering {
    float leveler_weight = 1.0f;
    float ieq_weight = 1.0f;
    float speech_confidence = 0.0f;
    float music_confidence = 0.0f;
    float surround_compressor_weight = 0.0f;
    float virtualizer_amount = 1.0f;
    float leveler_noise_weight = tav::kNoiseWeightUnavailable;
};
