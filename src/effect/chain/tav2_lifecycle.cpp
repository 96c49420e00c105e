/*
 * Opens, replaces and closes the core together with the two memory blocks that it works in.
 * configure stores the masks, brings the input format, the steering and the output mode up to
 * date, and goes on to init only when the rate differs or no core is open. init closes the old
 * core, opens a new one from the stored fields and sends it the state that this class holds. reset
 * takes the same way for a new bass path, so open must find its fields already set.
 */
#include <cerrno>
#include <new>
#include <utility>

#include "effect/chain/tav2_process.h"
#include "effect/log.h"

namespace {

constexpr int32_t kMaxChannelsWithoutLowLatency = 8;

// A failed allocation gives null instead of an exception, so open can answer with -ENOMEM. The
// bytes are not cleared.
std::unique_ptr<std::byte[]> tryAllocate(size_t bytes) {
    return std::unique_ptr<std::byte[]>(new (std::nothrow) std::byte[bytes]);
}

}  // namespace

Tav2Process::Tav2Process(bool bassProcessEnabled, bool lowLatencyDisabled, bool featuresAllowed, const char* logTag)
    : mBassProcessEnabled(bassProcessEnabled),
      mLowLatencyDisabled(lowLatencyDisabled),
      mFeaturesAllowed(featuresAllowed),
      mLogTag(logTag) {}

Tav2Process::~Tav2Process() { close(); }

// Expects that no core is open: assigning mPersistent here would free the memory under a live one.
// Each failure ends in close, so either everything is in place or nothing is.
int32_t Tav2Process::open() {
    TAV_LOG_CALL(kLifecycle);
    const tav_gmx_init_info info = {
        .sample_rate = mSampleRate,
        .low_latency = !mLowLatencyDisabled,
        .reserved = {},
        .mi_process_disable = 0,
        .mi_option = !mLowLatencyDisabled,
        .virtual_bass_process_enable = mBassProcessEnabled ? mVirtualBassType : TAV_GMX_BASS_PATH_NONE,
        .max_channels = mLowLatencyDisabled ? kMaxChannelsWithoutLowLatency : TAV_GMX_MAX_CHANNELS,
        .variant = TAV_GMX_VARIANT_FULL,
    };
    TAV_LOG(kDetail, "%s(): sample rate %lu, mi_process_disable %i, virtual_bass_process_enable %i", __func__,
            static_cast<unsigned long>(info.sample_rate), info.mi_process_disable, info.virtual_bass_process_enable);

    // The same description goes to both queries and to tav_gmx_init, so the sizes belong to the
    // core that is opened with them.
    const size_t persistentBytes = tav_gmx_query_memory(&info);
    mPersistent = tryAllocate(persistentBytes);
    if (mPersistent) mCore = tav_gmx_init(&info, mPersistent.get());
    // Covers two failures: no memory, and a core that refused the description. mCore is null in
    // both, because init closed the old one first.
    if (!mCore) {
        TAV_ERROR("Fail to allocate persistent memory!");
        close();
        return -ENOMEM;
    }

    const size_t scratchBytes = tav_gmx_query_scratch(&info);
    mScratch = tryAllocate(scratchBytes);
    if (!mScratch) {
        TAV_ERROR("Fail to allocate scratch memory!");
        close();
        return -ENOMEM;
    }
    TAV_LOG(kDetail, "tav_gmx initialized with persistent memory size %zu, scratch memory size %zu", persistentBytes,
            scratchBytes);
    return 0;
}

// Keeps the downmix coefficients, as it keeps the custom DRC profile, for the next core.
void Tav2Process::close() {
    mVcbf.clear();
    mScratch.reset();
    // The core lives inside mPersistent, so it is shut down before that memory goes. With mCore
    // null afterwards, a second close does no harm, such as the destructor's after a failed open.
    if (mCore) tav_gmx_shutdown(mCore);
    mCore = nullptr;
    mPersistent.reset();
}

