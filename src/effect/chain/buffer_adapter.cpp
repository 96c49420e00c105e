#include "effect/chain/buffer_adapter.h"

#include <utility>

#include "effect/chain/stream_format.h"
#include "effect/log.h"

namespace {

constexpr const char* logTag() { return "VmrVmrBufferAdapter"; }

}  // namespace

VmrBufferAdapter::VmrBufferAdapter(std::unique_ptr<IVmrProcess> inner) : mInner(std::move(inner)) {
    TAV_LOG_CALL(kCommand);
}

VmrBufferAdapter::~VmrBufferAdapter() { TAV_LOG_CALL(kCommand); }

int32_t VmrBufferAdapter::init() {
    TAV_LOG_CALL(kCommand);
    return mInner->init();
}

void VmrBufferAdapter::setEnabled(bool enabled) {
    TAV_LOG(kTrace, "%s(enabled=%d)", __func__, enabled);
    if (enabled) {
        mInputSink.rewind();
        mOutputSource.fillWithSilence();
    }
    mInner->setEnabled(enabled);
}

int32_t VmrBufferAdapter::getParam(TavParamId id, int32_t* values, int32_t* count) {
    TAV_LOG_CALL(kTrace);
    return mInner->getParam(id, values, count);
}

int32_t VmrBufferAdapter::setParam(TavParamId id, const int32_t* values, int32_t count) {
    TAV_LOG_CALL(kTrace);
    return mInner->setParam(id, values, count);
}

int32_t VmrBufferAdapter::process(const BufferProvider* input, const BufferProvider* output) {
    TAV_LOG_CALL(kTrace);
    BufferSource hostInput(*input);
    BufferSink hostOutput(*output);
    TAV_LOG(kTrace, "%s() Received audio buffer with %d samples", __func__, hostInput.remaining());

    int32_t status = 0;
    while (status == 0 && hostInput.remaining() > 0) {
        // Input first, so that in place no frame is overwritten before it has been read.
        const int32_t frames = mInputSink.consume(hostInput, hostInput.remaining());
        hostOutput.consume(mOutputSource, frames);
        TAV_LOG(kTrace, "%s() Copied %d samples from input audio buffer (%d remaining)", __func__, frames,
                hostInput.remaining());
        if (mInputSink.isFull()) {
            TAV_LOG(kTrace, "%s() Calling process() with %d samples", __func__, mBlockInput.frames());
            status = mInner->process(&mBlockInput, &mBlockOutput);
            mInputSink.rewind();
            mOutputSource.rewind();
        }
    }
    return status;
}

void VmrBufferAdapter::restart(int32_t blockFrames, audio_format_t format, audio_channel_mask_t inputMask,
                               audio_channel_mask_t outputMask) {
    mBlockInput.configure(blockFrames, format, inputMask);
    mBlockOutput.configure(blockFrames, format, outputMask);
    mInputSink.rewind();
    mOutputSource.fillWithSilence();
}

TavBufferAdapter::TavBufferAdapter(std::unique_ptr<IVmrProcess> inner) : VmrBufferAdapter(std::move(inner)) {
    TAV_LOG_CALL(kCommand);
}

TavBufferAdapter::~TavBufferAdapter() { TAV_LOG_CALL(kCommand); }

int32_t TavBufferAdapter::configure(int32_t frames, int32_t rate, audio_format_t format, audio_channel_mask_t inputMask,
                                    audio_channel_mask_t outputMask) {
    TAV_LOG_CALL(kDetail);
    const int32_t status = inner().configure(frames, rate, format, inputMask, outputMask);
    if (!isConfigured(status)) return status;
    TAV_LOG(kLifecycle, "%s(sampleRate = %d, format = %d, inChannelMask = 0x%X, outChannelMask = 0x%X)", __func__, rate,
            static_cast<int32_t>(format), inputMask, outputMask);
    restart(tav::blockFramesAt(rate), format, inputMask, outputMask);
    return status;
}
