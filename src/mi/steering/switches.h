// The two on/off decisions of the steering. Each changes only after its evidence has held for many seconds, the
// longer the weaker it is, and then fades over. Both advance once per block.
#pragma once

#include <cstdint>

namespace tav::mi {

struct SwitchTiming {
    float hold;  // for evidence of 0.5, in units of 32768 ticks; sure evidence holds half as long
    float pole;  // of the fade
};

// Whether the leveller should take the audio for voice chat.
class VoiceChatSwitch {
public:
    // The weight, 0..1.
    float update(float confidence, SwitchTiming timing);

private:
    static constexpr int32_t kIdle = -1;

    float evidence_ = 0.0f;
    int32_t blocks_left_ = kIdle;
    bool is_on_ = false;
    float weight_ = 0.0f;
};

// Whether the audio is binaural already, so that the virtualizer should leave it alone.
class BinauralSwitch {
public:
    // The weight, 0..1.
    float update(float confidence, SwitchTiming timing);

private:
    enum class Phase { kOff, kTurningOn, kOn, kTurningOff };

    void advance(float confidence, float hold);

    Phase phase_ = Phase::kOff;
    int32_t countdown_ = 0;
    float weight_ = 0.0f;
};

}  // namespace tav::mi
