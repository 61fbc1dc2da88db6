#include "HostOptions.h"

#include <charconv>
#include <cmath>
#include <string>

namespace host {

namespace {

// The whole text must be a number: "12x" fails because parsing stops before the end, and " 12" or
// "+12" because from_chars takes neither a leading space nor a plus. A value too large for T fails
// too. After a failure such as "12x", out may already hold 12.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Splits at the first lowercase x, so "640x960" gives 640 and 960, while "640x960x2" fails on its
// second half, "960x2". The output is written only after both numbers pass the range check.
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
    return "usage: glimmerholt [FLAG...]\n"
           "\n"
           "Plays Glimmerholt in a window; without a display (and with --headless) it plays a script\n"
           "on a virtual clock, as fast as it can, and writes what happens to a trace.\n"
           "\n"
           "  --headless            open nothing a person would see or hear (default: a window when\n"
           "                        there is a display, else the built-in demo, headless)\n"
           "  --script FILE         the commands to play, see docs/SCRIPTING.md (default: none; the\n"
           "                        demo without a display)\n"
           "  --trace FILE          write the trace there, one JSON line per event (default: none)\n"
           "  --screenshots DIR     where `screenshot NAME` writes NAME.png (default: none)\n"
           "  --frame WxH           the frame in pixels (default: 640x960; e.g. 640x1136)\n"
           "  --seed N              the random generator's seed (default: 1 headless, the time of\n"
           "                        day in a window)\n"
           "  --clock-start MS      the wall clock at the first frame, ms since 1970 (default:\n"
           "                        1767225600000 headless, the real time in a window)\n"
           "  --seconds N           stop after N seconds of virtual time (default: no limit)\n"
           "  --data-dir DIR        the root of everything the game writes (default: a fresh\n"
           "                        temporary folder headless, removed at exit;\n"
           "                        $XDG_DATA_HOME/glimmerholt, else ~/.local/share/glimmerholt, in a "
           "window)\n"
           "  --assets DIR          the built asset folder (default: assets/ beside the program)\n"
           "  --deny-permissions    every runtime permission is refused (default: all granted)\n"
           "  --album-fail          every photo-album save reports failure (default: saves work)\n"
           "  --help, -h            print this and exit\n"
           "\n"
           "Controls in the window: the mouse is the finger (press, drag, release); Escape is the\n"
           "back key; minimising the window sends the game to the background. Closing the window\n"
           "ends the game; so do Ctrl+C and SIGTERM, headless too.\n"
           "\n"
           "Where things go, under the data folder:\n"
           "  saves      UserDefault.json (the key-value store) and storage/\n"
           "  photos     in a window without --data-dir: Glimmerholt/Glimmerholt_0001.png, ... in the\n"
           "             pictures folder (xdg-user-dir PICTURES, else ~/Pictures); otherwise\n"
           "             album/Glimmerholt/Glimmerholt_0001.png, ...\n"
           "  mails      outbox/message_0001.eml, ...\n"
           "  analytics  analytics.jsonl\n"
           "\n"
           "Exit status: 0 after a run; 1 when it could not start; 2 for a bad flag, an unreadable\n"
           "script or a missing or empty asset folder; 130 after SIGINT, 143 after SIGTERM.\n";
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
            out.seedGiven = true;
        } else if (flag == "--clock-start") {
            if (!value(v)) return Parse::Error;
            if (!parseNumber(v, out.clockStartMillis) || out.clockStartMillis < 0 ||
                out.clockStartMillis > kLatestClockMillis) {
                error = "--clock-start wants milliseconds since 1970, an integer from 0 to " +
                        std::to_string(kLatestClockMillis) + " (the end of 9999), not \"" + v + "\"";
                return Parse::Error;
            }
            out.clockStartGiven = true;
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
