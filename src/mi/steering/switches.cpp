/*
 * Decides when to flip the two switches and fades their weights. Both wait out a hold once the
 * evidence crosses an outer threshold, and drop the change if it turns back. The voice chat switch
 * smooths its evidence itself and fixes the hold once; the binaural one takes its confidence as
 * given and runs through four phases.
 */
#include "mi/steering/switches.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "signal/blend.h"

namespace tav::mi {

namespace {

// A change is considered beyond the outer thresholds, and given up when the evidence comes back past the inner ones.
constexpr float kConsiderOn = 0.6f;
constexpr float kGiveUpOff = 0.55f;
constexpr float kEven = 0.5f;
constexpr float kGiveUpOn = 0.45f;
constexpr float kConsiderOff = 0.25f;

// About 2 s. The gain is 1 - 0.9975 as floats have it.
constexpr float kEvidencePole = 0.9975f;
constexpr float kEvidenceGain = 0.0024999976f;

// Binaural content is believed four times as fast as its end.
constexpr int32_t kTurnOnStep = 4;

int32_t hold_ticks(float evidence, float hold) {
    // A hold of 0.366210938 is 12000 ticks for evidence of 0.5 and 6000 for evidence of 0 or 1.
    const float share = std::fabs(kEven - evidence) * -hold + hold;
    return std::min(static_cast<int32_t>(std::floor(share * kQ15One)), int32_t{INT16_MAX});
}

int32_t voice_chat_hold(float evidence, float hold) { return hold_ticks(evidence, hold) >> 3; }

// Rounded down to a multiple of the turn-on step: 4500 ticks become 2250 and then 2248.
int32_t binaural_hold(float evidence, float hold) { return hold_ticks(evidence, hold) >> 1 & ~(kTurnOnStep - 1); }

}  // namespace

float VoiceChatSwitch::update(float confidence, SwitchTiming timing) {
    evidence_ = kEvidencePole * evidence_ + kEvidenceGain * confidence;
    // Above 0 a change is pending, at 0 it happens on this call, and kIdle means that none is
    // pending.
    if (blocks_left_ > 0) {
        const bool gives_up = is_on_ ? evidence_ > kGiveUpOff : evidence_ < kGiveUpOn;
        blocks_left_ = gives_up ? kIdle : blocks_left_ - 1;
    } else if (blocks_left_ == 0) {
        is_on_ = !is_on_;
        blocks_left_ = kIdle;
    } else if (is_on_ ? evidence_ < kConsiderOff : evidence_ > kConsiderOn) {
        blocks_left_ = voice_chat_hold(evidence_, timing.hold);
    }
    return weight_ = blend(timing.pole, weight_, is_on_ ? 1.0f : 0.0f);
}

void BinauralSwitch::advance(float confidence, float hold) {
    switch (phase_) {
        case Phase::kOff:
            countdown_ = binaural_hold(confidence, hold);
            if (confidence > kConsiderOn) phase_ = Phase::kTurningOn;
            break;
        case Phase::kTurningOn:
            // A countdown that has run out is not enough: between 0.45 and 0.5 the phase waits at
            // 0 for clearer evidence.
            if (confidence > kEven && countdown_ == 0) phase_ = Phase::kOn;
            if (confidence <= kGiveUpOn) phase_ = Phase::kOff;
            countdown_ = std::max(countdown_ - kTurnOnStep, 0);
            break;
        case Phase::kOn:
            countdown_ = binaural_hold(confidence, hold);
            if (confidence < kConsiderOff) phase_ = Phase::kTurningOff;
            break;
        case Phase::kTurningOff:
            if (confidence < kEven && countdown_ == 0) phase_ = Phase::kOff;
            if (confidence > kGiveUpOff) phase_ = Phase::kOn;
            countdown_ = std::max(countdown_ - 1, 0);
            break;
    }
}

float BinauralSwitch::update(float confidence, SwitchTiming timing) {
    advance(confidence, timing.hold);
    // A pending change does not show in the weight yet, so turning off still counts as on.
    const bool is_on = phase_ == Phase::kOn || phase_ == Phase::kTurningOff;
    return weight_ = blend(timing.pole, weight_, is_on ? 1.0f : 0.0f);
}

}  // namespace tav::mi
