#include "effect/context/full_context.h"

#include <tavparamstorage/EffectParamParser.h>
#include <tavparamstorage/TavParamStore.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "effect/context/context_link.h"
#include "effect/context/device_category.h"
#include "effect/log.h"
#include "effect/unaligned.h"

namespace {

constexpr int32_t kClientKey = 6;

// An offloaded effect starts with all of these at 0.
constexpr std::array<std::string_view, 23> kOffWhenOffloaded = {
    "deon", "zvle", "ieon", "zvme", "dom",  "msce", "miee", "mdle", "mdee", "mave", "mvbe", "ngon",
    "rvse", "ceon", "geon", "aoon", "beon", "vbm",  "bexe", "rsse", "hpon", "bmde", "arde",
};

size_t copiedChannels(uint32_t inputMask) {
    if (inputMask == AUDIO_CHANNEL_OUT_5POINT1) return 6;
    return inputMask == AUDIO_CHANNEL_OUT_7POINT1 ? 8 : 2;
}

std::vector<uint8_t> bytesOf(const void* data, size_t first, size_t end) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    return {bytes + first, bytes + end};
}

}  // namespace

class TavEffectContext::VmrTavEffCallbacks : public IKsvCallbacks {
public:
    explicit VmrTavEffCallbacks(TavEffectContext* context) : owner(context) {}

    Return<void> onTavParamUpdate(const hidl_vec<uint8_t>& /*data*/) override {
        TAV_LOG_CALL(kDetail);
        if (!owner.call(&TavEffectContext::updateTavParams)) TAV_ERROR("%s(): No effect context yet!", __func__);
        return android::hardware::Void();
    }

    tav::ContextLink<TavEffectContext> owner;
};

TavEffectContext::TavEffectContext(std::unique_ptr<IEffectVmr> effect)
    : EffectContext(std::move(effect)), mServiceCallbacks(new VmrTavEffCallbacks(this)) {
    TAV_LOG_CALL(kLifecycle);
}

TavEffectContext::~TavEffectContext() {
    detachFromService();
    mServiceCallbacks->owner.detach();
    TAV_LOG_CALL(kLifecycle);
}

bool TavEffectContext::connectVelmarService() {
    if (isConnected()) return false;
    if (!EffectContext::connectVelmarService(mServiceCallbacks, kClientKey)) {
        TAV_ERROR("%s : Connect to Velmar Native Service failed", __func__);
        return false;
    }
    if (const sp<IKsv> ksv = service(); ksv != nullptr) mEffect->setMonoSpeaker(tav::serviceValue(*ksv, "SPKM") != 0);
    return true;
}

sp<IKsv> TavEffectContext::connectLazily() {
    if (!isConnected() && !connectVelmarService()) TAV_ERROR("Failed to connect velmar service");
    return service();
}

int32_t TavEffectContext::init() {
    TAV_LOG_CALL(kTrace);
    const int32_t status = EffectContext::init();
    if (status == 0 && mEffect->isOffload()) {
        const std::lock_guard lock(mMutex);
        for (const std::string_view name : kOffWhenOffloaded) setOneValue(AUDIO_DEVICE_NONE, tav::paramId(name), 0);
    }
    return status;
}

int32_t TavEffectContext::setConfig(const effect_config_s* config) {
    TAV_LOG_CALL(kTrace);
    effect_config_s adjusted = *config;
    if (const sp<IKsv> ksv = service(); ksv != nullptr && changesProcessing(adjusted)) {
        if (adjusted.inputCfg.channels == AUDIO_CHANNEL_OUT_7POINT1 && tav::serviceValue(*ksv, "PCCD") != 0) {
            TAV_LOG(kCommand, "%s() update input channel format from 7.1 to 5.1.2 on Velmar content playback",
                    __func__);
            adjusted.inputCfg.channels = AUDIO_CHANNEL_OUT_5POINT1POINT2;
        }
        TAV_LOG(kDetail, "%s() update channel count", __func__);
        const auto outputMask = static_cast<audio_channel_mask_t>(adjusted.outputCfg.channels);
        tav::ignoreFailure(ksv->setChannelCount(static_cast<int32_t>(audio_channel_count_from_out_mask(outputMask))));
    }
    return EffectContext::setConfig(&adjusted);
}

