// Stand-in: the interface of the maker's system service, which knows the output device, the volume and the tuned
// parameter sets. Result callbacks run before the call returns. standin/local_service.h implements it.
#pragma once

#include <hidl/HidlSupport.h>
#include <vendor/velmar/hardware/ksv/2.0/IKsvCallbacks.h>

#include <cstdint>
#include <functional>
#include <string>

namespace vendor::velmar::hardware::ksv::V2_0 {

using android::sp;
using android::hardware::hidl_string;
using android::hardware::hidl_vec;
using android::hardware::Return;

struct KeyValue_TavParamId_Values {
    int32_t id;
    hidl_vec<int32_t> values;
};

struct KeyValue_AudioDevice_TavParamCache {
    int32_t device;
    hidl_vec<KeyValue_TavParamId_Values> params;
};

struct IKsv : android::hidl::base::V1_0::IBase {
    using StoredParamsCallback =
        std::function<void(bool, const hidl_vec<int32_t>&, const hidl_vec<KeyValue_AudioDevice_TavParamCache>&)>;
    using BlobCallback = std::function<void(int32_t status, const hidl_vec<uint8_t>&)>;
    using NameCallback = std::function<void(const hidl_string&)>;
    using BytesCallback = std::function<void(const hidl_vec<uint8_t>&)>;
    using ValuesCallback = std::function<void(const hidl_vec<int64_t>&)>;

    // Null when no such service runs.
    static sp<IKsv> tryGetService(const std::string& instance, bool getStub);

    virtual Return<void> registerCallbacks(const sp<IKsvCallbacks>& callbacks, int32_t clientKey) = 0;
    virtual Return<void> unregisterCallbacks(const sp<IKsvCallbacks>& callbacks, int32_t clientKey) = 0;
    virtual Return<void> queryStoredParams(bool changesOnly, int32_t revision, StoredParamsCallback result) = 0;
    virtual Return<int32_t> setParameterBlob(const hidl_vec<uint8_t>& blob) = 0;
    virtual Return<void> getParameterBlob(const hidl_vec<uint8_t>& request, BlobCallback result) = 0;
    virtual Return<void> queryProfileName(int32_t index, NameCallback result) = 0;
    virtual Return<int32_t> queryTuningListLength(int32_t category) = 0;
    virtual Return<void> queryTuningList(int32_t category, BytesCallback result) = 0;
    virtual Return<void> querySelectedTuning(int32_t category, BytesCallback result) = 0;
    virtual Return<void> storeSelectedTuning(int32_t category, const hidl_vec<uint8_t>& tuning) = 0;
    virtual Return<void> setDeviceCategory(int32_t category) = 0;
    virtual Return<void> setChannelCount(int32_t channels) = 0;
    // A key is four characters, the first in the highest byte.
    virtual Return<int64_t> getValue(int32_t key) = 0;
    virtual Return<void> getValues(const hidl_vec<int32_t>& keys, ValuesCallback result) = 0;
};

}  // namespace vendor::velmar::hardware::ksv::V2_0
