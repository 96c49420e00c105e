// Lets a host or a test take the log lines that would go to stderr.
#pragma once

namespace tav::standin {

// Called on the thread that logs.
using LogSink = void (*)(int priority, const char* tag, const char* text);

// Null restores stderr.
void setLogSink(LogSink sink);

// V, D, I, W, E or F.
char priorityLetter(int priority);

}  // namespace tav::standin
