// Views of interleaved PCM in the form that the core reads, and two cursors that copy whole frames between them.
// Configuring may allocate; pointing a view at a buffer and copying never do.
//
// A view configured by a channel mask has the framework's order of channels in memory and gives the core its own
// through the channel pointers, as stream_format.h describes; the frames themselves are copied as they are.
#pragma once

#include <hardware/audio_effect.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/tav_gmx.h"
#include "effect/chain/stream_format.h"

class BufferProvider {
public:
    BufferProvider();
    BufferProvider(const BufferProvider&) = delete;
    BufferProvider& operator=(const BufferProvider&) = delete;
    virtual ~BufferProvider();

    void configure(audio_format_t format, audio_channel_mask_t mask);

    const tav_gmx_pcm_buffer* pcm() const { return &mPcm; }
    int32_t channels() const { return mPcm.channels; }
    int32_t frames() const { return mFrames; }
    // Null while there are no channels.
    std::byte* firstSample() const { return mChannels.empty() ? nullptr : static_cast<std::byte*>(mChannels[0]); }
    size_t bytesOf(int32_t frames) const { return static_cast<size_t>(frames) * mPcm.stride * mSampleBytes; }

protected:
    void setConfig(tav_gmx_sample_type type, int32_t channels);
    void setStride(int32_t samples) { mPcm.stride = samples; }
    void setFrames(int32_t frames) { mFrames = frames; }
    void setBuffer(void* base);

private:
    tav_gmx_pcm_buffer mPcm{};
    std::vector<void*> mChannels;
    // Null for channels in the order of memory.
    const tav::StreamLayout* mLayout = nullptr;
    int32_t mFrames = 0;
    int32_t mSampleBytes = 0;
};

// Views the framework's buffer of the current call.
class AudioBufferProvider : public BufferProvider {
public:
    void set(const audio_buffer_s& buffer);
};

// Views a decoder's output, whose frames may hold more samples than there are channels.
class WfrAudioBufferProvider : public BufferProvider {
public:
    // Returns the bytes of a frame.
    int32_t configure(audio_format_t format, int32_t channels, int32_t stride);
    void set(void* data, int32_t frames);
};

class FrameDecAudioBufferProvider : public WfrAudioBufferProvider {};

// Has storage of its own, which grows and never shrinks. A frame count below 1 keeps the one it has.
class VmrBufferProvider : public BufferProvider {
public:
    VmrBufferProvider();
    ~VmrBufferProvider() override;

    void configure(int32_t frames, audio_format_t format, audio_channel_mask_t mask);
    // Returns the frame count.
    int32_t updateCapacity(int32_t frames);

private:
    std::vector<std::byte> mStorage;
};

// Reads a provider from its first frame.
class BufferSource {
public:
    explicit BufferSource(const BufferProvider& provider) : mProvider(provider) { rewind(); }

    void rewind();
    // Zeroes the provider's frames and rewinds.
    void fillWithSilence();
    int32_t remaining() const { return mRemaining; }

private:
    friend class BufferSink;

    const BufferProvider& mProvider;
    std::byte* mPosition = nullptr;
    int32_t mRemaining = 0;
};

// Fills a provider from its first frame.
class BufferSink {
public:
    explicit BufferSink(const BufferProvider& provider) : mProvider(provider) { rewind(); }

    void rewind();
    // Copies as many frames as there are and as fit, at most `maxFrames`, and returns their number.
    int32_t consume(BufferSource& source, int32_t maxFrames);
    bool isFull() const { return mFilled >= mProvider.frames(); }

private:
    const BufferProvider& mProvider;
    std::byte* mPosition = nullptr;
    int32_t mFilled = 0;
};
