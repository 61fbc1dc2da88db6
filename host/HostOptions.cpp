#include "HostOptions.h"

#include <charconv>
#include <cmath>
#include <string>

namespace host {

namespace {

template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool parseFrame(const std::string& text, eng::Size& out) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!parseNumber(text.substr(0, x), w) || !parseNumber(text.substr(x + 1), h)) return false;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    out = eng::Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

}  // namespace

const char* HostOptions::usage() {
    return "usage: glimmerholt [--headless] [--stand-in] [--script FILE] [--trace FILE] [--screenshots DIR]\n"
           "                   [--frame WxH] [--seed N] [--clock-start MS] [--seconds N]\n"
           "                   [--data-dir DIR] [--assets DIR] [--deny-permissions] [--album-fail]\n";
}

HostOptions::Parse HostOptions::parse(const std::vector<std::string>& args, HostOptions& out,
                                      std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = flag + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (flag == "--headless") {
            out.headless = true;
        } else if (flag == "--stand-in") {
            out.standIn = true;
        } else if (flag == "--deny-permissions") {
            out.denyPermissions = true;
        } else if (flag == "--album-fail") {
            out.albumFail = true;
        } else if (flag == "--help" || flag == "-h") {
            out.help = true;
        } else if (flag == "--script") {
            if (!value(out.scriptPath)) return Parse::Error;
        } else if (flag == "--trace") {
            if (!value(out.tracePath)) return Parse::Error;
        } else if (flag == "--screenshots") {
            if (!value(out.screenshotsDir)) return Parse::Error;
        } else if (flag == "--data-dir") {
            if (!value(out.dataDir)) return Parse::Error;
        } else if (flag == "--assets") {
            if (!value(out.assetsDir)) return Parse::Error;
        } else if (flag == "--frame") {
            if (!value(v)) return Parse::Error;
            if (!parseFrame(v, out.frameSize)) {
                error = "--frame wants WIDTHxHEIGHT in pixels, like 640x1136, not \"" + v + "\"";
                return Parse::Error;
            }
        } else if (flag == "--seed") {
            if (!value(v)) return Parse::Error;
            if (!parseNumber(v, out.seed)) {
                error = "--seed wants an integer, not \"" + v + "\"";
                return Parse::Error;
            }
        } else if (flag == "--clock-start") {
            if (!value(v)) return Parse::Error;
            if (!parseNumber(v, out.clockStartMillis) || out.clockStartMillis < 0 ||
                out.clockStartMillis > kLatestClockMillis) {
                error = "--clock-start wants milliseconds since 1970, an integer from 0 to " +
                        std::to_string(kLatestClockMillis) + " (the end of 9999), not \"" + v + "\"";
                return Parse::Error;
            }
        } else if (flag == "--seconds") {
            if (!value(v)) return Parse::Error;
            if (!parseNumber(v, out.seconds) || !std::isfinite(out.seconds) || out.seconds <= 0) {
                error = "--seconds wants a positive number, not \"" + v + "\"";
                return Parse::Error;
            }
        } else {
            error = "unknown flag \"" + flag + "\"";
            return Parse::Error;
        }
    }
    return Parse::Ok;
}

}  // namespace host
