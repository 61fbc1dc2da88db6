#include "base/Trace.h"

#include <cmath>

namespace eng {

namespace {
Trace::Sink& sinkRef() {
    static Trace::Sink s;
    return s;
}
double g_time = 0;
int64_t g_frame = 0;
bool g_inWrite = false;
}  // namespace

void Trace::setSink(Sink sink) {
    sinkRef() = std::move(sink);
}
bool Trace::enabled() {
    return static_cast<bool>(sinkRef());
}

void Trace::setTime(double seconds, int64_t frame) {
    g_time = seconds;
    g_frame = frame;
}
double Trace::time() {
    return g_time;
}
int64_t Trace::frame() {
    return g_frame;
}

void Trace::write(const std::string& kind, const Fields& fields) {
    // The flag drops events that the sink itself causes, so a sink that writes to the trace cannot
    // recurse without end.
    if (!sinkRef() || g_inWrite) return;
    g_inWrite = true;
    Fields line = Fields::object();
    // Milliseconds are enough to read timings, and keep the lines short and stable.
    line["t"] = std::round(g_time * 1000.0) / 1000.0;
    line["frame"] = g_frame;
    line["kind"] = kind;
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    }
    // The replace handler swaps invalid UTF-8 for a replacement character, where the strict
    // default would throw.
    sinkRef()(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    g_inWrite = false;
}

}  // namespace eng
