// Short names for the maker's system service, and its keys.
//
// The result of every call on the service must be looked at: a failure that nobody checks ends the process.
#pragma once

#include <vendor/velmar/hardware/ksv/2.0/IKsv.h>
#include <vendor/velmar/hardware/ksv/2.0/IKsvCallbacks.h>

#include <cstdint>
#include <string_view>

using android::sp;
using android::wp;
using android::hardware::hidl_string;
using android::hardware::hidl_vec;
using android::hardware::Return;
using android::hidl::base::V1_0::IBase;
using vendor::velmar::hardware::ksv::V2_0::IKsv;
using vendor::velmar::hardware::ksv::V2_0::IKsvCallbacks;
using vendor::velmar::hardware::ksv::V2_0::KeyValue_AudioDevice_TavParamCache;

namespace tav {

// The first character is in the highest byte: the other way round from a parameter id.
constexpr int32_t serviceKey(std::string_view name) {
    int32_t key = 0;
    for (const char character : name) key = key << 8 | character;
    return key;
}

// For a call whose failure changes nothing for the caller.
template <typename T>
void ignoreFailure(const Return<T>& result) {
    static_cast<void>(result.isOk());
}

// 0 when the service does not answer.
inline int64_t serviceValue(IKsv& service, std::string_view key) {
    return service.getValue(serviceKey(key)).withDefault(0);
}

}  // namespace tav
