#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HostOptions.h"
#include "HostRunner.h"
#include "Script.h"
#include "TraceFile.h"
#include "application/Application.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/Trace.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "node/Scene.h"

namespace {

using Op = host::ScriptCommand::Op;

TEST(HostClockRange, ScriptMovesBeyondTheWholeRangeAreBadLines) {
    const std::pair<const char*, Op> cases[] = {
        {"clock +253402300800", Op::Clock},   {"clock -253402300800", Op::Clock},
        {"clock +253402300801", Op::Invalid}, {"clock +5000000000000", Op::Invalid},
        {"clock -1e300", Op::Invalid},
    };
    for (const auto& [line, op] : cases) {
        host::Script script = host::Script::parse(line);
        ASSERT_EQ(script.commands().size(), 1u) << line;
        EXPECT_EQ(script.commands()[0].op, op) << line;
    }
}

TEST(HostClockRange, ClockStartOutsideTheRangeIsABadFlag) {
    for (const char* ok : {"0", "253402300799999"}) {
        host::HostOptions o;
        std::string error;
        EXPECT_EQ(host::HostOptions::parse({"--clock-start", ok}, o, error), host::HostOptions::Parse::Ok)
            << error;
        EXPECT_EQ(std::to_string(o.clockStartMillis), ok);
    }
    for (const char* bad : {"-1", "253402300800000", "9300000000000000", "99999999999999999999"}) {
        host::HostOptions o;
        std::string error;
        EXPECT_EQ(host::HostOptions::parse({"--clock-start", bad}, o, error), host::HostOptions::Parse::Error)
            << bad;
        EXPECT_NE(error.find("253402300799999"), std::string::npos)
            << "the message gives the range: " << error;
    }
}

// Reads the wall clock each time the game goes to the background.
class ClockReader final : public eng::Application {
public:
    bool launchFinished() override {
        auto* director = eng::Director::getInstance();
        director->getOpenGLView()->setDesignResolutionSize(640, 960);
        director->runWithScene(eng::Scene::create());
        return true;
    }
    void enteredBackground() override { seen.push_back(eng::WallClock::nowMillis()); }
    void willEnterForeground() override {}
    std::vector<int64_t> seen;
};

TEST(HostClockRange, AMoveThatWouldLeaveTheRangeIsSkippedAndTheClockStays) {
    std::vector<std::string> logs;
    eng::setLogSink([&](const std::string& line) { logs.push_back(line); });
    host::HostOptions options;
    options.headless = true;
    ClockReader app;
    host::HostRunner runner(options);
    // After the launch frame the clock reads the start plus one frame (16.667 ms).
    int status = runner.run(app, host::Script::parse("clock +250000000000\n"
                                                     "clock +250000000000\n"  // past 9999
                                                     "background\n"
                                                     "foreground\n"
                                                     "clock -251767225600\n"
                                                     "clock -1\n"  // before 1970
                                                     "background\n"
                                                     "clock +5000000000000\n"));
    eng::setLogSink(nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(app.seen, (std::vector<int64_t>{1767225600016LL + 250000000000000LL, 16}));
    std::vector<std::string> skipped;
    for (const auto& l : logs)
        if (l.rfind("script line", 0) == 0) skipped.push_back(l.substr(0, 14));
    EXPECT_EQ(skipped, (std::vector<std::string>{"script line 2:", "script line 6:", "script line 8:"}));
}

TEST(HostTrace, ARunThatAbortsLeavesEveryLineItWrote) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("glimmerholt-abort-" + std::to_string(::getpid()) + ".jsonl"))
                           .string();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        eng::setLogToStderr(false);
        host::TraceFile trace;
        if (!trace.open(path)) ::_exit(1);
        for (int i = 0; i < 500; ++i) eng::Trace::write("probe", {{"i", i}, {"pad", std::string(200, 'x')}});
        std::abort();  // no exit path runs: whatever is not on disk now is lost
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line); ++n) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(j.is_object()) << "line " << n << " is cut: " << line.substr(0, 80);
        EXPECT_EQ(j["i"], n);
    }
    EXPECT_EQ(n, 500);
    std::filesystem::remove(path);
}

}  // namespace
