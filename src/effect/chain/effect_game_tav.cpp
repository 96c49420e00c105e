#include "effect/chain/effect_game_tav.h"

#include <cerrno>
#include <utility>

#include "effect/chain/buffer_adapter.h"
#include "effect/chain/tav2_process.h"
#include "effect/log.h"

namespace {

constexpr const char* logTag() { return "VmrEffectGameTav"; }

}  // namespace

std::unique_ptr<IEffectVmr> IEffectVmr::EffectVmrFactory() {
    TAV_LOG_CALL(kLifecycle);
    auto core = std::make_unique<Tav2Process>(/*bassProcessEnabled=*/false, /*lowLatencyDisabled=*/false,
                                              /*featuresAllowed=*/true, "VmrGameTav2Process");
    return std::make_unique<EffectGameTav>(std::make_unique<TavBufferAdapter>(std::move(core)));
}

EffectGameTav::EffectGameTav(std::unique_ptr<IVmrProcess> chain) : mChain(std::move(chain)) { TAV_LOG_CALL(kCommand); }

EffectGameTav::~EffectGameTav() { TAV_LOG_CALL(kCommand); }

int32_t EffectGameTav::init() {
    TAV_LOG_CALL(kTrace);
    return mChain->init();
}

int32_t EffectGameTav::process(audio_buffer_s* input, audio_buffer_s* output) {
    TAV_LOG_CALL(kTrace);
    mInput.set(*input);
    mOutput.set(*output);
    return mEnabled ? mChain->process(&mInput, &mOutput) : -ENOSYS;
}

int32_t EffectGameTav::setEnabled(bool enabled) {
    TAV_LOG(kDetail, "%s(enabled=%d)", __func__, enabled);
    if (mEnabled.exchange(enabled) != enabled) mChain->setEnabled(enabled);
    return 0;
}

int32_t EffectGameTav::setConfig(const buffer_config_s& input, const buffer_config_s& output) {
    TAV_LOG_CALL(kDetail);
    const auto rate = static_cast<int32_t>(input.samplingRate);
    if (input.samplingRate != output.samplingRate) {
        TAV_ERROR("Sample rate conversion from %d to %d is not supported.", rate,
                  static_cast<int32_t>(output.samplingRate));
        return -EINVAL;
    }
    if (input.format != output.format) {
        TAV_ERROR("Audio format conversion from %d to %d is not supported.", input.format, output.format);
        return -EINVAL;
    }

    const auto format = static_cast<audio_format_t>(input.format);
    const auto inputMask = static_cast<audio_channel_mask_t>(input.channels);
    const auto outputMask = static_cast<audio_channel_mask_t>(output.channels);
    const auto frames = static_cast<int32_t>(input.buffer.frameCount);
    const int32_t status = mChain->configure(frames, rate, format, inputMask, outputMask);
    if (!IVmrProcess::isConfigured(status)) return status;
    mInput.configure(format, inputMask);
    mOutput.configure(format, outputMask);
    return 0;
}

int32_t EffectGameTav::setParam(audio_devices_t /*device*/, TavParamId id, const int32_t* values, int32_t count) {
    TAV_LOG_CALL(kTrace);
    return mChain->setParam(id, values, count);
}

int32_t EffectGameTav::getParam(audio_devices_t /*device*/, TavParamId id, int32_t* values, int32_t* count) {
    TAV_LOG_CALL(kTrace);
    return mChain->getParam(id, values, count);
}
