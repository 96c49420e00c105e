#include <android/log.h>
#include <hidl/Status.h>
#include <utils/RefBase.h>
#include <utils/String8.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace android {

void RefBase::incStrong() const { mStrongCount->fetch_add(1); }

void RefBase::decStrong() const {
    if (mStrongCount->fetch_sub(1) == 1) delete this;
}

void String8::appendFormat(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char* text = nullptr;
    if (vasprintf(&text, format, arguments) >= 0) {
        mText += text;
        std::free(text);
    }
    va_end(arguments);
}

hardware::ReturnStatus::~ReturnStatus() {
    if (mStatus.isOk() || mChecked) return;
    __android_log_print(ANDROID_LOG_FATAL, "hidl", "A call on a service failed and nobody checked.");
    std::abort();
}

}  // namespace android
