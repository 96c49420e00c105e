#include "effect/context/effect_context.h"

#include <tavparamstorage/TavParamStore.h>

#include <cerrno>
#include <cmath>
#include <utility>

#include "effect/context/context_link.h"
#include "effect/context/input_copy.h"
#include "effect/log.h"
#include "effect/unaligned.h"

namespace {

constexpr const char* logTag() { return "VmrEffectContext"; }

constexpr float kDb16PerDb = 16.0f;
constexpr tav_gmx_db16 kLowestGain = -2080;
constexpr float kLowestLinearGain = 3.1623e-7f;  // -130 dB

}  // namespace

class EffectContext::KsvDeathRecipient : public android::hardware::hidl_death_recipient {
public:
    explicit KsvDeathRecipient(EffectContext* context) : owner(context) {}

    void serviceDied(uint64_t /*cookie*/, const wp<IBase>& who) override {
        owner.call([&who](EffectContext& context) { context.serviceDeathHandle(who); });
    }

    tav::ContextLink<EffectContext> owner;
};

EffectContext::EffectContext(std::unique_ptr<IEffectVmr> effect)
    : mEffect(std::move(effect)), mDeathRecipient(new KsvDeathRecipient(this)) {
    TAV_LOG_CALL(kLifecycle);
}

EffectContext::~EffectContext() {
    TAV_LOG_CALL(kLifecycle);
    detachFromService();
    if (const sp<IKsv> ksv = service(); ksv != nullptr) {
        tav::ignoreFailure(ksv->unregisterCallbacks(mCallbacks, mClientKey));
        tav::ignoreFailure(ksv->unlinkToDeath(mDeathRecipient));
    }
}

int32_t EffectContext::init() {
    TAV_LOG_CALL(kTrace);
    const std::lock_guard lock(mMutex);
    const std::lock_guard gate(mProcessGate);
    onCoreReplaced();
    const int32_t status = mEffect->init();
    mNextConfigMayOpenCore = status != 0;
    return status;
}

bool EffectContext::isConfigured() const { return mConfig.inputCfg.mask != 0 && mConfig.outputCfg.mask != 0; }

bool EffectContext::hasProcessConfigChanged(const buffer_config_s& current, const buffer_config_s& next) {
    return ((next.mask & EFFECT_CONFIG_SMP_RATE) && next.samplingRate != current.samplingRate) ||
           ((next.mask & EFFECT_CONFIG_CHANNELS) && next.channels != current.channels) ||
           ((next.mask & EFFECT_CONFIG_FORMAT) && next.format != current.format) ||
           next.buffer.frameCount != current.buffer.frameCount;
}

// Not against the stored configuration: its fields that are marked as not valid never reached the effect object.
bool EffectContext::changesProcessing(const effect_config_s& next) const {
    const effect_config_s applied = mAppliedConfig.value_or(effect_config_s{});
    return hasProcessConfigChanged(applied.inputCfg, next.inputCfg) ||
           hasProcessConfigChanged(applied.outputCfg, next.outputCfg);
}

bool EffectContext::isEffectActive() const { return mOffload == mEffect->isOffload(); }

int32_t EffectContext::applyConfig(const effect_config_s& config) {
    mNextConfigMayOpenCore |= !mAppliedConfig || mAppliedConfig->inputCfg.samplingRate != config.inputCfg.samplingRate;
    const int32_t status = mEffect->setConfig(config.inputCfg, config.outputCfg);
    if (status != 0) return status;
    if (std::exchange(mNextConfigMayOpenCore, false)) onCoreReplaced();
    mAppliedConfig = config;
    return 0;
}

int32_t EffectContext::setConfig(const effect_config_s* config) {
    TAV_LOG_CALL(kTrace);
    reconnectVelmarService();
    const std::lock_guard lock(mMutex);
    const std::lock_guard gate(mProcessGate);
    if (changesProcessing(*config)) {
        TAV_LOG(kDetail, "%s() calling IEffectVmr:setConfig() with changed configuration.", __func__);
        if (const int32_t status = applyConfig(*config); status != 0) {
            TAV_ERROR("%s() Setting configuration failed with error %d", __func__, status);
            return status;
        }
    }
    mConfig = *config;
    return 0;
}