int32_t TavEffectContext::setParam(int32_t id, uint32_t size, void* value) {
    TAV_LOG_CALL(kTrace);
    int32_t status = 0;
    switch (id) {
        case EFFECT_PARAM_SET_VALUES:
            TAV_LOG(kTrace, "%s() received parameter EFFECT_PARAM_SET_VALUES", __func__);
            status = setParamValues(value, size);
            break;
        case EFFECT_PARAM_SELECTED_TUNING:
            TAV_LOG(kTrace, "%s() requested parameter EFFECT_PARAM_SELECTED_TUNING", __func__);
            status = setSelectedTuningDevice(value, size);
            break;
        case EFFECT_PARAM_GMX_VALUES:
            TAV_LOG(kDetail, "%s() received parameter EFFECT_PARAM_GMX_VALUES : Length=[%d], Value=[%d]", __func__,
                    static_cast<int32_t>(size), tav::readFirst<int32_t>(value, size).value_or(0));
            status = setTavParameter(value, size);
            break;
        case EFFECT_PARAM_SKIP_HARD_BYPASS:
            TAV_LOG(kDetail, "%s() received parameter EFFECT_PARAM_SKIP_HARD_BYPASS", __func__);
            if (mEffect->isOffload()) status = mEffect->setPreferredOffType(RuxOffType::kSkipHardBypass);
            break;
        default:
            status = EffectContext::setParam(id, size, value);
    }
    TAV_LOG(kTrace, "%s() returned %i", __func__, status);
    return status;
}

int32_t TavEffectContext::setParamValues(void* value, uint32_t size) {
    TAV_LOG_CALL(kLifecycle);
    EffectParamParser block(value, size);
    if (!block.validate()) {
        TAV_ERROR("%s() Invalid data for setting parameter values.", __func__);
        return -EINVAL;
    }
    const std::lock_guard lock(mMutex);
    for (block.begin(); block.next();) {
        if (!mIsContentProcEnabled && TavParamStore::isContentProcDisableParam(block.id())) continue;
        mEffect->setParam(block.device(), block.id(), block.values(), block.count());
    }
    return block.device() != AUDIO_DEVICE_NONE ? mEffect->commitChangedParams(block.device()) : 0;
}

// The value is a device category and the tuning for it.
int32_t TavEffectContext::setSelectedTuningDevice(void* value, uint32_t size) {
    TAV_LOG_CALL(kDetail);
    const sp<IKsv> ksv = connectLazily();
    if (ksv == nullptr) return -ENODEV;
    const auto category = tav::readFirst<int32_t>(value, size);
    if (!category) return -EINVAL;
    return ksv->storeSelectedTuning(*category, bytesOf(value, sizeof(int32_t), size)).isOk() ? 0 : -ENODEV;
}

int32_t TavEffectContext::setTavParameter(void* value, uint32_t size) {
    const sp<IKsv> ksv = connectLazily();
    if (ksv == nullptr) return -ENODEV;
    if (mEffect->isOffload()) return 0;
    if (size < sizeof(int32_t)) return -EINVAL;
    return ksv->setParameterBlob(bytesOf(value, 0, size)).withDefault(-ENODEV);
}

int32_t TavEffectContext::setPostgain(void* value, uint32_t size) {
    const auto volume = tav::readFirst<uint32_t>(value, size);
    if (!volume) {
        TAV_ERROR("%s() Invalid data for parameter EFFECT_PARAM_SET_POSTGAIN", __func__);
        return -EINVAL;
    }
    TAV_LOG(kDetail, "%s(volume=%d)", __func__, static_cast<int32_t>(*volume));
    const std::lock_guard lock(mMutex);
    setOneValue(AUDIO_DEVICE_OUT_DEFAULT, tav::paramId("pstg"), transformExternalGain(*volume));
    return mEffect->commitChangedParams(AUDIO_DEVICE_OUT_DEFAULT);
}

void TavEffectContext::setDevice(audio_devices_t device) {
    TAV_LOG(kDetail, "%s(%08x)", __func__, device);
    const audio_devices_t category = tav::categoryOf(device);
    {
        const std::lock_guard lock(mMutex);
        setDeviceBypass(!tav::isProcessedCategory(category));
        mEffect->setDevice(device == AUDIO_DEVICE_OUT_EARPIECE && !mEffect->isOffload() ? device : category);
    }
    if (const sp<IKsv> ksv = connectLazily(); ksv != nullptr) {
        tav::ignoreFailure(ksv->setDeviceCategory(static_cast<int32_t>(category)));
        mDeviceCategory = category;
    }
}

int32_t TavEffectContext::process(audio_buffer_s* input, audio_buffer_s* output) {
    const auto gate = tryBeginProcess();
    if (!gate) return -ENOSYS;
    if (!isConfigured()) {
        TAV_ERROR("%s() called when effect is not configured.", __func__);
        return -ENOSYS;
    }
    return processAndCopy(input, output, copiedChannels(storedConfig().inputCfg.channels));
}
