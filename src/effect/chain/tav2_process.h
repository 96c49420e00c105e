// The last link of the chain. It owns a core and its memory, replaces it when the rate changes, chooses the output
// mode, and holds the parameters that the core does not keep. A new core starts from the core's own defaults: what was
// set through its setters is not sent again, except the headphone virtualizer's mode and the steering of `mave`, which
// this link holds. The downmix coefficients and the custom DRC profile go with every buffer to whichever core is open.
//
// setParam and getParam may run beside process, which never waits for them. The caller keeps init, configure and
// reset apart from every other call. While no core is open, whatever needs one gives -ENOSYS.
#pragma once

#include <utils/KeyedVector.h>
#include <utils/Vector.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/tav_gmx.h"
#include "effect/chain/stream_format.h"
#include "effect/chain/vmr_process.h"

class Tav2Process : public IVmrProcess {
public:
    // Without `featuresAllowed` the enhancements stay off and a stereo output stays plain, whatever is set.
    Tav2Process(bool bassProcessEnabled, bool lowLatencyDisabled, bool featuresAllowed, const char* logTag);
    ~Tav2Process() override;

    int32_t init() override;
    // Enabling forgets the audio so far.
    void setEnabled(bool enabled) override;
    // A mask, rate or format that is not supported gives -EINVAL and changes nothing.
    int32_t configure(int32_t frames, int32_t rate, audio_format_t format, audio_channel_mask_t inputMask,
                      audio_channel_mask_t outputMask) override;
    int32_t getParam(TavParamId id, int32_t* values, int32_t* count) override;
    // -ENOENT for an unknown id, -EINVAL for a wrong number of values.
    int32_t setParam(TavParamId id, const int32_t* values, int32_t count) override;
    // Takes 1 to 8 whole blocks.
    int32_t process(const BufferProvider* input, const BufferProvider* output) override;
    // Replaces the core with one that has the given bass path.
    int32_t reset(int32_t virtualBassType) override;
    virtual const char* logTag() const { return mLogTag; }

    // For input in the filterbank domain. `profileIndex` names one of six built-in DRC profiles; any other, none.
    int32_t processQmf(const clvec_buffer* input, const BufferProvider* output, int32_t profileIndex);

private:
    // The table of parameters, with the actions that need this class's fields.
    struct Parameters;

    // What setParam may change and process needs.
    struct BufferSettings {
        std::optional<tav_gmx_downmix_coefs> downmix;
        std::optional<tav_gmx_drc_profile> customDrc;
        // The last one sent to the core.
        std::optional<tav_gmx_output_mode> outputMode;
    };

    int32_t open();
    void close();
    bool isSupported(int32_t rate, audio_format_t format, audio_channel_mask_t inputMask,
                     audio_channel_mask_t outputMask) const;
    void updateInputFormat();
    // The steering that the core gets for this input.
    int32_t maveForInput() const;
    void setMave();

    tav_gmx_output_mode chooseOutputMode() const;
    void updateOutputMode();
    const tav_gmx_mix_matrix* getMixMatrix(tav_gmx_output_mode mode) const;
    void parseMixMatrix(int32_t count, const int32_t* values);
    void forcePlainStereo();
    void switchFeaturesOff();

    // The newest settings, or those of the last buffer while a setParam is running.
    const BufferSettings& currentSettings();
    bool isWholeBlocks(const char* caller, int32_t frames, int32_t blockFrames) const;
    void runCore(const char* caller, const BufferProvider* output);
    void dumpMIMetadata(const char* caller) const;

    int32_t readVersion(int32_t* values, int32_t count) const;
    int32_t readVisualizer(int32_t* values, int32_t count) const;

    const bool mBassProcessEnabled;
    const bool mLowLatencyDisabled;
    const bool mFeaturesAllowed;
    const char* const mLogTag;

    tav_gmx_instance* mCore = nullptr;
    std::unique_ptr<std::byte[]> mPersistent;
    std::unique_ptr<std::byte[]> mScratch;
    int32_t mSampleRate = 48000;
    int32_t mVirtualBassType = TAV_GMX_BASS_PATH_DATA_BASS;
    audio_channel_mask_t mInputMask = AUDIO_CHANNEL_OUT_STEREO;
    audio_channel_mask_t mOutputMask = AUDIO_CHANNEL_OUT_STEREO;
    tav_gmx_process_format mInputFormat = TAV_GMX_FORMAT_STEREO;

    // setParam holds the mutex while it changes these and the parameter cache.
    std::mutex mParamMutex;
    BufferSettings mSettings;
    // The first three values of `dom`.
    struct {
        int32_t domEnable = 0;
        int32_t domKind = 0;
        int32_t domLayout = 1;
    } mDom;
    android::KeyedVector<tav_gmx_output_mode, std::vector<tav_gmx_mix_matrix>> mMixMatrices;
    // Set by `hvm`. Until then a core keeps its own default, and the output mode is chosen as for the basic one.
    std::optional<int32_t> mHeadphoneVirtualizerMode;
    int32_t mMave = 0;
    android::Vector<uint32_t> mVcbf;

    // The audio thread's own.
    BufferSettings mSettingsInUse;
    tav_gmx_mi_metadata mMetadata{};
    uint32_t mProcessCalls = 0;
};
