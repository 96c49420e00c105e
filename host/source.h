// Where the audio comes from: interleaved floats in the effect's order of channels, full scale at 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/layouts.h"

namespace tav::host {

class Source {
public:
    virtual ~Source() = default;

    virtual uint32_t rate() const = 0;
    virtual Layout layout() const = 0;
    // Fills `samples` with whole frames and returns their number, which falls short only at the end.
    virtual size_t read(std::span<float> samples) = 0;
};

}  // namespace tav::host
