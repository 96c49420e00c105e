#include "effect/context/voice_context.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "effect/log.h"
#include "effect/unaligned.h"

namespace {

constexpr const char* logTag() { return "VmrVoiceEffectContext"; }

// Of the voice-quality settings, only the switch is known here.
constexpr int32_t kVqeSwitch = 0;

struct VqeValue {
    int32_t setting;
    int32_t unused;
    int32_t value;
};

}  // namespace

VoiceEffectContext::VoiceEffectContext(std::unique_ptr<IEffectVmr> effect) : EffectContext(std::move(effect)) {
    TAV_LOG_CALL(kLifecycle);
}

VoiceEffectContext::~VoiceEffectContext() { TAV_LOG_CALL(kLifecycle); }

int32_t VoiceEffectContext::setParam(int32_t id, uint32_t size, void* value) {
    TAV_LOG_CALL(kTrace);
    int32_t status = 0;
    switch (id) {
        case EFFECT_PARAM_RESET_NOISE_ESTIMATION:
            TAV_LOG(kTrace, "%s() requested parameter EFFECT_PARAM_RESET_NOISE_ESTIMATION", __func__);
            status = resetNoiseEstimation(value, size);
            break;
        case EFFECT_PARAM_VQE_VALUES:
            TAV_LOG(kDetail, "%s() received parameter EFFECT_PARAM_VQE_VALUES : Length=[%d], Value=[%d]", __func__,
                    static_cast<int32_t>(size), tav::readFirst<int32_t>(value, size).value_or(0));
            status = setVqeParameter(value, size);
            break;
        case EFFECT_PARAM_SET_VALUES:
            TAV_LOG(kTrace, "%s() received parameter EFFECT_PARAM_SET_VALUES", __func__);
            break;
        default:
            status = EffectContext::setParam(id, size, value);
    }
    TAV_LOG(kTrace, "%s() returned %i", __func__, status);
    return status;
}

int32_t VoiceEffectContext::resetNoiseEstimation(void* value, uint32_t size) {
    const auto request = tav::readFirst<int32_t>(value, size);
    if (!request) {
        TAV_ERROR("%s() Invalid data for parameter EFFECT_PARAM_RESET_NOISE_ESTIMATION", __func__);
        return -EINVAL;
    }
    setOneValue(AUDIO_DEVICE_NONE, tav::paramId("rest"), *request);
    return 0;
}

int32_t VoiceEffectContext::setVqeParameter(void* value, uint32_t size) {
    if (size < sizeof(int32_t)) {
        TAV_ERROR("%s : Invalid input length!", __func__);
        return size == 0 ? 0 : -EINVAL;
    }
    const auto request = tav::readFirst<VqeValue>(value, size);
    if (request && request->setting == kVqeSwitch) mVoiceQualityEnabled = request->value != 0;
    return 0;
}

int32_t VoiceEffectContext::getParam(int32_t id, uint32_t* size, void* value) {
    TAV_LOG_CALL(kTrace);
    if (!isEffectActive()) {
        TAV_LOG(kDetail, "%s() ignoring call since effect is not active.", __func__);
        return -ENOSYS;
    }
    int32_t status = -ENOENT;
    if (queryOf(id) == EFFECT_PARAM_VQE_VALUES) {
        TAV_LOG(kTrace, "%s() requested parameter EFFECT_PARAM_VQE_VALUES", __func__);
        status = getVqeParameter(id, size, value);
    } else if (queryOf(id) == EFFECT_PARAM_VERSION) {
        TAV_LOG(kTrace, "%s() requested parameter EFFECT_PARAM_VERSION", __func__);
        status = getVersion(size, value, AUDIO_DEVICE_NONE);
    } else {
        TAV_ERROR("%s() called with invalid parameter id %d", __func__, id);
    }
    TAV_LOG(kTrace, "%s() returned %i", __func__, status);
    return status;
}

// The top byte of the id names the setting.
int32_t VoiceEffectContext::getVqeParameter(int32_t id, uint32_t* size, void* value) const {
    if (*size < sizeof(int32_t)) {
        TAV_ERROR("%s : Invalid input length!", __func__);
        return *size == 0 ? 0 : -EINVAL;
    }
    if (id >> 24 == kVqeSwitch) tav::storeUnaligned<int32_t>(value, mVoiceQualityEnabled);
    *size = wholeWords(*size);
    return 0;
}

void VoiceEffectContext::setVolume(int32_t count, const uint32_t* volumes) {
    TAV_LOG_CALL(kTrace);
    const uint32_t volume = count == 2 ? std::max(volumes[0], volumes[1]) : volumes[0];
    TAV_LOG(kCommand, "%s(volume=%d)", __func__, static_cast<int32_t>(volume));
    setOneValue(AUDIO_DEVICE_NONE, tav::paramId("preg"), transformExternalGain(volume));
}

int32_t VoiceEffectContext::process(audio_buffer_s* input, audio_buffer_s* output) {
    const auto gate = tryBeginProcess();
    if (!gate) return -ENOSYS;
    if (!isConfigured()) {
        TAV_ERROR("ERROR: %s() is called before voice effect is configured.", __func__);
        return -ENOSYS;
    }
    return processAndCopy(input, output, storedConfig().outputCfg.channels == AUDIO_CHANNEL_OUT_MONO ? 1 : 2);
}
