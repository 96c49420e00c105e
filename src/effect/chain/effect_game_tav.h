// The game effect's effect object. It keeps one parameter set for all devices and has no bypass.
#pragma once

#include <atomic>
#include <memory>

#include "effect/chain/buffer_provider.h"
#include "effect/chain/effect_vmr.h"
#include "effect/chain/vmr_process.h"

class EffectGameTav : public IEffectVmr {
public:
    explicit EffectGameTav(std::unique_ptr<IVmrProcess> chain);
    ~EffectGameTav() override;

    int32_t init() override;
    // While disabled it writes nothing and gives -ENOSYS.
    int32_t process(audio_buffer_s* input, audio_buffer_s* output) override;
    int32_t setEnabled(bool enabled) override;
    // Input and output must agree in rate and in sample format.
    int32_t setConfig(const buffer_config_s& input, const buffer_config_s& output) override;
    int32_t setParam(audio_devices_t device, TavParamId id, const int32_t* values, int32_t count) override;
    int32_t getParam(audio_devices_t device, TavParamId id, int32_t* values, int32_t* count) override;

private:
    std::atomic<bool> mEnabled = false;
    AudioBufferProvider mInput;
    AudioBufferProvider mOutput;
    std::unique_ptr<IVmrProcess> mChain;
};
