#include <string>
#include <vector>

#include "director/Director.h"
#include "director/Transition.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "node/Scene.h"
#include "support/EngineFixture.h"

using namespace eng;

namespace {

std::vector<std::string> g_hooks;

// Records its hooks with the frame they ran in.
class HookScene : public Scene {
public:
    static HookScene* create(const std::string& name) {
        auto* s = new HookScene();
        s->init();
        s->_tag_ = name;
        s->autorelease();
        return s;
    }
    // The destructor body runs before the members are destroyed, so the tag can still be read
    // here.
    ~HookScene() override { note("destroyed"); }
    void onEnter() override {
        Scene::onEnter();
        note("enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        note("finish");
    }
    void onExitTransitionDidStart() override {
        note("exitStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        note("exit");
        Scene::onExit();
    }

private:
    void note(const std::string& what) {
        g_hooks.push_back(_tag_ + "." + what + "@" +
                          std::to_string(Director::getInstance()->getTotalFrames()));
    }
    std::string _tag_;
};

class DirectorTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_hooks.clear();
    }
    Director* d() { return Director::getInstance(); }
};

TEST_F(DirectorTest, FadeReplaceRunsTheHooksInOrder) {
    runScene(HookScene::create("A"));  // frame 0
    g_hooks.clear();
    frames(9);  // frames 1..9
    d()->replaceScene(TransitionFade::create(1.0f, HookScene::create("B")));
    frames(1);  // frame 10: the change starts
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"A.exitStart@10", "B.enter@10"}));
    EXPECT_TRUE(d()->isTransitionRunning());
    g_hooks.clear();
    frames(60);  // one second of fade: ends in frame 70
    // The old scene's onExit waits for the end of the fade, although the new one entered when it
    // began; destruction comes last.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"A.exit@70", "B.finish@70", "A.destroyed@70"}));
    EXPECT_FALSE(d()->isTransitionRunning());
    // The running scene is now B itself and no longer the transition that wrapped it.
    ASSERT_NE(dynamic_cast<HookScene*>(d()->getRunningScene()), nullptr);
}

TEST_F(DirectorTest, PlainReplaceExitsThenEntersAndFinishesAtOnce) {
    runScene(HookScene::create("A"));
    g_hooks.clear();
    d()->replaceScene(HookScene::create("B"));
    frames(1);
    // Without a transition the old scene is already destroyed when the new one enters, so onEnter
    // cannot use it.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"A.exitStart@1", "A.exit@1", "A.destroyed@1", "B.enter@1",
                                                 "B.finish@1"}));
}

TEST_F(DirectorTest, ReplaceDuringATransitionCompletesTheOutgoingExit) {
    runScene(HookScene::create("A"));
    d()->replaceScene(TransitionFade::create(1.0f, HookScene::create("B")));
    frames(30);
    g_hooks.clear();
    d()->replaceScene(TransitionFade::create(1.0f, HookScene::create("C")));
    frames(1);
    EXPECT_EQ(g_hooks,
              (std::vector<std::string>{"A.exit@31", "A.destroyed@31", "B.exitStart@31", "C.enter@31"}));
    g_hooks.clear();
    frames(60);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"B.exit@91", "C.finish@91", "B.destroyed@91"}));
}

TEST_F(DirectorTest, TouchesAreOffDuringATransition) {
    auto* a = HookScene::create("A");
    runScene(a);
    int began = 0, cancelled = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        ++began;
        return true;
    };
    l->onTouchCancelled = [&](Touch*, Event*) { ++cancelled; };
    d()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, a);
    // No release follows, so the touch is still claimed when the change begins.
    down(Vec2(5, 5));  // in flight when the change starts: cancelled
    d()->replaceScene(TransitionFade::create(1.0f, HookScene::create("B")));
    frames(1);
    EXPECT_EQ(cancelled, 1);
    tap(Vec2(5, 5));
    EXPECT_EQ(began, 1);
}

TEST_F(DirectorTest, PoppingTheOnlySceneKeepsIt) {
    auto* a = HookScene::create("A");
    runScene(a);
    d()->popScene();
    // A queued change would show within these frames.
    frames(2);
    EXPECT_EQ(d()->getRunningScene(), a);
    EXPECT_FALSE(d()->isEnded());
    EXPECT_TRUE(logged("popScene"));
}

TEST_F(DirectorTest, StoppedAnimationRunsNothingAndResumesWithoutCatchUp) {
    auto* a = HookScene::create("A");
    runScene(a);
    int runs = 0;
    a->schedule([&](float) { ++runs; }, 1.0f, "tick");
    seconds(0.5);
    d()->stopAnimation();
    seconds(10);
    EXPECT_EQ(runs, 0);
    d()->startAnimation();
    // Counted time is 0.5 + 0.45 = 0.95 s, short of the 1 s interval; the next 0.1 s makes it 1.05
    // and the callback runs once.
    seconds(0.45);
    EXPECT_EQ(runs, 0);  // the background time is not counted
    seconds(0.1);
    EXPECT_EQ(runs, 1);
}

}  // namespace
