// The context of the voice effect, which this library does not offer to the framework. It answers the voice-quality
// parameters, tells the core of the framework's volume as a pre-gain, and uses no system service.
#pragma once

#include <cstdint>
#include <memory>

#include "effect/context/effect_context.h"

class VoiceEffectContext final : public EffectContext {
public:
    explicit VoiceEffectContext(std::unique_ptr<IEffectVmr> effect = IEffectVmr::EffectVmrFactory());
    ~VoiceEffectContext() override;

    int32_t setParam(int32_t id, uint32_t size, void* value) override;
    int32_t getParam(int32_t id, uint32_t* size, void* value) override;
    void setVolume(int32_t count, const uint32_t* volumes) override;
    // Ends as input_copy.h describes.
    int32_t process(audio_buffer_s* input, audio_buffer_s* output) override;
    bool connectVelmarService() override { return false; }

private:
    int32_t resetNoiseEstimation(void* value, uint32_t size);
    int32_t setVqeParameter(void* value, uint32_t size);
    int32_t getVqeParameter(int32_t id, uint32_t* size, void* value) const;

    bool mVoiceQualityEnabled = false;
};
