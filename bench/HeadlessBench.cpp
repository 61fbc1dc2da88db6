// The demo's road of play of the game, played the way `glimmerholt --headless` plays it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "DemoScript.h"
#include "HostOptions.h"
#include "HostRunner.h"
#include "Script.h"
#include "app/AppDelegate.h"
#include "base/Log.h"

namespace {

void headlessRoad(benchmark::State& state) {
    eng::setLogToStderr(false);
    host::HostOptions options;
    options.headless = true;
    options.assetsDir = GLIM_ASSET_DIR;
    options.tracePath = "/dev/null";  // the lines are still made and written
    options.audioBackend = "recording";
    // Screenshots are refused with a log line: the timing is the game's, not the picture files'.
    host::Script script = host::Script::parse(host::demoScript());
    uint64_t frames = 0;
    for (auto _ : state) {
        std::unique_ptr<AppDelegate> app(AppDelegate::startUp());
        host::HostRunner runner(options);
        if (runner.run(*app, script) != 0) {
            state.SkipWithError("the headless session did not start");
            break;
        }
        frames += runner.framesRun();
    }
    state.counters["virtual_s_per_wall_s"] = benchmark::Counter(
        static_cast<double>(frames) * host::HostRunner::kFrameSeconds, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(headlessRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
