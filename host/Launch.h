#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "DataFolder.h"
#include "HostOptions.h"
#include "TraceFile.h"

struct SDL_Window;

namespace eng {
class Application;
class Renderer;
}  // namespace eng

namespace host {

// What a run does around the game, headless or in a window: the data folder and the trace, the
// process set back to its start, the wall clock and the seed, the services, the launch and
// registry lines, the view and renderer; `end` undoes it all, so one process may run several.
class Launch final {
public:
    explicit Launch(const HostOptions& options);
    ~Launch();
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    // The data folder and the trace; false, with the reason, when the run cannot start.
    bool open(std::string& error);
    // From a clean process: `wallClock` (micros since 1970; empty: the system clock) and `seed`
    // rule the run; the launch line says which, with `clockStartMillis`, the clock at launch.
    void begin(std::function<int64_t()> wallClock, int64_t clockStartMillis, long seed);
    // The game's view and a renderer into `window` (none: offscreen); null without GL.
    eng::Renderer* makeView(eng::Application& app, SDL_Window* window = nullptr);
    // False, with a log line, when the game did not finish launching.
    bool finishLaunching(eng::Application& app);
    // Scenes exit inside the trace, so what they do on the way out is seen; then the process is
    // set back to its start.
    void end();

    eng::Renderer* renderer() const { return _renderer.get(); }
    const DataFolder& data() const { return _data; }

    // The host's own trace lines: background, foreground, end, and the quit with its reason.
    static void event(const char* name);
    static void quit(const char* reason, const char* signal = nullptr);

private:
    const HostOptions& _options;
    DataFolder _data;
    TraceFile _trace;
    std::unique_ptr<eng::Renderer> _renderer;
    bool _begun = false;
};

}  // namespace host
