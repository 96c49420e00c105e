/*
 * Runs the audio through the core, one buffer per call, either as PCM or from the filterbank
 * domain. Both ways count the call, check the buffer's length, hand the input and the current
 * settings to a prepare function, and compare the channel count it returns with the output's. Only
 * then does runCore write the output and keep the metadata that the core returns.
 */
#include "effect/chain/tav2_process.h"

#include <cutils/properties.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "effect/log.h"

namespace {

constexpr uint32_t kCallsPerReport = 500;
constexpr tav_gmx_output_mode kNoOutputMode = -1;

// processQmf picks a row by its index, so the order of the rows matters to its callers.
constexpr std::array<tav_gmx_drc_profile, 6> kDrcProfiles = {{
    {-31, 1, {{-12, 0}, {0, 0}}, 0, 5, 1, {{15, 0}, {0, 0}}, 100, 3000, 10, 1000},
    {-31, 1, {{-12, 6}, {0, 0}}, 0, 5, 2, {{15, -5}, {35, -24}}, 100, 3000, 10, 1000},
    {-31, 1, {{-22, 6}, {0, 0}}, -10, 10, 2, {{20, -5}, {40, -24}}, 100, 3000, 10, 1000},
    {-31, 1, {{-24, 12}, {0, 0}}, 0, 5, 2, {{15, -5}, {35, -24}}, 100, 10000, 10, 1000},
    {-31, 1, {{-34, 12}, {0, 0}}, -10, 10, 1, {{40, -15}, {0, 0}}, 100, 3000, 10, 1000},
    {-31, 1, {{-19, 15}, {0, 0}}, 0, 5, 2, {{15, -5}, {35, -24}}, 100, 1000, 10, 200},
}};

// An absent value becomes null. Otherwise the pointer leads into the optional itself, which must
// not change while the pointer is in use.
template <typename T>
const T* pointerTo(const std::optional<T>& value) {
    return value ? &*value : nullptr;
}

// Maps the full range to -1 up to just below 1; 0x40000000 gives 0.5.
double fromQ31(int32_t value) { return value * 0x1p-31; }

}  // namespace

int32_t Tav2Process::process(const BufferProvider* input, const BufferProvider* output) {
    TAV_LOG(kTrace, "%s() start", __func__);
    const BufferSettings& settings = currentSettings();
    if (mProcessCalls % kCallsPerReport == 0) {
        TAV_LOG(kCommand, "%s() called [%u] times with input channel mask 0x%X (ProcessingMode=%d)", __func__,
                mProcessCalls, mInputMask, settings.outputMode.value_or(kNoOutputMode));
    }
    ++mProcessCalls;

    // The block grows with the rate, so 1024 frames are 4 blocks at 48000 Hz but 2 at 96000 Hz.
    const int32_t blockFrames = tav::blockFramesAt(mSampleRate);
    if (!mCore || !isWholeBlocks(__func__, input->frames(), blockFrames)) return -ENOSYS;
    if (settings.customDrc) TAV_LOG(kTrace, "%s() use custom DRC profile", __func__);

    const int32_t channels = tav_gmx_prepare(mCore, input->frames() / blockFrames, input->pcm(), mInputFormat, nullptr,
                                             pointerTo(settings.downmix), pointerTo(settings.customDrc), nullptr);
    // Tested before runCore, because the core would otherwise write frames of another width than
    // the output has. Nothing has been written when this fails.
    if (channels != output->channels()) {
        TAV_ERROR("%s tav_gmx_prepare failed! nChannels %i, expected %i", __func__, channels, output->channels());
        return -ENOSYS;
    }
    runCore(__func__, output);
    TAV_LOG(kTrace, "%s() end", __func__);
    return 0;
}

// Blocks are counted in output frames and are 256 long at every rate. The DRC profile comes from
// the table alone; the custom one in the settings is not used here.
int32_t Tav2Process::processQmf(const clvec_buffer* input, const BufferProvider* output, int32_t profileIndex) {
    TAV_LOG(kTrace, "%s() start", __func__);
    if (mProcessCalls % kCallsPerReport == 0) TAV_LOG(kCommand, "%s() called [%u] times", __func__, mProcessCalls);
    ++mProcessCalls;

    if (!mCore || !isWholeBlocks(__func__, output->frames(), tav::kBaseBlockFrames)) return -ENOSYS;
    // The cast turns a negative index into a very large one, so a single comparison refuses both
    // ends: -1 becomes 4294967295 and selects no profile.
    const bool isBuiltIn = static_cast<uint32_t>(profileIndex) < kDrcProfiles.size();
    if (isBuiltIn) TAV_LOG(kTrace, "%s() use custom DRC profile", __func__);

    const int32_t channels =
        tav_gmx_prepare_cqmf(mCore, input, mInputFormat, nullptr, pointerTo(currentSettings().downmix),
                             isBuiltIn ? &kDrcProfiles[profileIndex] : nullptr, nullptr);
    if (channels != output->channels()) {
        TAV_ERROR("%s tav_gmx_prepare_cqmf failed! nChannels %i, expected %i", __func__, channels, output->channels());
        return -EINVAL;
    }
    runCore(__func__, output);
    return 0;
}

// The copy is made under the lock, so it never holds half a change. If setParam has the mutex, the
// previous copy serves once more and the change comes with a later buffer. The reference stays
// usable after the unlock, since only this function replaces the copy.
const Tav2Process::BufferSettings& Tav2Process::currentSettings() {
    if (const std::unique_lock lock(mParamMutex, std::try_to_lock); lock) mSettingsInUse = mSettings;
    return mSettingsInUse;
}

bool Tav2Process::isWholeBlocks(const char* caller, int32_t frames, int32_t blockFrames) const {
    // Zero needs its own test, because 0 is a multiple of every block length.
    if (frames != 0 && frames % blockFrames == 0) return true;
    TAV_ERROR("%s() Number of samples %d is not multiple of %d", caller, frames, blockFrames);
    return false;
}

// Needs a successful prepare just before it, which gave the core its input.
void Tav2Process::runCore(const char* caller, const BufferProvider* output) {
    mMetadata = tav_gmx_process(mCore, output->pcm(), mScratch.get());
    dumpMIMetadata(caller);
}

void Tav2Process::dumpMIMetadata(const char* caller) const {
    std::array<char, PROPERTY_VALUE_MAX> isWanted;
    property_get("vendor.velmar.mi.metadata.log", isWanted.data(), "0");
    // The property is read again for each buffer, so the log can be switched while audio runs.
    // Text that is not a number counts as 0 and keeps it off.
    if (std::strtol(isWanted.data(), nullptr, 10) == 0) return;
    TAV_LOG(kCommand,
            "%s(): MI Metadata - volume_leveler_weight = %f, intelligent_equalizer_weight = %f,"
            "               dialog_enhancer_speech_confidence = %f, surround_compressor_music_confidence = %f,"
            "               adaptive_virtualizer_amount = %f",
            caller, fromQ31(mMetadata.volume_leveler_weight), fromQ31(mMetadata.intelligent_equalizer_weight),
            fromQ31(mMetadata.dialog_enhancer_speech_confidence),
            fromQ31(mMetadata.surround_compressor_music_confidence), fromQ31(mMetadata.adaptive_virtualizer_amount));
}
