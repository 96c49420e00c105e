#include "effect/chain/buffer_provider.h"

#include <algorithm>

#include "effect/chain/stream_format.h"
#include "effect/log.h"

namespace {

constexpr const char* logTag() { return "VmrVmrBufferProvider"; }

}  // namespace

BufferProvider::BufferProvider() { TAV_LOG_CALL(kDetail); }

BufferProvider::~BufferProvider() { TAV_LOG_CALL(kDetail); }

void BufferProvider::configure(audio_format_t format, audio_channel_mask_t mask) {
    TAV_LOG_CALL(kDetail);
    mLayout = tav::findStreamLayout(mask);
    setConfig(tav::sampleTypeOf(format), mLayout ? mLayout->channels : 0);
}

void BufferProvider::setConfig(tav_gmx_sample_type type, int32_t channels) {
    if (type == mPcm.sample_type && channels == mPcm.channels) return;
    if (type != tav::kNoSampleType) mSampleBytes = type == TAV_GMX_SAMPLE_INT16 ? sizeof(int16_t) : sizeof(int32_t);
    TAV_LOG(kCommand, "%s() Updating buffer configuration.", __func__);
    mChannels.assign(channels, nullptr);
    mPcm = {.channels = channels, .stride = channels, .sample_type = type, .data = mChannels.data()};
}

void BufferProvider::setBuffer(void* base) {
    TAV_LOG_CALL(kTrace);
    for (int32_t channel = 0; channel < mPcm.channels; ++channel) {
        const int32_t position = mLayout ? tav::framePosition(*mLayout, channel) : channel;
        mChannels[channel] = base ? static_cast<std::byte*>(base) + position * mSampleBytes : nullptr;
    }
}

void AudioBufferProvider::set(const audio_buffer_s& buffer) {
    TAV_LOG_CALL(kTrace);
    setBuffer(buffer.raw);
    setFrames(static_cast<int32_t>(buffer.frameCount));
}

int32_t WfrAudioBufferProvider::configure(audio_format_t format, int32_t channels, int32_t stride) {
    TAV_LOG_CALL(kTrace);
    setConfig(tav::sampleTypeOf(format), channels);
    setStride(stride);
    return static_cast<int32_t>(bytesOf(1));
}

void WfrAudioBufferProvider::set(void* data, int32_t frames) {
    TAV_LOG_CALL(kTrace);
    setBuffer(data);
    setFrames(frames);
}

VmrBufferProvider::VmrBufferProvider() { TAV_LOG_CALL(kCommand); }

VmrBufferProvider::~VmrBufferProvider() { TAV_LOG_CALL(kCommand); }

void VmrBufferProvider::configure(int32_t frames, audio_format_t format, audio_channel_mask_t mask) {
    TAV_LOG_CALL(kDetail);
    BufferProvider::configure(format, mask);
    if (frames > 0) setFrames(frames);
    if (const size_t bytes = bytesOf(this->frames()); bytes > mStorage.size()) {
        TAV_LOG(kCommand, "%s() Allocating new memory for the buffer.", __func__);
        mStorage.resize(bytes);
    }
    setBuffer(mStorage.data());
}

int32_t VmrBufferProvider::updateCapacity(int32_t frames) {
    TAV_LOG(kTrace, "%s(): update capacity to %i", __func__, frames);
    if (frames > 0) setFrames(frames);
    if (const size_t bytes = bytesOf(this->frames()); bytes > mStorage.size()) {
        TAV_LOG(kTrace, "%s() Allocating new memory for the buffer.", __func__);
        mStorage.resize(bytes);
        setBuffer(mStorage.data());
    }
    return this->frames();
}

void BufferSource::rewind() {
    mPosition = mProvider.firstSample();
    mRemaining = mProvider.frames();
}

void BufferSource::fillWithSilence() {
    TAV_LOG_CALL(kDetail);
    rewind();
    std::fill_n(mPosition, mProvider.bytesOf(mRemaining), std::byte{0});
}

void BufferSink::rewind() {
    mPosition = mProvider.firstSample();
    mFilled = 0;
}

int32_t BufferSink::consume(BufferSource& source, int32_t maxFrames) {
    TAV_LOG_CALL(kTrace);
    const int32_t frames = std::min({mProvider.frames() - mFilled, source.mRemaining, maxFrames});
    if (frames <= 0) return 0;
    const size_t bytes = mProvider.bytesOf(frames);
    mPosition = std::copy_n(source.mPosition, bytes, mPosition);
    mFilled += frames;
    source.mPosition += bytes;
    source.mRemaining -= frames;
    return frames;
}
