// A reading that the audio thread writes without a lock while a getter on another thread reads it. Each value is
// whole, but a row of them may mix two blocks.
#pragma once

#include <atomic>
#include <cstdint>

namespace tav {

template <typename T>
class MeterOf {
public:
    MeterOf() = default;
    explicit MeterOf(T value) : value_(value) {}

    T read() const { return value_.load(std::memory_order_relaxed); }
    void write(T value) { value_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> value_{};
};

using Meter = MeterOf<int32_t>;

}  // namespace tav
