// A link of the processing chain. Links are decorators: each owns the next, and the last owns the core.
// Results are 0 or a negative errno value.
#pragma once

#include <system/audio.h>
#include <tavparamstorage/TavParamCache.h>

#include <cerrno>
#include <cstdint>

#include "effect/chain/buffer_provider.h"
#include "effect/params/param_id.h"

class IVmrProcess {
public:
    // From configure(): a success, for which the core had to be replaced.
    static constexpr int32_t kCoreRecreated = -ENODEV;
    static constexpr bool isConfigured(int32_t status) { return status == 0 || status == kCoreRecreated; }

    virtual ~IVmrProcess() = default;

    virtual int32_t init() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual int32_t configure(int32_t frames, int32_t rate, audio_format_t format, audio_channel_mask_t inputMask,
                              audio_channel_mask_t outputMask) = 0;
    // Counts are in values, not in bytes.
    virtual int32_t getParam(TavParamId id, int32_t* values, int32_t* count) = 0;
    virtual int32_t setParam(TavParamId id, const int32_t* values, int32_t count) = 0;
    virtual int32_t process(const BufferProvider* input, const BufferProvider* output) = 0;
    virtual int32_t deviceChanged() { return 0; }
    virtual int32_t reset(int32_t /*virtualBassType*/) { return 0; }

    // Writes the cached parameters to `path`, to the log or to both, as vendor.velmar.tav.param.tee says.
    virtual int32_t dumpParams(const char* path);

protected:
    // Logs an array that is too long for one line.
    static void dumpExtraLongParam(TavParamId id, const int32_t* values, int32_t count);

    // The last values that were accepted for each parameter.
    TavParamCache mParamCache;
};
