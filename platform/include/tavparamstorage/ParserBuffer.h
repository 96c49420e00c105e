// Stand-in: a cursor that keeps a reader or a writer inside a buffer.
#pragma once

#include <cstddef>
#include <cstdint>

struct ParserBuffer {
    // A null buffer is empty, whatever size is claimed for it.
    ParserBuffer(void* buffer, uint32_t bytes) : data(static_cast<uint8_t*>(buffer)), size(buffer ? bytes : 0) {}

    // Consumes `bytes` if that many remain, and otherwise nothing.
    bool skip(size_t bytes) {
        if (bytes > size - position) return false;
        position += static_cast<uint32_t>(bytes);
        return true;
    }

    uint8_t* data;
    uint32_t size;
    uint32_t position = 0;
};
