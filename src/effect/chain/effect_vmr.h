// The effect object: takes the framework's buffers, configurations and devices from a context and hands the work to
// the processing chain. Results are 0 or a negative errno value. It has no lock; its context provides the exclusion.
#pragma once

#include <hardware/audio_effect.h>

#include <cstdint>
#include <memory>

#include "effect/params/param_id.h"

// How an offloaded effect is switched off.
enum class RuxOffType : int32_t { kSkipHardBypass = 2 };

class IEffectVmr {
public:
    // The effect object of this library, with its chain.
    static std::unique_ptr<IEffectVmr> EffectVmrFactory();

    virtual ~IEffectVmr() = default;

    virtual int32_t init() = 0;
    virtual bool isOffload() const { return false; }
    virtual int32_t process(audio_buffer_s* input, audio_buffer_s* output) = 0;
    virtual void setBypass(bool /*bypass*/) {}
    virtual int32_t setEnabled(bool enabled) = 0;
    virtual int32_t setAudioMode(audio_mode_t /*mode*/) { return 0; }
    virtual int32_t setDevice(audio_devices_t /*device*/) { return 0; }
    virtual int32_t setConfig(const buffer_config_s& input, const buffer_config_s& output) = 0;
    virtual int32_t setParam(audio_devices_t device, TavParamId id, const int32_t* values, int32_t count) = 0;
    virtual int32_t getParam(audio_devices_t device, TavParamId id, int32_t* values, int32_t* count) = 0;
    virtual int32_t commitChangedParams(audio_devices_t /*device*/) { return 0; }
    virtual int32_t commitAllParams(audio_devices_t /*device*/) { return 0; }
    virtual bool isSharedParamSetter() { return false; }
    virtual void setIoHandle(int32_t /*ioHandle*/) {}
    virtual int32_t setMonoSpeaker(bool /*isMono*/) { return 0; }
    virtual int32_t setPreferredOffType(RuxOffType /*type*/) { return 0; }
};
