// Reads and writes records in the framework's command and reply buffers, which promise no alignment.
#pragma once

#include <tavparamstorage/ParserBuffer.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace tav {

template <typename T>
T loadUnaligned(const void* place) {
    T value;
    std::memcpy(&value, place, sizeof value);
    return value;
}

template <typename T>
void storeUnaligned(void* place, const T& value) {
    std::memcpy(place, &value, sizeof value);
}

// Consumes the next bytes and says where they are; null when too few remain.
inline uint8_t* claim(ParserBuffer& buffer, size_t bytes) {
    const uint32_t position = buffer.position;
    return buffer.skip(bytes) ? buffer.data + position : nullptr;
}

template <typename T>
std::optional<T> readNext(ParserBuffer& buffer) {
    const uint8_t* place = claim(buffer, sizeof(T));
    return place ? std::optional(loadUnaligned<T>(place)) : std::nullopt;
}

// The first word of a parameter's value, if it has one.
template <typename T>
std::optional<T> readFirst(void* value, uint32_t size) {
    ParserBuffer buffer(value, size);
    return readNext<T>(buffer);
}

}  // namespace tav
