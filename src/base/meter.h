// A reading that the audio thread writes without a lock while a getter on another thread reads it. Each value is
// whole, but a row of them may mix two blocks.
#pragma once

#include <atomic>
#include <cstdint>

namespace tav {

class Meter {
public:
    Meter() = default;
    explicit Meter(int32_t value) : value_(value) {}

    int32_t read() const { return value_.load(std::memory_order_relaxed); }
    void write(int32_t value) { value_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<int32_t> value_{0};
};

}  // namespace tav
