// The wrapper's log. Each line goes under the tag that logTag() gives where it is written: a function of the file, or
// a member of the class. The level is read afresh for every line, so a change of the property shows at once.
#pragma once

#include <android/log.h>
#include <cutils/properties.h>

namespace tav {

enum class LogLevel { kLifecycle = 1, kCommand = 2, kDetail = 3, kTrace = 4 };

inline bool isLogged(LogLevel level) {
    constexpr int kDefaultLevel = static_cast<int>(LogLevel::kCommand);
    return property_get_int32("persist.vendor.velmar.loglevel", kDefaultLevel) >= static_cast<int>(level);
}

constexpr int priorityOf(LogLevel level) {
    if (level == LogLevel::kLifecycle) return ANDROID_LOG_INFO;
    return level == LogLevel::kCommand ? ANDROID_LOG_DEBUG : ANDROID_LOG_VERBOSE;
}

}  // namespace tav

// The arguments are evaluated only for a line that is written.
#define TAV_LOG(level, ...)                                                                    \
    do {                                                                                       \
        if (tav::isLogged(tav::LogLevel::level)) {                                             \
            __android_log_print(tav::priorityOf(tav::LogLevel::level), logTag(), __VA_ARGS__); \
        }                                                                                      \
    } while (false)

#define TAV_LOG_CALL(level) TAV_LOG(level, "%s()", __func__)

// Written at every level.
#define TAV_WARNING(...) __android_log_print(ANDROID_LOG_WARN, logTag(), __VA_ARGS__)
#define TAV_ERROR(...) __android_log_print(ANDROID_LOG_ERROR, logTag(), __VA_ARGS__)
#define TAV_FATAL(...) __android_log_print(ANDROID_LOG_FATAL, logTag(), __VA_ARGS__)
