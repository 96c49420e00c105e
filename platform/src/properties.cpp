#include <cutils/properties.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// A list that only grows at its head, so that readers need no lock: the first entry of a key is its value.
struct Property {
    std::string key;
    std::string value;
    const Property* older;
};

std::atomic<const Property*> gNewest = nullptr;

const char* valueOf(const char* key) {
    for (const Property* property = gNewest; property; property = property->older) {
        if (std::strcmp(property->key.c_str(), key) == 0) return property->value.c_str();
    }
    return "";
}

}  // namespace

int property_get(const char* key, char* value, const char* fallback) {
    const char* text = valueOf(key);
    if (*text == '\0' && fallback) text = fallback;
    const size_t length = strnlen(text, PROPERTY_VALUE_MAX - 1);
    std::memcpy(value, text, length);
    value[length] = '\0';
    return static_cast<int>(length);
}

int32_t property_get_int32(const char* key, int32_t fallback) {
    const char* text = valueOf(key);
    char* end = nullptr;
    const long long number = std::strtoll(text, &end, 0);
    return end != text && *end == '\0' && std::in_range<int32_t>(number) ? static_cast<int32_t>(number) : fallback;
}

int property_set(const char* key, const char* value) {
    if (std::strlen(value) >= PROPERTY_VALUE_MAX) return -1;
    if (std::strcmp(valueOf(key), value) == 0) return 0;
    auto* property = new Property{key, value, gNewest};
    while (!gNewest.compare_exchange_weak(property->older, property)) {
    }
    return 0;
}
