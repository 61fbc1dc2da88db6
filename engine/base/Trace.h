#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

// The trace: one JSON line per observable event, with the virtual time and frame.
// Every layer writes here; the host decides where the lines go.
class Trace {
public:
    using Fields = nlohmann::ordered_json;
    using Sink = std::function<void(const std::string& line)>;

    static void setSink(Sink sink);
    static bool enabled();
    // Writes {"t":…, "frame":…, "kind":kind, …fields}.
    static void write(const std::string& kind, const Fields& fields);
    // The clock of the trace lines; the director advances it every frame.
    static void setTime(double seconds, int64_t frame);
    static double time();
    static int64_t frame();
};

}  // namespace eng
