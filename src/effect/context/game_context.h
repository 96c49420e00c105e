// The context of the game effect, and the only one that the library creates. It takes no parameters from the
// framework: every 100 buffers it asks the system service for the output device and the volume, and sets the chain up
// for headphones or loudspeakers accordingly. Without an answer it assumes headphones at full volume.
#pragma once

#include <cstdint>
#include <memory>

#include "effect/context/effect_context.h"

class GameEffectContext final : public EffectContext {
public:
    // Opens the core and tries to connect. A failure of either shows in the next init or process.
    explicit GameEffectContext(std::unique_ptr<IEffectVmr> effect = IEffectVmr::EffectVmrFactory());
    ~GameEffectContext() override;

    int32_t init() override;
    int32_t process(audio_buffer_s* input, audio_buffer_s* output) override;
    bool connectVelmarService() override;

private:
    class VmrGameEffCallbacks;

    void onCoreReplaced() override;
    void configTavParams();
    void pushDevice(audio_devices_t device);

    uint32_t mProcessCalls = 0;
    // What the core has been told.
    audio_devices_t mLastDevice = AUDIO_DEVICE_NONE;
    tav_gmx_db16 mLastSystemGain = 0;
};
