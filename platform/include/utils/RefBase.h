// Stand-in: objects that count their own references, with strong (sp) and weak (wp) pointers to them.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

namespace android {

class RefBase {
public:
    RefBase(const RefBase&) = delete;
    RefBase& operator=(const RefBase&) = delete;

    void incStrong() const;
    // Deletes the object with its last reference.
    void decStrong() const;

protected:
    RefBase() = default;
    virtual ~RefBase() = default;

private:
    template <typename T>
    friend class wp;

    // Weak pointers share the count, which so outlives the object.
    const std::shared_ptr<std::atomic<int>> mStrongCount = std::make_shared<std::atomic<int>>(0);
};

template <typename T>
class sp {
public:
    sp() = default;
    sp(T* object) : mObject(object) {
        if (mObject) mObject->incStrong();
    }
    sp(const sp& other) : sp(other.mObject) {}
    sp(sp&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    template <typename U>
    sp(const sp<U>& other) : sp(other.get()) {}
    ~sp() {
        if (mObject) mObject->decStrong();
    }

    sp& operator=(sp other) noexcept {
        std::swap(mObject, other.mObject);
        return *this;
    }

    void clear() { *this = sp(); }

    T* get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    bool operator==(const sp&) const = default;
    bool operator==(std::nullptr_t) const { return mObject == nullptr; }

private:
    T* mObject = nullptr;
};

template <typename T>
class wp {
public:
    wp() = default;
    wp(T* object) : mObject(object), mStrongCount(object ? object->mStrongCount : nullptr) {}

    // Null once the last strong pointer has gone.
    sp<T> promote() const {
        int count = mStrongCount ? mStrongCount->load() : 0;
        while (count > 0 && !mStrongCount->compare_exchange_weak(count, count + 1)) {
        }
        if (count == 0) return nullptr;
        sp<T> strong(mObject);
        mStrongCount->fetch_sub(1);
        return strong;
    }

private:
    T* mObject = nullptr;
    std::shared_ptr<std::atomic<int>> mStrongCount;
};

}  // namespace android
