#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DemoScript.h"
#include "DesktopRunner.h"
#include "HostOptions.h"
#include "HostRunner.h"
#include "Script.h"
#include "StandInApplication.h"
#include "app/AppDelegate.h"

namespace {

// SDL's buffer has to go back through SDL_free, hence the copy first. A null result becomes the
// current directory. Both forms end in a separator, so names are appended directly.
std::string programDir() {
    char* base = SDL_GetBasePath();
    std::string dir = base ? base : "./";
    SDL_free(base);
    return dir;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    // An empty file counts as read: copying nothing sets the fail bit on the string stream, not on
    // the input.
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    host::HostOptions options;
    std::string error;
    if (host::HostOptions::parse(std::vector<std::string>(argv + 1, argv + argc), options, error) ==
        host::HostOptions::Parse::Error) {
        std::fprintf(stderr, "glimmerholt: %s\n%s", error.c_str(), host::HostOptions::usage());
        return 2;
    }
    if (options.help) {
        std::fputs(host::HostOptions::usage(), stdout);
        return 0;
    }
    options.programDir = programDir();

    // Without a display, the desktop program plays the demo headless and says where it went.
    const bool window = !options.headless && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"));
    // With no headless option and neither variable set, window is false and demo is true; with the
    // headless option both are false.
    const bool demo = !options.headless && !window;
    if (window) {
        host::DesktopRunner runner(options);
        int status = 0;
        if (options.standIn) {
            host::StandInApplication app;
            status = runner.run(app);
        } else {
            std::unique_ptr<AppDelegate> app(AppDelegate::startUp());
            status = runner.run(*app);
        }
        SDL_Quit();
        return status;
    }
    if (demo) {
        std::string out = options.programDir + "demo-run";
        if (options.tracePath.empty()) options.tracePath = out + "/trace.jsonl";
        if (options.screenshotsDir.empty()) options.screenshotsDir = out + "/screenshots";
        std::error_code ec;
        // The error code form does not throw, so a folder that cannot be made does not end the run
        // here.
        std::filesystem::create_directories(std::filesystem::path(options.tracePath).parent_path(), ec);
        std::printf("glimmerholt: no display; playing the %s headless\n",
                    options.scriptPath.empty() ? "demo script" : options.scriptPath.c_str());
        std::fflush(stdout);  // before the run's log lines on stderr
    }

    std::string source;
    if (!options.scriptPath.empty()) {
        if (!readFile(options.scriptPath, source)) {
            std::fprintf(stderr, "glimmerholt: cannot read the script \"%s\"\n", options.scriptPath.c_str());
            return 2;
        }
    } else if (demo) {
        source = host::demoScript();
    }

    int status = 0;
    {
        // The inner scope destroys the application first and then the runner, both before
        // SDL_Quit.
        host::HostRunner runner(options);
        if (options.standIn) {
            host::StandInApplication app;
            status = runner.run(app, host::Script::parse(source));
        } else {
            std::unique_ptr<AppDelegate> app(AppDelegate::startUp());
            status = runner.run(*app, host::Script::parse(source));
        }
    }
    SDL_Quit();

    if (demo && status == 0) {
        std::printf("glimmerholt: trace written to %s\nglimmerholt: screenshots go to %s\n",
                    options.tracePath.c_str(), options.screenshotsDir.c_str());
    }
    return status;
}
