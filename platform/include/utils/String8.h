// Stand-in: a byte string that can be built with printf formats.
#pragma once

#include <cstddef>
#include <string>

namespace android {

class String8 {
public:
    String8() = default;
    explicit String8(const char* text) : mText(text) {}
    String8(const char* text, size_t length) : mText(text, length) {}

    const char* c_str() const { return mText.c_str(); }
    size_t size() const { return mText.size(); }

    void append(const char* text) { mText += text; }
    void append(const String8& other) { mText += other.mText; }
    [[gnu::format(printf, 2, 3)]] void appendFormat(const char* format, ...);

private:
    std::string mText;
};

}  // namespace android
