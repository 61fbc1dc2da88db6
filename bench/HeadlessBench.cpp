// A scripted minute of the stand-in scene, played the way `glimmerholt --headless` plays it.
#include <benchmark/benchmark.h>

#include <string>

#include "HostOptions.h"
#include "HostRunner.h"
#include "Script.h"
#include "StandInApplication.h"
#include "base/Log.h"

namespace {

constexpr double kVirtualSeconds = 60;

// Longer than a minute; --seconds ends it at exactly one.
std::string minuteOfPlay() {
    std::string block =
        "tap 100 700\n"
        "tap-node button\n"
        "drag 100 200 500 300 1\n"
        "back\n"
        "wait 2\n"
        "background\n"
        "wait 0.5\n"
        "foreground\n"
        "dump\n";
    std::string script;
    for (int i = 0; i < 30; ++i) script += block;
    return script;
}

void headlessMinute(benchmark::State& state) {
    eng::setLogToStderr(false);
    host::HostOptions options;
    options.headless = true;
    options.seconds = kVirtualSeconds;
    options.tracePath = "/dev/null";  // the lines are still made and written
    host::Script script = host::Script::parse(minuteOfPlay());
    uint64_t frames = 0;
    for (auto _ : state) {
        host::StandInApplication app;
        host::HostRunner runner(options);
        if (runner.run(app, script) != 0) {
            state.SkipWithError("the headless session did not start");
            break;
        }
        frames += runner.framesRun();
    }
    state.counters["virtual_s_per_wall_s"] = benchmark::Counter(
        static_cast<double>(frames) * host::HostRunner::kFrameSeconds, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(headlessMinute)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
