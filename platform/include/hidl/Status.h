// Stand-in: the result of a call on a service. As on the platform, a failed call ends the process unless the caller
// has asked whether it failed.
#pragma once

#include <cerrno>
#include <cstdint>

namespace android {

inline constexpr int32_t DEAD_OBJECT = -EPIPE;

namespace hardware {

class Status {
public:
    static Status fromStatusT(int32_t error) { return Status(error); }

    Status() = default;
    bool isOk() const { return mError == 0; }

private:
    explicit Status(int32_t error) : mError(error) {}

    int32_t mError = 0;
};

class ReturnStatus {
public:
    ReturnStatus() = default;
    ReturnStatus(Status status) : mStatus(status) {}
    ReturnStatus(const ReturnStatus&) = delete;
    ReturnStatus& operator=(const ReturnStatus&) = delete;
    ~ReturnStatus();

    bool isOk() const {
        mChecked = true;
        return mStatus.isOk();
    }

private:
    Status mStatus;
    mutable bool mChecked = false;
};

template <typename T>
class Return : public ReturnStatus {
public:
    using ReturnStatus::ReturnStatus;
    Return(T value) : mValue(value) {}

    T withDefault(T fallback) const { return isOk() ? mValue : fallback; }

private:
    T mValue{};
};

template <>
class Return<void> : public ReturnStatus {
public:
    using ReturnStatus::ReturnStatus;
};

inline Return<void> Void() { return {}; }

}  // namespace hardware
}  // namespace android