// Whatever stops open, the caller sees -ENOSYS, and no core is left.
int32_t Tav2Process::init() {
    TAV_LOG_CALL(kLifecycle);
    close();
    if (open() != 0) return -ENOSYS;
    TAV_LOG(kLifecycle, "%s() TAV opened", __func__);
    TAV_LOG(kLifecycle, "TAV library version: %s", tav_gmx_get_version());

    // The new core has not been told a mode yet. If the old one stayed recorded here,
    // updateOutputMode would take an equal mode as already sent and return early.
    mSettings.outputMode.reset();
    updateOutputMode();
    if (mHeadphoneVirtualizerMode) tav_gmx_headphone_virtualizer_mode_set(mCore, *mHeadphoneVirtualizerMode);
    tav_gmx_mi2adaptive_virtualizer_steering_enable_set(mCore, maveForInput());
    if (!mFeaturesAllowed) {
        switchFeaturesOff();
        // Comes after updateOutputMode, so plain stereo is the last mode that init sends for a
        // stereo output.
        forcePlainStereo();
    }
    tav_gmx_regulator_enable_set(mCore, 1);
    tav_gmx_regulator_speaker_distortion_enable_set(mCore, 0);
    return 0;
}

void Tav2Process::setEnabled(bool enabled) {
    if (enabled && mCore) tav_gmx_clear(mCore);
}

// The type is stored first because open reads it. It stays stored after a failure, so a later init
// tries it again.
int32_t Tav2Process::reset(int32_t virtualBassType) {
    mVirtualBassType = virtualBassType;
    if (init() == 0) return 0;
    TAV_ERROR("%s() Cannot configure TAV with mVirtualBassType = %d", __func__, mVirtualBassType);
    return -EINVAL;
}

// Logs only the first reason for a refusal. Once both masks have passed, the callers of
// findStreamLayout can use its result without a null test.
bool Tav2Process::isSupported(int32_t rate, audio_format_t format, audio_channel_mask_t inputMask,
                              audio_channel_mask_t outputMask) const {
    if (!tav::findStreamLayout(inputMask)) {
        TAV_ERROR("Input channel configuration 0x%X is not supported", inputMask);
    } else if (!tav::findStreamLayout(outputMask)) {
        TAV_ERROR("Output channel configuration 0x%X is not supported", outputMask);
    } else if (!tav::isSupportedRate(rate)) {
        TAV_ERROR("%s: Unsupported sample rate %i", "configure", rate);
    } else if (tav::sampleTypeOf(format) == tav::kNoSampleType) {
        TAV_ERROR("Audio format %u is not supported", format);
    } else {
        return true;
    }
    return false;
}

int32_t Tav2Process::configure(int32_t /*frames*/, int32_t rate, audio_format_t format, audio_channel_mask_t inputMask,
                               audio_channel_mask_t outputMask) {
    TAV_LOG(kTrace, "%s(sampleRate=%d, inChannels=0x%X, outChannels=0x%X)", __func__, rate, inputMask, outputMask);
    if (!isSupported(rate, format, inputMask, outputMask)) return -EINVAL;

    // The exchange stores the new mask and compares it with the old one in a single step.
    const bool isNewInput = std::exchange(mInputMask, inputMask) != inputMask;
    const bool isNewOutput = std::exchange(mOutputMask, outputMask) != outputMask;
    if (isNewInput) {
        updateInputFormat();
        setMave();
    }
    if (isNewInput || isNewOutput) updateOutputMode();
    // Without a core this goes on even at an unchanged rate, so a configure after a failed open
    // tries again.
    if (rate == mSampleRate && mCore) return 0;

    mSampleRate = rate;
    const int32_t status = init();
    // Negative, yet a success: callers test it with isConfigured. Going from 48000 to 96000 gives
    // kCoreRecreated, and the same call repeated gives 0.
    if (status == 0) return kCoreRecreated;
    TAV_ERROR("%s: Cannot configure TAV with sample rate %d (error %d)", __func__, rate, status);
    return -EINVAL;
}

void Tav2Process::updateInputFormat() {
    mInputFormat = tav::findStreamLayout(mInputMask)->inputFormat;
    TAV_LOG(kCommand, "TAV input format is 0x%X with input channel mask 0x%X", static_cast<uint32_t>(mInputFormat),
            mInputMask);
}

// The content analysis steers the virtualizer for stereo input only.
int32_t Tav2Process::maveForInput() const { return audio_channel_count_from_out_mask(mInputMask) > 2 ? 0 : mMave; }

// The cache records the steering in force, not the one asked for. With mMave at 1 and a 5.1 input
// the core and the cache get 0, while mMave keeps its 1 for the next stereo input.
void Tav2Process::setMave() {
    constexpr TavParamId kId = tav::paramId("mave");
    const int32_t enable = maveForInput();
    if (mCore) tav_gmx_mi2adaptive_virtualizer_steering_enable_set(mCore, enable);
    TAV_LOG(kCommand, "%s(%s)", __func__, tavParamNameValue(kId, &enable, 1).c_str());
    mParamCache.set(kId, &enable, 1);
}
