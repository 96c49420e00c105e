// The context of the full music effect, which this library does not offer to the framework. The system service is in
// charge here: it stores a tuned parameter set for each category of output device, names profiles and presets, and
// calls back when something has changed. Commands that need the service connect first, and give -ENODEV without it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "effect/context/effect_context.h"

class TavEffectContext final : public EffectContext {
public:
    explicit TavEffectContext(std::unique_ptr<IEffectVmr> effect = IEffectVmr::EffectVmrFactory());
    ~TavEffectContext() override;

    int32_t init() override;
    int32_t setConfig(const effect_config_s* config) override;
    int32_t setParam(int32_t id, uint32_t size, void* value) override;
    // The upper half of the id is a device category or an index. Text comes without a terminating zero.
    int32_t getParam(int32_t id, uint32_t* size, void* value) override;
    void setDevice(audio_devices_t device) override;
    // Ends as input_copy.h describes.
    int32_t process(audio_buffer_s* input, audio_buffer_s* output) override;
    bool connectVelmarService() override;

    // The value is a volume of the framework.
    int32_t setPostgain(void* value, uint32_t size);

private:
    class VmrTavEffCallbacks;

    // A query: its id, and the room for the answer.
    struct Query {
        int32_t id;
        uint32_t size;
        void* value;

        int32_t qualifier() const { return static_cast<int32_t>(static_cast<uint32_t>(id) >> 16); }
        // Copies as much as fits.
        void answer(const void* bytes, size_t length) const;
    };

    static constexpr const char* logTag() { return "VmrTavEffectContext"; }

    // Null, with a message, when there is none to be had.
    sp<IKsv> connectLazily();

    int32_t setParamValues(void* value, uint32_t size);
    int32_t setSelectedTuningDevice(void* value, uint32_t size);
    int32_t setTavParameter(void* value, uint32_t size);

    int32_t getTuningList(const Query& query);
    int32_t getTuningListLen(const Query& query);
    int32_t getSelectedTuningDevice(const Query& query);
    int32_t getTavParameter(const Query& query);
    int32_t getProfileName(const Query& query);
    int32_t getTuningVersion(const Query& query);
    int32_t getIeqPresetName(const Query& query);

    // On the service's thread.
    void updateTavParams();
    void updateContentGain(bool isOn);
    void applyChangedParams();
    // These two with mMutex held.
    int32_t setContentProcEnabled(bool enable);
    void setStoredParam(audio_devices_t device, TavParamId id, tav::ParamValues stored);

    // False while the service reports content that has been processed already. Written with mMutex held.
    bool mIsContentProcEnabled = true;
    bool mIsContentGainOn = false;
    int32_t mStoredParamsRevision = 0;
    std::atomic<audio_devices_t> mDeviceCategory = AUDIO_DEVICE_OUT_SPEAKER;
    sp<VmrTavEffCallbacks> mServiceCallbacks;
};
