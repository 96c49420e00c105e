// What stands behind an effect handle: the effect object, the framework's configuration, the meaning of the commands
// that all contexts share, and the link to the maker's system service. Results are 0 or a negative errno value.
//
// process runs on the audio thread, the commands one at a time on another, and the service calls back on a third.
// init, setConfig, reset and an enable after a disable replace what process works on, so they keep it out: the audio
// thread does not wait for them, and a buffer that meets one is refused. No other command costs a buffer.
#pragma once

#include <hardware/audio_effect.h>
#include <tavparamstorage/TavParamCache.h>
#include <utils/KeyedVector.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "core/tav_gmx.h"
#include "effect/chain/effect_vmr.h"
#include "effect/context/service.h"

// The parameters of the framework's commands. In a query the id is the lowest byte, and the others qualify it.
enum : int32_t {
    EFFECT_PARAM_SET_VALUES = 0,
    EFFECT_PARAM_TUNING = 1,
    EFFECT_PARAM_TUNING_LEN = 2,
    EFFECT_PARAM_VERSION = 3,
    EFFECT_PARAM_SELECTED_TUNING = 4,
    EFFECT_PARAM_GMX_VALUES = 5,
    EFFECT_PARAM_PROFILE_NAME = 6,
    EFFECT_PARAM_TUNING_VERSION = 7,
    EFFECT_PARAM_IEQ_PRESET_NAME = 8,
    EFFECT_PARAM_VQE_VALUES = 10,
    EFFECT_PARAM_SET_BYPASS = 18,
    EFFECT_PARAM_SKIP_HARD_BYPASS = 19,
    EFFECT_PARAM_RESET_NOISE_ESTIMATION = 256,
};

class EffectContext {
public:
    virtual ~EffectContext();

    virtual int32_t init();
    // A configuration that is refused leaves the previous one in force.
    virtual int32_t setConfig(const effect_config_s* config);
    // Sizes are in bytes. The size of a query is the room on entry and the length of the answer on return.
    virtual int32_t setParam(int32_t id, uint32_t size, void* value);
    virtual int32_t getParam(int32_t id, uint32_t* size, void* value);
    virtual void setDevice(audio_devices_t device);
    virtual void setVolume(int32_t count, const uint32_t* volumes);
    virtual int32_t process(audio_buffer_s* input, audio_buffer_s* output) = 0;
    // Lets go of the dead service, unless another has taken its place. The context carries on without one until it
    // next tries to connect.
    virtual void serviceDeathHandle(const wp<IBase>& service);
    virtual bool connectVelmarService() = 0;

    // Drops the audio that waits for a block to fill.
    void reset();
    // After a disable, the stream starts afresh: nothing that was played before comes out again.
    int32_t enable();
    int32_t disable();
    void setAudioMode(audio_mode_t mode);
    int32_t getConfig(effect_config_s* config) const;
    int32_t offload(bool isOffload, int32_t ioHandle);

    // From the framework's volume, unsigned Q8.24, to a gain within -130..0 dB.
    static tav_gmx_db16 transformExternalGain(uint32_t volume);

protected:
    using DeviceCaches = android::KeyedVector<audio_devices_t, TavParamCache*>;

    explicit EffectContext(std::unique_ptr<IEffectVmr> effect);

    static int32_t queryOf(int32_t id) { return id & 0xff; }
    static uint32_t wholeWords(uint32_t bytes) { return bytes - bytes % sizeof(int32_t); }

    // To be held for the whole of process. It is not held when a reconfiguration is running.
    std::unique_lock<std::mutex> tryBeginProcess() { return {mProcessGate, std::try_to_lock}; }
    // The core may be a new one that has forgotten its parameters. Process is kept out meanwhile.
    virtual void onCoreReplaced() {}
    // Called by setConfig, reset and enable, on the command thread and before any lock is taken. A context that has no
    // service and needs one may try to connect here; the audio thread must not.
    virtual void reconnectVelmarService() {}

    bool isConfigured() const;
    static bool hasProcessConfigChanged(const buffer_config_s& current, const buffer_config_s& next);
    bool changesProcessing(const effect_config_s& next) const;
    bool isEffectActive() const;
    const effect_config_s& storedConfig() const { return mConfig; }
    // Runs the effect object and then, whatever its result, copies the input as input_copy.h describes.
    int32_t processAndCopy(audio_buffer_s* input, audio_buffer_s* output, size_t channels);

    int32_t setBypass(void* value, uint32_t size);
    // With mMutex held.
    void setDeviceBypass(bool bypass);
    int32_t getVersion(uint32_t* size, void* value, audio_devices_t device = AUDIO_DEVICE_OUT_DEFAULT);
    void setOneValue(audio_devices_t device, TavParamId id, int32_t value) { mEffect->setParam(device, id, &value, 1); }

    // False, with no service held, when none is found or it dies before it is linked and has the callbacks.
    bool connectVelmarService(const sp<IKsvCallbacks>& callbacks, int32_t clientKey);
    // Null while not connected.
    sp<IKsv> service() const;
    bool isConnected() const { return service() != nullptr; }
    // Adds the service's parameter sets to `caches`, whose owner deletes them. `revision` goes to the service and back.
    int32_t getStoredParams(bool changesOnly, int32_t& revision, DeviceCaches& caches);
    // After this the service's death no longer reaches the context. The first step of every destructor.
    void detachFromService();

    // Orders the changes that the command thread and the service's thread make to the effect object.
    std::mutex mMutex;
    const std::unique_ptr<IEffectVmr> mEffect;

private:
    class KsvDeathRecipient;

    // With mMutex and mProcessGate held.
    int32_t applyConfig(const effect_config_s& config);
    // Unless another proxy has taken its place.
    void dropService(const IBase* ksv);

    std::mutex mProcessGate;
    effect_config_s mConfig{};
    // The last one that the effect object accepted.
    std::optional<effect_config_s> mAppliedConfig;
    // A failed init or change of rate may leave no core; then even the old configuration brings a new one.
    bool mNextConfigMayOpenCore = false;
    // As the commands last set it.
    bool mEnabled = false;
    bool mOffload = false;
    bool mBypass = false;
    bool mDeviceBypass = false;

    // Held only to copy or replace the pointer, never across a call.
    mutable std::mutex mServiceMutex;
    sp<IKsv> mService;
    sp<IKsvCallbacks> mCallbacks;
    int32_t mClientKey = 0;
    sp<KsvDeathRecipient> mDeathRecipient;
};
