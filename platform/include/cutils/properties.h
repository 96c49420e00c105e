// Stand-in: system properties, kept in the process. Reading neither waits nor allocates, as on the platform.
#pragma once

#include <cstdint>

// With the terminating zero.
inline constexpr int PROPERTY_VALUE_MAX = 92;

extern "C" {

// Returns the length of the value. An empty property counts as not set.
int property_get(const char* key, char* value, const char* fallback);
// The fallback also replaces a value that is no 32-bit number.
int32_t property_get_int32(const char* key, int32_t fallback);
// 0, or -1 when the value is too long.
int property_set(const char* key, const char* value);
}
