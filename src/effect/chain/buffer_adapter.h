// Regroups the framework's buffers, which may have any length, into the whole blocks that the core takes. That delays
// the audio by exactly one block, and the first block after each configuration is silence.
//
// Input and output may be the same memory when the output has no more channels than the input.
#pragma once

#include <cstdint>
#include <memory>

#include "effect/chain/buffer_provider.h"
#include "effect/chain/vmr_process.h"

class VmrBufferAdapter : public IVmrProcess {
public:
    explicit VmrBufferAdapter(std::unique_ptr<IVmrProcess> inner);
    ~VmrBufferAdapter() override;

    int32_t init() override;
    // Enabling restarts the stream, as a configuration does.
    void setEnabled(bool enabled) override;
    int32_t getParam(TavParamId id, int32_t* values, int32_t* count) override;
    int32_t setParam(TavParamId id, const int32_t* values, int32_t count) override;
    // An error of the inner link drops the rest of the buffer.
    int32_t process(const BufferProvider* input, const BufferProvider* output) override;
    int32_t reset(int32_t virtualBassType) override { return mInner->reset(virtualBassType); }
    int32_t dumpParams(const char* path) override { return mInner->dumpParams(path); }

protected:
    IVmrProcess& inner() { return *mInner; }
    // Drops the audio that is under way.
    void restart(int32_t blockFrames, audio_format_t format, audio_channel_mask_t inputMask,
                 audio_channel_mask_t outputMask);

private:
    // Between calls, the frames filled in one block and those remaining in the other add up to a block.
    VmrBufferProvider mBlockInput;
    BufferSink mInputSink{mBlockInput};
    VmrBufferProvider mBlockOutput;
    BufferSource mOutputSource{mBlockOutput};
    std::unique_ptr<IVmrProcess> mInner;
};

// Uses the core's block length for the rate.
class TavBufferAdapter : public VmrBufferAdapter {
public:
    explicit TavBufferAdapter(std::unique_ptr<IVmrProcess> inner);
    ~TavBufferAdapter() override;

    int32_t configure(int32_t frames, int32_t rate, audio_format_t format, audio_channel_mask_t inputMask,
                      audio_channel_mask_t outputMask) override;

private:
    static constexpr const char* logTag() { return "VmrTavBufferAdapter"; }
};
