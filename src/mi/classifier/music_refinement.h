// Raises the music probability of clips that the first stage takes for speech though they belong to a piece of music,
// such as rap. A model proposes the rise; a slow average of recent clips decides how much of it is taken.
#pragma once

#include <algorithm>
#include <cstdint>

#include "mi/classifier/model.h"

namespace tav::mi {

// The probabilities of the four first-stage models.
struct FirstStage {
    float speech;
    float music;
    float class2;
    float class3;

    float foreground() const { return std::max(speech, music); }
    float background() const { return std::max(class2, class3); }
};

class MusicRefinement {
public:
    // Once per clip. The result is never below first.music.
    float refine(const FirstStage& first, const tav_gmx_pvt_adaboost_model& model, const float* features);

private:
    void track(float music);

    int32_t ramp_clips_ = 0;
    float recent_music_ = 0.5f;
};

}  // namespace tav::mi
