#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "DemoScript.h"
#include "DesktopRunner.h"
#include "HostOptions.h"
#include "HostRunner.h"
#include "Script.h"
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

// A folder without a single file would start the game on a black screen: refuse it up front.
bool checkAssets(const std::string& dir, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        error = "the asset folder \"" + dir +
                "\" does not exist (build the \"assets\" target, or give --assets DIR)";
        return false;
    }
    if (std::filesystem::directory_iterator(dir, ec) == std::filesystem::directory_iterator()) {
        error =
            "the asset folder \"" + dir + "\" is empty (build the \"assets\" target, or give --assets DIR)";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    host::HostOptions options;
    std::string error;
    if (host::HostOptions::parse(std::vector<std::string>(argv + 1, argv + argc), options, error) ==
        host::HostOptions::Parse::Error) {
        std::fprintf(stderr, "glimmerholt: %s\n(glimmerholt --help lists the flags)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(host::HostOptions::usage(), stdout);
        return 0;
    }
    options.programDir = programDir();
    if (options.assetsDir.empty()) options.assetsDir = options.programDir + "assets";
    if (!checkAssets(options.assetsDir, error)) {
        std::fprintf(stderr, "glimmerholt: %s\n", error.c_str());
        return 2;
    }

    std::string source;
    if (!options.scriptPath.empty() && !readFile(options.scriptPath, source)) {
        std::fprintf(stderr, "glimmerholt: cannot read the script \"%s\"\n", options.scriptPath.c_str());
        return 2;
    }

    // Without a display, the desktop program plays the demo headless and says where it went.
    const bool window = !options.headless && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"));
    if (window) {
        host::DesktopRunner runner(options);
        return runner.run([] { return std::unique_ptr<eng::Application>(AppDelegate::startUp()); });
    }
    // From here on a signal ends the run cleanly, even one that comes while the game loads.
    host::StopSignals signals;
    const bool demo = !options.headless;
    std::string demoDir;
    if (demo) {
        options.headless = true;
        // Its own folder, kept after the run: the player's data folder is never touched by it.
        demoDir = host::DataFolder::makeTemporary("glimmerholt-demo");
        if (demoDir.empty()) {
            std::fprintf(stderr, "glimmerholt: cannot make a folder for the demo\n");
            return 1;
        }
        if (options.dataDir.empty()) options.dataDir = demoDir + "/data";
        if (options.tracePath.empty()) options.tracePath = demoDir + "/trace.jsonl";
        if (options.screenshotsDir.empty()) options.screenshotsDir = demoDir + "/screenshots";
        if (options.scriptPath.empty()) source = host::demoScript();
        std::printf("glimmerholt: no display; playing the %s headless in %s\n",
                    options.scriptPath.empty() ? "demo" : options.scriptPath.c_str(), demoDir.c_str());
        std::fflush(stdout);  // before the run's log lines on stderr
    }

    int status = 0;
    int signal = 0;
    {
        host::HostRunner runner(options);
        if (!runner.start(error)) {
            std::fprintf(stderr, "glimmerholt: %s\n", error.c_str());
            return 1;
        }
        std::unique_ptr<AppDelegate> app(AppDelegate::startUp());
        status = runner.run(*app, host::Script::parse(source));
        signal = runner.stopSignal();
    }
    SDL_Quit();

    if (demo && status == 0) {
        std::printf("glimmerholt: the trace is %s\nglimmerholt: the screenshots are in %s\n",
                    options.tracePath.c_str(), options.screenshotsDir.c_str());
    }
    return signal ? 128 + signal : status;
}
