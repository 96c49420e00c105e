// What a program hands the library, a line for each thing, written to the file that the variable TAV_FUZZ_NOTES
// names. A stored input is a list of choices and keeps its meaning only while it hands the library the same things, so
// the tests replay each one and compare its lines with those kept beside it. Without the variable nothing is written or
// summed, and the fuzzers keep their speed.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace tav::test {

// Null unless the notes are asked for. The file is written afresh by each run.
inline FILE* notes() {
    static FILE* const file = [] {
        const char* path = std::getenv("TAV_FUZZ_NOTES");
        return path ? std::fopen(path, "w") : nullptr;
    }();
    return file;
}

// A line is flushed at once, so that the notes of an input that ends the program are complete.
__attribute__((format(printf, 1, 2))) inline void note(const char* format, ...) {
    FILE* file = notes();
    if (!file) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    std::fflush(file);
}

// FNV-1a of the bytes, so that a change of one value shows, but 0 when no notes are written.
inline uint32_t checksum(std::span<const std::byte> bytes) {
    if (!notes()) return 0;
    uint32_t sum = 2166136261u;
    for (const std::byte byte : bytes) sum = (sum ^ static_cast<uint8_t>(byte)) * 16777619u;
    return sum;
}

template <typename Values>
uint32_t checksum(const Values& values) {
    return checksum(std::as_bytes(std::span(values)));
}

}  // namespace tav::test
