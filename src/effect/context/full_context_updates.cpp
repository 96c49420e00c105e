#include <tavparamstorage/TavParamStore.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "effect/context/device_category.h"
#include "effect/context/full_context.h"
#include "effect/log.h"

namespace {

// 4 dB more, while content plays that has been processed already.
constexpr tav_gmx_db16 kContentGain = 64;

// Owns the caches that it is filled with.
struct StoredSets : android::KeyedVector<audio_devices_t, TavParamCache*> {
    ~StoredSets() {
        for (size_t index = 0; index < size(); ++index) delete valueAt(index);
    }
};

bool isOutputConfiguration(TavParamId id) { return id == tav::paramId("dom"); }

}  // namespace

void TavEffectContext::updateTavParams() {
    const sp<IKsv> ksv = service();
    if (ksv == nullptr) {
        TAV_ERROR("%s(): No service connection yet", __func__);
        return;
    }
    const int64_t tavOn = tav::serviceValue(*ksv, "TAVO");
    const bool isExcludedContent = tav::serviceValue(*ksv, "AEDG") != 0;
    const bool isProcessedContent = tav::serviceValue(*ksv, "PCCD") != 0;
    TAV_LOG(kTrace, "%s mIsContentProcEnabled=%d, tav=%d", __func__, mIsContentProcEnabled,
            static_cast<int32_t>(tavOn));

    if (const bool enable = !isExcludedContent && !isProcessedContent; enable != mIsContentProcEnabled) {
        const std::lock_guard lock(mMutex);
        mIsContentProcEnabled = enable;
        setContentProcEnabled(enable);
    }
    updateContentGain(tavOn != 0 && isProcessedContent && tav::isProcessedCategory(mDeviceCategory));
    applyChangedParams();
}

void TavEffectContext::updateContentGain(bool isOn) {
    if (std::exchange(mIsContentGainOn, isOn) == isOn) return;
    const tav_gmx_db16 gain = isOn ? kContentGain : 0;
    TAV_LOG(kCommand, "set system gain: %d", gain);
    const std::lock_guard lock(mMutex);
    setOneValue(AUDIO_DEVICE_OUT_DEFAULT, tav::paramId("vol"), gain);
    mEffect->commitChangedParams(AUDIO_DEVICE_OUT_DEFAULT);
}

void TavEffectContext::applyChangedParams() {
    StoredSets sets;
    getStoredParams(/*changesOnly=*/true, mStoredParamsRevision, sets);
    if (sets.isEmpty()) return;

    const std::lock_guard lock(mMutex);
    for (size_t index = sets.size(); index-- > 0;) {
        for (const auto& [id, values] : *sets.valueAt(index)) {
            if (!mIsContentProcEnabled && TavParamStore::isContentProcDisableParam(id)) continue;
            setStoredParam(sets.keyAt(index), id, values);
        }
    }
    mEffect->commitChangedParams(AUDIO_DEVICE_OUT_DEFAULT);
}

int32_t TavEffectContext::setContentProcEnabled(bool enable) {
    if (!isConnected()) return -ENODEV;
    // Not the context's own revision: switching off applies only part of each set, and the rest must still follow.
    int32_t revision = mStoredParamsRevision;
    StoredSets sets;
    getStoredParams(/*changesOnly=*/false, revision, sets);

    if (enable) {
        TAV_LOG(kLifecycle, "%s() Enabling content processing in global effect", __func__);
    } else {
        TAV_LOG(kLifecycle, "%s() Disabling content processing in effect", __func__);
    }
    for (size_t index = 0; index < sets.size(); ++index) {
        for (const auto& [id, values] : *sets.valueAt(index)) {
            if (enable || isOutputConfiguration(id)) {
                setStoredParam(sets.keyAt(index), id, values);
            } else if (TavParamStore::isContentProcDisableParam(id)) {
                setOneValue(sets.keyAt(index), id, 0);
            }
        }
    }
    return mEffect->commitChangedParams(AUDIO_DEVICE_OUT_DEFAULT);
}

// While content processing is off, so is the virtualization that `dom` switches with its first value.
void TavEffectContext::setStoredParam(audio_devices_t device, TavParamId id, tav::ParamValues stored) {
    std::vector<int32_t> values(stored.begin(), stored.end());
    if (!mIsContentProcEnabled && isOutputConfiguration(id) && !values.empty()) values[0] = 0;
    mEffect->setParam(device, id, values.data(), static_cast<int32_t>(values.size()));
}