void EffectContext::reset() {
    TAV_LOG_CALL(kTrace);
    reconnectVelmarService();
    if (!isConfigured()) return;
    TAV_LOG(kTrace, "%s() resetting configuration", __func__);
    const std::lock_guard lock(mMutex);
    const std::lock_guard gate(mProcessGate);
    applyConfig(mAppliedConfig.value_or(mConfig));
}

int32_t EffectContext::getConfig(effect_config_s* config) const {
    TAV_LOG_CALL(kDetail);
    if (!isEffectActive() || !isConfigured()) return -ENOSYS;
    *config = mConfig;
    return 0;
}

int32_t EffectContext::processAndCopy(audio_buffer_s* input, audio_buffer_s* output, size_t channels) {
    const int32_t status = mEffect->process(input, output);
    // The stored configuration may misdescribe the buffers in the fields that it marks as not valid.
    const effect_config_s& layout = mAppliedConfig ? *mAppliedConfig : mConfig;
    const bool accumulate = mConfig.outputCfg.accessMode == EFFECT_BUFFER_ACCESS_ACCUMULATE;
    tav::copyInputToOutput(*input, *output, channels, layout, accumulate);
    return status;
}

int32_t EffectContext::enable() {
    TAV_LOG_CALL(kTrace);
    reconnectVelmarService();
    const std::lock_guard lock(mMutex);
    std::unique_lock gate(mProcessGate, std::defer_lock);
    if (!std::exchange(mEnabled, true)) gate.lock();
    return mEffect->setEnabled(true);
}

int32_t EffectContext::disable() {
    TAV_LOG_CALL(kTrace);
    const std::lock_guard lock(mMutex);
    mEnabled = false;
    return mEffect->setEnabled(false);
}

int32_t EffectContext::setParam(int32_t id, uint32_t size, void* value) {
    TAV_LOG_CALL(kTrace);
    int32_t status = -ENOENT;
    if (id == EFFECT_PARAM_SET_BYPASS) {
        TAV_LOG(kTrace, "%s() received parameter EFFECT_PARAM_SET_BYPASS", __func__);
        status = setBypass(value, size);
    } else {
        TAV_ERROR("%s() received unknown parameter %d", __func__, id);
    }
    TAV_LOG(kTrace, "%s() returned %i", __func__, status);
    return status;
}

int32_t EffectContext::setBypass(void* value, uint32_t size) {
    const auto bypass = tav::readFirst<int32_t>(value, size);
    if (!bypass) {
        TAV_ERROR("%s() Invalid data for parameter EFFECT_PARAM_SET_BYPASS", __func__);
        return -EINVAL;
    }
    TAV_LOG(kTrace, "%s(bypass=%d)", __func__, *bypass);
    const std::lock_guard lock(mMutex);
    mBypass = *bypass != 0;
    mEffect->setBypass(mBypass || mDeviceBypass);
    return 0;
}

void EffectContext::setDeviceBypass(bool bypass) {
    mDeviceBypass = bypass;
    mEffect->setBypass(mBypass || mDeviceBypass);
}

int32_t EffectContext::getParam(int32_t id, uint32_t* size, void* value) {
    TAV_LOG_CALL(kTrace);
    int32_t status = -ENOENT;
    if (queryOf(id) == EFFECT_PARAM_VERSION) {
        TAV_LOG(kTrace, "%s() requested parameter EFFECT_PARAM_VERSION", __func__);
        status = getVersion(size, value);
    } else {
        TAV_ERROR("%s() called with invalid parameter id %d", __func__, id);
    }
    TAV_LOG(kTrace, "%s() returned %i", __func__, status);
    return status;
}

int32_t EffectContext::getVersion(uint32_t* size, void* value, audio_devices_t device) {
    TAV_LOG_CALL(kCommand);
    auto count = static_cast<int32_t>(*size / sizeof(int32_t));
    const int32_t status = mEffect->getParam(device, tav::paramId("ver"), static_cast<int32_t*>(value), &count);
    if (status == 0) *size = count * sizeof(int32_t);
    return status;
}

