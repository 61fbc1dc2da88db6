// Frames of the road of play to the street map, played the way
// `glimmerholt --headless --script tests/e2e/map_road.script` plays it:
// - mapBuildingFrame: the frame that builds the map (its scene's init line);
// - firstMapScreenshot: the longest frame of the same road ending with a screenshot of the map,
//   which draws every picture the map shows for the first time.
// Its peak memory is road_memory.sh's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "HostOptions.h"
#include "HostRunner.h"
#include "Script.h"
#include "app/AppDelegate.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "base/Trace.h"
#include "director/Director.h"
#include "sched/Scheduler.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times every frame, from one frame's updates to the next's, and notes the frame whose trace
// says the map was built.
class TimedApp final : public AppDelegate {
public:
    bool launchFinished() override {
        const bool ok = AppDelegate::launchFinished();
        // The benchmark's lines go nowhere else.
        eng::Trace::setSink([this](const std::string& line) {
            if (line.find(R"("kind":"scene","event":"init","name":"StreetViewScene")") != std::string::npos)
                mapFrame = eng::Trace::frame();
        });
        eng::Director::getInstance()->getScheduler()->scheduleUpdate(&_ticker, 0, false, [this](float) {
            const Clock::time_point now = Clock::now();
            // Since the last update: the rest of the last frame (its timers, scene switch and
            // drawing, and what the script did after it) and this frame's input.
            if (_running)
                seconds[eng::Trace::frame() - 1] = std::chrono::duration<double>(now - _last).count();
            _running = true;
            _last = now;
        });
        return ok;
    }

    ~TimedApp() override { eng::Trace::setSink(nullptr); }

    std::map<int64_t, double> seconds;  // by frame
    int64_t mapFrame = -1;

private:
    struct Ticker : eng::Ref {};
    Ticker _ticker;
    Clock::time_point _last;
    bool _running = false;
};

std::string roadScript(bool drawn) {
    std::ifstream in(GLIM_ROAD_SCRIPT);
    std::stringstream text;
    text << in.rdbuf();
    // The frame after the screenshot takes its time in.
    if (drawn) text << "\nscreenshot map\nwait 0.1\n";
    return text.str();
}

// Plays the road once an iteration; `frameOf` picks the frame to time from the app.
template <class Pick>
void playRoad(benchmark::State& state, bool drawn, Pick frameOf) {
    eng::setLogToStderr(false);
    host::HostOptions options;
    options.headless = true;
    options.assetsDir = GLIM_ASSET_DIR;
    const std::filesystem::path shots = std::filesystem::temp_directory_path() / "road_bench_shots";
    if (drawn) options.screenshotsDir = shots.string();
    const host::Script script = host::Script::parse(roadScript(drawn));
    if (script.commands().empty()) {
        state.SkipWithError("cannot read the road's script");
        return;
    }
    int64_t frame = -1;
    for (auto _ : state) {
        TimedApp app;
        host::HostRunner runner(options);
        if (runner.run(app, script) != 0) {
            state.SkipWithError("the headless session did not start");
            break;
        }
        frame = frameOf(app);
        auto it = app.seconds.find(frame);
        if (it == app.seconds.end()) {
            state.SkipWithError("the frame was not timed");
            break;
        }
        state.SetIterationTime(it->second);
    }
    state.counters["frame"] = static_cast<double>(frame);
    if (drawn) std::filesystem::remove_all(shots);
}

void mapBuildingFrame(benchmark::State& state) {
    playRoad(state, false, [](const TimedApp& app) { return app.mapFrame; });
}

void firstMapScreenshot(benchmark::State& state) {
    playRoad(state, true, [](const TimedApp& app) {
        int64_t longest = -1;
        for (const auto& [frame, s] : app.seconds)
            if (longest < 0 || s > app.seconds.at(longest)) longest = frame;
        return longest;
    });
}

}  // namespace

BENCHMARK(mapBuildingFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(firstMapScreenshot)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
