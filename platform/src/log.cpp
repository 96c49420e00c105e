#include <android/log.h>
#include <standin/log_sink.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace tav::standin {
namespace {

// Longer lines are cut.
constexpr size_t kMaxLineBytes = 4096;

void writeToStderr(int priority, const char* tag, const char* text) {
    std::fprintf(stderr, "%c %s: %s\n", priorityLetter(priority), tag, text);
}

std::atomic<LogSink> gSink = writeToStderr;

}  // namespace

void setLogSink(LogSink sink) { gSink = sink ? sink : writeToStderr; }

char priorityLetter(int priority) {
    return "VDIWEF"[std::clamp<int>(priority, ANDROID_LOG_VERBOSE, ANDROID_LOG_FATAL) - ANDROID_LOG_VERBOSE];
}

}  // namespace tav::standin

// NOLINTNEXTLINE(bugprone-reserved-identifier): the platform's name
int __android_log_print(int priority, const char* tag, const char* format, ...) {
    std::array<char, tav::standin::kMaxLineBytes> text;
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    if (length >= 0) tav::standin::gSink.load()(priority, tag, text.data());
    return length;
}
