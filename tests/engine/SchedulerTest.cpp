#include <memory>
#include <vector>

#include "director/Director.h"
#include "node/Node.h"
#include "node/Scene.h"
#include "sched/Scheduler.h"
#include "support/EngineFixture.h"

using namespace eng;

namespace {

class SchedulerTest : public testing_support::EngineFixture {
protected:
    Scheduler* sched() { return Director::getInstance()->getScheduler(); }
    // A plain Ref as a non-node target.
    struct Target : Ref {
        Target() = default;
    };
    double now() const { return Director::getInstance()->getTotalTime(); }
};

struct RunCase {
    float interval;
    unsigned int repeat;
    float delay;
    std::vector<int> firingFrames;  // frames after the scheduling frame at which it runs
};

TEST_F(SchedulerTest, RepeatCountsAndFirstRun) {
    // repeat N means N+1 runs; the first run comes after the delay, or one interval without one.
    const std::vector<RunCase> cases = {
        {0.5f, 0, 0.0f, {30}},  {0.5f, 2, 0.0f, {30, 60, 90}}, {0.5f, 1, 1.0f, {60, 90}},
        {0.0f, 0, 0.25f, {15}}, {0.0f, 2, 0.0f, {1, 2, 3}},  // interval 0: every frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "interval " << c.interval << " repeat " << c.repeat << " delay " << c.delay);
        auto* target = new Target();
        std::vector<int> fired;
        int frame = 0;
        sched()->schedule([&](float) { fired.push_back(frame); }, target, c.interval, c.repeat, c.delay,
                          false, "k");
        for (frame = 1; frame <= 150; ++frame) frames(1);
        EXPECT_EQ(fired, c.firingFrames);
        EXPECT_FALSE(sched()->isScheduled("k", target));
        target->release();
    }
}

TEST_F(SchedulerTest, CountdownOfThreeHundredTicksEndsAtThreeHundredSeconds) {
    auto* target = new Target();
    int ticks = 0;
    double lastAt = 0;
    sched()->schedule(
        [&](float) {
            ++ticks;
            lastAt = now();
        },
        target, 1.0f, 300, 0.0f, false, "timeSchedule");
    double start = now();
    seconds(299.5);
    EXPECT_EQ(ticks, 299);
    seconds(0.6);
    EXPECT_EQ(ticks, 300);
    EXPECT_NEAR(lastAt - start, 300.0, 1.0 / 60 + 1e-6);
    sched()->unscheduleAllForTarget(target);
    target->release();
}

TEST_F(SchedulerTest, RescheduleOfALiveKeyOnlyChangesTheInterval) {
    auto* target = new Target();
    int runs = 0;
    sched()->schedule([&](float) { ++runs; }, target, 0.25f, kRepeatForever, 0.0f, false, "check");
    frames(10);
    // Asked again, as a second scene change would: no second timer, no restart.
    sched()->schedule([&](float) { runs += 100; }, target, 0.25f, kRepeatForever, 0.0f, false, "check");
    EXPECT_EQ(sched()->timerCount(), 1u);
    frames(5);
    EXPECT_EQ(runs, 1);  // fired at 0.25 s after the first scheduling, with the first callback
    // A pending one-shot keeps its original firing time.
    int once = 0;
    sched()->schedule([&](float) { ++once; }, target, 0.0f, 0, 1.0f, false, "once");
    frames(30);
    sched()->schedule([&](float) { ++once; }, target, 0.0f, 0, 1.0f, false, "once");
    frames(30);
    EXPECT_EQ(once, 1);
    sched()->unscheduleAllForTarget(target);
    target->release();
}

TEST_F(SchedulerTest, UnscheduleInsideTheTickAndRestartAfresh) {
    auto* target = new Target();
    int runs = 0;
    sched()->schedule(
        [&](float) {
            ++runs;
            sched()->unschedule("self", target);
        },
        target, 0.1f, kRepeatForever, 0.0f, false, "self");
    frames(60);
    EXPECT_EQ(runs, 1);

    int blinks = 0;
    sched()->schedule([&](float) { ++blinks; }, target, 1.0f, kRepeatForever, 3.0f, false, "EyeAnimation");
    seconds(2.5);
    sched()->unschedule("EyeAnimation", target);
    sched()->schedule([&](float) { ++blinks; }, target, 1.0f, kRepeatForever, 3.0f, false, "EyeAnimation");
    seconds(2.9);
    EXPECT_EQ(blinks, 0);  // the restart waits its own full delay
    seconds(0.2);
    EXPECT_EQ(blinks, 1);
    sched()->unscheduleAllForTarget(target);
    target->release();
}

TEST_F(SchedulerTest, LongFrameFiresEveryRunThatFits) {
    auto* target = new Target();
    int runs = 0;
    sched()->schedule([&](float) { ++runs; }, target, 1.0f, kRepeatForever, 0.0f, false, "k");
    frames(1);
    clock.advance(3.5);
    Director::getInstance()->mainLoop(3.5);
    EXPECT_EQ(runs, 3);
    sched()->unscheduleAllForTarget(target);
    target->release();
}

TEST_F(SchedulerTest, DestroyedTargetIsNeverCalled) {
    auto* target = new Target();
    int runs = 0;
    sched()->schedule([&](float) { ++runs; }, target, 0.1f, kRepeatForever, 0.0f, false, "k");
    target->release();  // gone with a schedule pending
    frames(30);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(sched()->timerCount(), 0u);
}

TEST_F(SchedulerTest, NodeSchedulesWaitForEnterAndPauseOnExit) {
    auto* scene = Scene::create();
    runScene(scene);
    auto* node = Node::create();
    node->retain();
    int runs = 0;
    node->schedule([&](float) { ++runs; }, 20.0f, "rewardBtnAnimate");  // made before the node runs
    seconds(5);
    scene->addChild(node);  // enters now: the first run comes 20 s later
    seconds(19.9);
    EXPECT_EQ(runs, 0);
    seconds(0.2);
    EXPECT_EQ(runs, 1);
    node->retain();
    node->removeFromParentAndCleanup(false);  // exits: paused, kept
    seconds(40);
    EXPECT_EQ(runs, 1);
    scene->addChild(node);
    seconds(20.1);
    EXPECT_EQ(runs, 2);
    node->removeFromParent();  // with cleanup: gone for good
    scene->addChild(node);
    seconds(40);
    EXPECT_EQ(runs, 2);
    node->release();
    node->release();
}

}  // namespace
