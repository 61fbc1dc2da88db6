#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/Trace.h"

namespace eng {

namespace {
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
bool g_toStderr = true;

std::string vformat(const char* format, va_list ap) {
    va_list copy;
    // Measuring consumes an argument list, so the first pass runs on a copy and leaves ap for the
    // second.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A formatting error falls back to the raw format text.
    if (n < 0) return format;
    // The extra byte holds the terminator, which the returned string leaves out.
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, ap);
    return std::string(buf.data(), static_cast<size_t>(n));
}
}  // namespace

void setLogSink(std::function<void(const std::string&)> s) {
    sink() = std::move(s);
}
void setLogToStderr(bool on) {
    g_toStderr = on;
}

void logLine(const std::string& text) {
    if (g_toStderr) std::fprintf(stderr, "%s\n", text.c_str());
    if (sink()) sink()(text);
    Trace::write("log", {{"text", text}});
}

void log(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string s = vformat(format, ap);
    va_end(ap);
    logLine(s);
}

void platformLog(LogPriority priority, const char* tag, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string s = vformat(format, ap);
    va_end(ap);
    static const char* letters = "??VDIWE";
    int p = static_cast<int>(priority);
    // Priorities index the letters directly, so 5 gives 'W'; values outside 2 to 6 give '?'.
    char letter = (p >= 2 && p <= 6) ? letters[p] : '?';
    logLine(std::string(1, letter) + "/" + tag + ": " + s);
}

void assertFailed(const char* message, const char* file, const char* function, int line) {
    log("Assert failed: %s", message ? message : "");
    log("%s function:%s line:%d", file, function, line);
}

}  // namespace eng
