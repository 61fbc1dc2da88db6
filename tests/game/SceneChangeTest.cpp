#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/LoadingScene.h"
#include "app/SceneController.h"
#include "app/SceneEnterController.h"
#include "director/Director.h"
#include "node/Sprite.h"
#include "particle/ParticleSystem.h"
#include "scene/SceneFactories.h"
#include "support/EngineFixture.h"

using namespace eng;
using nlohmann::json;

namespace {

class SceneChangeTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        useAssetPack();
        SceneController::getInstance()->setNextScene(nullptr);
        runScene(scenes::map());
    }
    SceneEnterController* routes() { return SceneEnterController::getInstance(); }
    double now() const { return Director::getInstance()->getTotalTime(); }

    // Time of the first scene line with this event and name, or -1.
    double when(const std::string& event, const std::string& name) const {
        for (auto& l : traceOf("scene")) {
            json j = json::parse(l);
            if (j["event"] == event && j["name"] == name) return j["t"].get<double>();
        }
        return -1;
    }
    // Moves the wall clock to `fraction` of a second past a whole second.
    void alignWallClock(double fraction) {
        int64_t us = clock.micros();
        int64_t whole = (us / 1000000 + 1) * 1000000;
        clock.setMicros(whole + static_cast<int64_t>(fraction * 1e6));
    }
};

TEST_F(SceneChangeTest, TargetIsBuiltAtTheFirstCheckOnceTwoWholeSecondsHavePassed) {
    struct Case {
        double fraction;  // where in its wall-clock second the route is called
        double earliest, latest;
    };
    // Elapsed time counts whole seconds: late in a second, the minimum is met after ~1 s,
    // so the first check after the loading fade (t ≈ 1.0) builds the target.
    // Trace times are those of a frame's start, one frame behind its wall clock.
    const double frame = 1.0 / 60;
    const std::vector<Case> cases = {{0.0, 2.0 - frame, 2.26}, {0.95, 1.0, 1.30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        traceLines.clear();
        alignWallClock(c.fraction);
        double start = now();
        routes()->enterSpaScene();
        seconds(4.0);
        double exitAt = when("exit", "StreetViewScene");
        double builtAt = when("init", "SpaScene");
        double enterAt = when("enter", "SpaScene");
        double finishedAt = when("enter-finished", "SpaScene");
        ASSERT_GE(builtAt, 0);
        EXPECT_NEAR(exitAt - start, 1.0, 0.05);
        EXPECT_GE(builtAt - start, c.earliest);
        EXPECT_LE(builtAt - start, c.latest);
        EXPECT_NEAR(enterAt, builtAt, 0.05);
        EXPECT_NEAR(finishedAt - enterAt, 1.0, 0.05);
        EXPECT_FALSE(SceneController::getInstance()->isWaiting());
        routes()->enterMapScene();
        seconds(4.0);
    }
}

TEST_F(SceneChangeTest, LoadingScreenChimesAndStacksItsPictures) {
    routes()->enterMakeupScene();
    frames(2);
    bool chimed = false;
    for (auto& l : traceOf("audio"))
        if (l.find("sound/ui/magic.mp3") != std::string::npos) chimed = true;
    EXPECT_TRUE(chimed);
    auto* transition = Director::getInstance()->getRunningScene();
    ASSERT_TRUE(Director::getInstance()->isTransitionRunning());
    seconds(1.0);
    auto* loading = dynamic_cast<LoadingScene*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(loading, nullptr);
    (void)transition;
    ASSERT_EQ(loading->getChildrenCount(), 1u);
    Node* layer = loading->getChildren().front();
    std::vector<int> zs;
    for (Node* c : layer->getChildren()) zs.push_back(c->getLocalZOrder());
    EXPECT_EQ(zs, (std::vector<int>{15, 20, 25}));
    EXPECT_NE(dynamic_cast<ParticleSystem*>(layer->getChildren().back()), nullptr);
}

TEST_F(SceneChangeTest, ASecondRouteDuringTheWaitReplacesTheFirstTarget) {
    routes()->enterSpaScene();
    seconds(1.2);  // on the loading screen, waiting
    routes()->enterDressScene();
    seconds(6.0);
    EXPECT_LT(when("init", "SpaScene"), 0);
    EXPECT_GE(when("init", "DressUpScene"), 0);
}

TEST_F(SceneChangeTest, BackgroundTimeCountsOnTheWallClock) {
    routes()->enterPhotoScene();
    seconds(0.5);
    Director::getInstance()->stopAnimation();
    clock.advance(10.0);  // ten seconds away, no frames run
    Director::getInstance()->startAnimation();
    double back = now();
    seconds(3.0);
    double built = when("init", "PhotoScene");
    ASSERT_GE(built, 0);
    // The fade still has its half second to go; the first check after it builds the target.
    EXPECT_NEAR(built - back, 0.5, 0.3);
}

TEST_F(SceneChangeTest, AClockSetBackDoesNotHoldTheLoadingScreen) {
    routes()->enterMini1Scene();
    seconds(0.5);
    clock.advance(-3600.0);
    seconds(6.0);
    EXPECT_GE(when("init", "HIDDScene"), 0);
}

TEST_F(SceneChangeTest, ActivityRoutesMarkTheGiftAsOfferable) {
    routes()->enterMapScene();
    routes()->enterHomeScene();
    EXPECT_FALSE(SceneEnterController::s_bRewardable);
    routes()->enterSpaScene();
    EXPECT_TRUE(SceneEnterController::s_bRewardable);
    routes()->enterMapScene();
    EXPECT_TRUE(SceneEnterController::s_bRewardable);
}

TEST_F(SceneChangeTest, EmptyFactoryPopsAndAnotherSceneLogs) {
    auto* controller = SceneController::getInstance();
    EXPECT_EQ(controller->getNextScene(), nullptr);
    // The running scene is not a loading scene: the controller logs and pops (which keeps it).
    EXPECT_TRUE(controller->gotoNextScene());
    frames(1);
    EXPECT_TRUE(logged("当前场景不是LoadingScene类,直接调用popScene弹出"));
    EXPECT_NE(Director::getInstance()->getRunningScene(), nullptr);
}

}  // namespace
