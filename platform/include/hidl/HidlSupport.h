// Stand-in: the arrays and strings that travel to and from a service, and the notice of a service's death.
#pragma once

#include <hidl/Status.h>
#include <utils/RefBase.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace android::hidl::base::V1_0 {
struct IBase;
}

namespace android::hardware {

// Owns its elements, or after setToExternal() views the caller's without allocating. A copy always owns.
template <typename T>
class hidl_vec {
public:
    hidl_vec() = default;
    hidl_vec(std::initializer_list<T> items) : mOwned(items) {}
    hidl_vec(const std::vector<T>& items) : mOwned(items) {}
    hidl_vec(const hidl_vec& other) : mOwned(other.begin(), other.end()) {}

    hidl_vec& operator=(hidl_vec other) {
        mOwned = std::move(other.mOwned);
        mExternal = nullptr;
        return *this;
    }

    void setToExternal(T* items, size_t count) {
        mOwned.clear();
        mExternal = items;
        mExternalCount = count;
    }

    const T* data() const { return mExternal ? mExternal : mOwned.data(); }
    size_t size() const { return mExternal ? mExternalCount : mOwned.size(); }
    const T& operator[](size_t index) const { return data()[index]; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }

private:
    std::vector<T> mOwned;
    T* mExternal = nullptr;
    size_t mExternalCount = 0;
};

class hidl_string {
public:
    hidl_string() = default;
    hidl_string(std::string text) : mText(std::move(text)) {}

    const char* c_str() const { return mText.c_str(); }
    size_t size() const { return mText.size(); }

private:
    std::string mText;
};

struct hidl_death_recipient : virtual RefBase {
    virtual void serviceDied(uint64_t cookie, const wp<hidl::base::V1_0::IBase>& who) = 0;
};

}  // namespace android::hardware

namespace android::hidl::base::V1_0 {

// What every service offers.
struct IBase : virtual RefBase {
    virtual hardware::Return<bool> linkToDeath(const sp<hardware::hidl_death_recipient>& recipient,
                                               uint64_t cookie) = 0;
    virtual hardware::Return<bool> unlinkToDeath(const sp<hardware::hidl_death_recipient>& recipient) = 0;
};

}  // namespace android::hidl::base::V1_0
