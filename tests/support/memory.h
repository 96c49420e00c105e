// Caller memory as a careless caller would give it: exactly the queried size, misaligned and dirty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tav::test {

class Memory {
public:
    // Bytes of 0xFF read as NaN, so a value that was never written shows in the output.
    explicit Memory(size_t bytes, uint8_t fill = 0xFF, size_t misalignment = 1)
        : bytes_(bytes + misalignment, fill), misalignment_(misalignment) {}

    void* get() { return bytes_.data() + misalignment_; }

private:
    std::vector<uint8_t> bytes_;
    size_t misalignment_;
};

}  // namespace tav::test
