#pragma once

#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "HostOptions.h"
#include "Launch.h"
#include "Script.h"
#include "base/Clock.h"
#include "base/Geometry.h"
#include "director/Director.h"

namespace eng {
class Application;
}  // namespace eng

namespace host {

// While one lives, SIGINT and SIGTERM stop the headless session at its next frame (or at its first,
// when they come before it starts) instead of killing the process; the previous handlers come
// back after it.
class StopSignals final {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction _int {
    }, _term{};
};

// One headless session: sets the engine up from the options, drives the application's hooks,
// plays the script frame by frame on the virtual clocks, and tears everything down again, so
// one process may run several sessions (the benchmarks do).
class HostRunner final {
public:
    explicit HostRunner(HostOptions options);
    ~HostRunner();
    HostRunner(const HostRunner&) = delete;
    HostRunner& operator=(const HostRunner&) = delete;

    // Opens the data folder and the trace and sets the engine up; false, with the reason, when the
    // session cannot start. The program calls it before it makes the game, so that an error is
    // the first thing said; `run` calls it when nobody has.
    bool start(std::string& error);
    // The program's exit status: 0 unless the session could not start.
    int run(eng::Application& app, const Script& script);

    uint64_t framesRun() const { return _framesRun; }
    // Why the session stopped: "script", "quit", "seconds", "signal" or "end" (the game ended itself).
    const std::string& stopReason() const { return _stopReason; }
    // The signal (SIGINT or SIGTERM) that stopped the session; 0 when none did.
    int stopSignal() const { return _stopSignal; }

    static constexpr double kFrameSeconds = 1.0 / 60.0;

private:
    void teardown();
    // One frame: the wall clock moves on, the director runs. False once the session has stopped.
    bool frame();
    bool frames(int64_t n);
    void syncClock();
    void stop(const char* reason, int signal = 0);
    void execute(const ScriptCommand& c);
    void touch(eng::Director::TouchPhase phase, const eng::Vec2& designPoint);
    void tapAt(const eng::Vec2& designPoint);
    // The centre of the front-most visible node of that name; none: a log line naming the line.
    std::optional<eng::Vec2> nodePoint(int line, const std::string& name, const char* what) const;
    void drag(const eng::Vec2& from, const eng::Vec2& to, double seconds);
    void screenshot(const std::string& name);
    void dump();
    void statePictures(const std::string& name);
    eng::Vec2 toDesign(double x, double y) const;

    HostOptions _options;
    Launch _launch{_options};
    eng::VirtualClock _clock{0};
    int64_t _clockStartMicros = 0;
    int64_t _clockOffsetMicros = 0;
    eng::Application* _app = nullptr;
    bool _inBackground = false;
    bool _started = false;
    bool _stopped = false;
    std::string _stopReason;
    int _stopSignal = 0;
    uint64_t _framesRun = 0;
};

}  // namespace host
