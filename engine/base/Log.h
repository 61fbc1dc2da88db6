#pragma once

#include <functional>
#include <string>

namespace eng {

// The engine log: printf style, one line a call, to standard error and to the trace.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& text);

// Platform log with a tag and a priority, as the host's logcat-like facility.
enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };
void platformLog(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Assertion that logs and goes on: nothing in this system is fatal.
void assertFailed(const char* message, const char* file, const char* function, int line);

// Tests capture log lines through this; an empty function restores the default (stderr).
void setLogSink(std::function<void(const std::string&)> sink);
// Whether lines also go to standard error (the headless host may silence them).
void setLogToStderr(bool on);

}  // namespace eng

#define ENG_ASSERT(cond, msg)                                                  \
    do {                                                                       \
        if (!(cond)) ::eng::assertFailed((msg), __FILE__, __func__, __LINE__); \
    } while (0)