void EffectContext::setDevice(audio_devices_t /*device*/) { TAV_LOG_CALL(kTrace); }

void EffectContext::setVolume(int32_t /*count*/, const uint32_t* /*volumes*/) { TAV_LOG_CALL(kTrace); }

void EffectContext::setAudioMode(audio_mode_t mode) {
    TAV_LOG_CALL(kTrace);
    mEffect->setAudioMode(mode);
}

int32_t EffectContext::offload(bool isOffload, int32_t ioHandle) {
    TAV_LOG_CALL(kTrace);
    mOffload = isOffload;
    mEffect->setIoHandle(ioHandle);
    return 0;
}

tav_gmx_db16 EffectContext::transformExternalGain(uint32_t volume) {
    const float linear = static_cast<float>(volume) * 0x1p-24f;
    tav_gmx_db16 gain = 0;
    if (linear <= kLowestLinearGain) {
        gain = kLowestGain;
    } else if (linear < 1.0f) {
        gain = static_cast<tav_gmx_db16>(std::log10(linear) * 20.0f * kDb16PerDb);
    }
    TAV_LOG(kDetail, "%s() fVol:%f extVal:%i", __func__, static_cast<double>(linear), gain);
    return gain;
}

sp<IKsv> EffectContext::service() const {
    const std::lock_guard lock(mServiceMutex);
    return mService;
}

bool EffectContext::connectVelmarService(const sp<IKsvCallbacks>& callbacks, int32_t clientKey) {
    sp<IKsv> ksv = service();
    if (ksv == nullptr) ksv = IKsv::tryGetService("default", /*getStub=*/false);
    if (ksv == nullptr) {
        TAV_ERROR("%s : Connect to Velmar Native Service failed", __func__);
        return false;
    }
    // Held before the link is made, so that a death notice that comes at once finds it.
    {
        const std::lock_guard lock(mServiceMutex);
        mService = ksv;
    }
    mCallbacks = callbacks;
    mClientKey = clientKey;
    // A service that dies before it is linked sends no notice, so its proxy must not be kept.
    if (!ksv->linkToDeath(mDeathRecipient, /*cookie=*/0).withDefault(false)) {
        TAV_ERROR("%s : Velmar Native Service died before it was linked", __func__);
        dropService(ksv.get());
        return false;
    }
    if (!ksv->registerCallbacks(mCallbacks, mClientKey).isOk()) {
        TAV_ERROR("%s : Velmar Native Service died before the callbacks were registered", __func__);
        // A notice that is already on its way cannot be called back: it finds the service that replaces this one
        // and leaves it.
        tav::ignoreFailure(ksv->unlinkToDeath(mDeathRecipient));
        dropService(ksv.get());
        return false;
    }
    return true;
}

void EffectContext::dropService(const IBase* ksv) {
    const std::lock_guard lock(mServiceMutex);
    if (mService.get() == ksv) mService.clear();
}

void EffectContext::serviceDeathHandle(const wp<IBase>& service) {
    TAV_FATAL("ksv service died, restart current process!");
    // Kept past the lock, so that the proxy is not destroyed under it. Null once nothing holds the proxy.
    const sp<IBase> dead = service.promote();
    if (dead != nullptr) dropService(dead.get());
}

void EffectContext::detachFromService() { mDeathRecipient->owner.detach(); }

int32_t EffectContext::getStoredParams(bool changesOnly, int32_t& revision, DeviceCaches& caches) {
    const auto store = [&](bool /*isValid*/, const hidl_vec<int32_t>& revisions,
                           const hidl_vec<KeyValue_AudioDevice_TavParamCache>& sets) {
        if (revisions.size() > 0) revision = revisions[0];
        for (const auto& [device, params] : sets) {
            TavParamCache* cache = TavParamStore::getDeviceParamCache(caches, static_cast<audio_devices_t>(device));
            for (const auto& [id, values] : params) cache->set(id, values.data(), static_cast<int32_t>(values.size()));
        }
    };
    if (const sp<IKsv> ksv = service(); ksv != nullptr) {
        tav::ignoreFailure(ksv->queryStoredParams(changesOnly, revision, store));
    }
    return 0;
}
