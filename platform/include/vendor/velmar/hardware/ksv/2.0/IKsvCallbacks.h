// Stand-in: how the maker's system service tells a client that its stored parameters have changed.
#pragma once

#include <hidl/HidlSupport.h>

#include <cstdint>

namespace vendor::velmar::hardware::ksv::V2_0 {

struct IKsvCallbacks : virtual android::RefBase {
    virtual android::hardware::Return<void> onTavParamUpdate(const android::hardware::hidl_vec<uint8_t>& data) = 0;
};

}  // namespace vendor::velmar::hardware::ksv::V2_0
