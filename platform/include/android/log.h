// Stand-in: the platform log. Lines go to stderr; see standin/log_sink.h. No priority ends the process.
#pragma once

enum android_LogPriority {
    ANDROID_LOG_VERBOSE = 2,
    ANDROID_LOG_DEBUG,
    ANDROID_LOG_INFO,
    ANDROID_LOG_WARN,
    ANDROID_LOG_ERROR,
    ANDROID_LOG_FATAL,
};

// NOLINTNEXTLINE(bugprone-reserved-identifier): the platform's name
extern "C" [[gnu::format(printf, 3, 4)]] int __android_log_print(int priority, const char* tag, const char* format,
                                                                 ...);
