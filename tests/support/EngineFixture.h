#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/Clock.h"
#include "base/Geometry.h"

namespace eng {
class Scene;
}

namespace testing_support {

// A fresh engine for each test: a 640x960 view, the null renderer, a virtual wall clock,
// captured log lines and trace lines. Frames are stepped by hand at 1/60 s.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs n frames of 1/60 s.
    void frames(int n = 1);
    // Runs frames until at least `seconds` of virtual time have passed.
    void seconds(double s);
    // Runs `scene` (as the first scene, or in place of the running one, with no fade) and one frame.
    void runScene(eng::Scene* scene);

    void tap(const eng::Vec2& p);  // down this frame, up the next
    void down(const eng::Vec2& p);
    void move(const eng::Vec2& p);
    void up(const eng::Vec2& p);

    // A fresh, empty folder for this test (named after it), removed again at the end.
    std::string makeTempDir(const std::string& tag);

    // Points the file lookup at the generated asset pack, with the game's two search paths.
    void useAssetPack();
    // Trace lines of one kind, parsed.
    std::vector<std::string> traceOf(const std::string& kind) const;

    // (trace time, file) of every sound effect played, and how often one file was.
    std::vector<std::pair<double, std::string>> effects() const;
    int played(const std::string& file) const;

    bool logged(const std::string& needle) const;
    int countLogged(const std::string& needle) const;

    eng::VirtualClock clock{1767225600000000LL};
    std::vector<std::string> tempDirs;
    std::vector<std::string> logLines;
    std::vector<std::string> traceLines;
};

}  // namespace testing_support
