#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Geometry.h"

namespace host {

// What the command line asks of one run. The defaults make headless runs repeatable.
struct HostOptions {
    bool headless = false;
    std::string scriptPath;      // empty: no script
    std::string tracePath;       // empty: no trace
    std::string screenshotsDir;  // empty: screenshots are refused with a log line
    std::string dataDir;         // empty: a fresh temp folder headless, the XDG data folder on the desktop
    std::string assetsDir;       // empty: "assets" beside the program
    eng::Size frameSize{640, 960};
    // The wall clock stays from 1970 to the last millisecond of 9999: later dates have no
    // four-digit year, and in microseconds the range stays far from overflowing.
    static constexpr int64_t kLatestClockMillis = 253402300799999LL;
    long seed = 1;
    int64_t clockStartMillis = 1767225600000LL;
    // Headless runs take the defaults above; a window takes the time of day unless these are set.
    bool seedGiven = false;
    bool clockStartGiven = false;
    double seconds = -1;  // < 0: no limit
    bool denyPermissions = false;
    bool albumFail = false;
    bool help = false;
    // Not a flag: the benchmarks pick the recording backend to keep sound devices out of timings.
    std::string audioBackend = "sdl";
    // Not a flag: the folder of the program (ends with "/"), where the built assets live.
    std::string programDir;

    enum class Parse { Ok, Error };
    // Fills `out` from argv; on a bad or unknown flag, `error` says which and why.
    static Parse parse(const std::vector<std::string>& args, HostOptions& out, std::string& error);
    static const char* usage();
};

}  // namespace host
