/*
 * Pins down, frame by frame, how actions change nodes: when they start and end, what values they
 * leave, and what happens when a callback removes or stops its own node. A typical test puts nodes
 * in a running scene, hands actions to runAction and then calls frames to let time pass at 1/60 s
 * a frame. framesUntilIdle measures how long an action took and framesFor computes how long it
 * should take, so the two can be compared. Tables of cases serve where several kinds of action
 * must keep the same rule.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "action/ActionEase.h"
#include "action/ActionInterval.h"
#include "action/ActionManager.h"
#include "director/Director.h"
#include "node/Node.h"
#include "node/Scene.h"
#include "support/EngineFixture.h"

using namespace eng;

namespace {

// A node that reports its own destruction.
class Probe final : public Node {
public:
    static Probe* create(bool* destroyed) {
        auto* p = createAutoreleased<Probe>();
        if (p) p->_destroyed = destroyed;
        return p;
    }
    ~Probe() override {
        if (_destroyed) *_destroyed = true;
    }

private:
    // Borrowed from the test, so it must outlive the node, whose destructor writes to it. Null
    // means nobody is told.
    bool* _destroyed = nullptr;
};

class ActionTest : public testing_support::EngineFixture {
protected:
    // The scene runs before the node joins it, so the node has entered when a test begins. An
    // action on a node that has not entered would just wait.
    void SetUp() override {
        EngineFixture::SetUp();
        scene = Scene::create();
        runScene(scene);
        node = Node::create();
        scene->addChild(node);
    }

    ActionManager* manager() { return Director::getInstance()->getActionManager(); }

    // Frames until `n` has no running action; -1 when it still has one after `limit`.
    int framesUntilIdle(Node* n, int limit = 1000) {
        // A frame is stepped before the first look, so the answer is at least 1, which matches
        // framesFor.
        for (int f = 1; f <= limit; ++f) {
            frames(1);
            if (n->getNumberOfRunningActions() == 0) return f;
        }
        return -1;
    }

    Scene* scene = nullptr;
    Node* node = nullptr;
};

// Frames of 1/60 s a duration needs: at least one, since nothing finishes inside runAction.
int framesFor(double seconds) {
    // The small subtraction keeps rounding noise in the product from adding a frame. 0.3 s gives
    // 18, 1.01 s gives 61 (60.6 rounded up) and 0 gives 1.
    return std::max(1, static_cast<int>(std::ceil(seconds * 60 - 1e-6)));
}

// runAction has no visible effect by itself; everything waits for the first frame. There the bare
// call adds 1 and the sequence adds 10, hence 11.
TEST_F(ActionTest, NothingStepsInsideRunAction) {
    int calls = 0;
    node->runAction(CallFunc::create([&] { ++calls; }));
    node->runAction(Sequence::create(DelayTime::create(0), CallFunc::create([&] { calls += 10; })));
    node->runAction(MoveTo::create(1, Vec2(100, 0)));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(node->getPosition(), Vec2::ZERO);

    frames(1);
    EXPECT_EQ(calls, 11);  // a zero delay ends on the next tick, not before
    frames(58);
    // After 59 of 60 frames the move stands at about 98.3, short of its end.
    EXPECT_LT(node->getPositionX(), 100);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(1);  // run between frames N and N+1: over at frame N+60
    EXPECT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, AnActionRunFromAStepStartsOnTheNextFrame) {
    std::vector<int> at;
    int frame = 0;
    // The lambdas read frame by reference while the loop below counts it, so the list holds the
    // frame of each call. The inner action waits for frame 2 instead of joining the step that
    // created it.
    node->runAction(CallFunc::create([&] {
        at.push_back(frame);
        node->runAction(CallFunc::create([&] { at.push_back(frame); }));
    }));
    for (frame = 1; frame <= 3; ++frame) frames(1);
    // The third frame shows that neither call runs again.
    EXPECT_EQ(at, (std::vector<int>{1, 2}));
}

// make builds a fresh action when the case's turn comes, and check looks at the node after that
// action has ended.
struct EndCase {
    std::string name;
    std::function<FiniteTimeAction*()> make;
    std::function<void(Node*)> check;
};

// End values are compared without tolerance, so a sum of small steps that lands merely close is
// not enough. Relative cases count from the start values set in the loop: ScaleBy 3 on 0.5 gives
// 1.5, and JumpBy (10, 20) from (3, 4) gives (13, 24), whatever its height.
TEST_F(ActionTest, FinishedActionsWriteTheirExactEndValues) {
    const std::vector<EndCase> cases = {
        {"ScaleTo", [] { return ScaleTo::create(0.3, 0.75f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 0.75f);
             EXPECT_EQ(n->getScaleY(), 0.75f);
         }},
        {"ScaleTo zero duration", [] { return ScaleTo::create(0, 2.0f); },
         [](Node* n) { EXPECT_EQ(n->getScale(), 2.0f); }},
        {"ScaleTo per axis", [] { return ScaleTo::create(0.5, 0.1f, 1.7f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 0.1f);
             EXPECT_EQ(n->getScaleY(), 1.7f);
         }},
        {"ScaleBy", [] { return ScaleBy::create(0.5, 3.0f); },
         [](Node* n) { EXPECT_EQ(n->getScale(), 1.5f); }},
        {"MoveTo", [] { return MoveTo::create(0.7, Vec2(0.1f, 0.7f)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.1f, 0.7f)); }},
        {"Place", [] { return Place::create(Vec2(170, 135)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(170, 135)); }},
        {"JumpTo", [] { return JumpTo::create(0.5, Vec2(170.3f, 135.1f), 40, 3); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(170.3f, 135.1f)); }},
        {"JumpBy with a negative height", [] { return JumpBy::create(0.5, Vec2(10, 20), -30, 2); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(13, 24)); }},
        {"RotateTo", [] { return RotateTo::create(0.5, 33.3f); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 33.3f); }},
        {"RotateTo the short way still ends on the angle asked", [] { return RotateTo::create(0.5, 370.0f); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 370.0f); }},
        {"FadeTo", [] { return FadeTo::create(0.5, 77); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 77); }},
        {"TintTo", [] { return TintTo::create(0.5, 0, 0, 0); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B::BLACK); }},
        {"EaseBackOut", [] { return EaseBackOut::create(ScaleTo::create(0.4, 1.1f)); },
         [](Node* n) { EXPECT_EQ(n->getScale(), 1.1f); }},
        {"EaseBackInOut", [] { return EaseBackInOut::create(MoveTo::create(0.6, Vec2(0.3f, 0.7f))); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.3f, 0.7f)); }},
        {"EaseSineIn of a sequence",
         [] {
             return EaseSineIn::create(
                 Sequence::create(ScaleTo::create(0.2, 0.1f), ScaleTo::create(0.3, 0.65f)));
         },
         [](Node* n) { EXPECT_EQ(n->getScale(), 0.65f); }},
        {"Spawn",
         [] { return Spawn::create(MoveTo::create(0.2, Vec2(0.1f, 0.7f)), FadeTo::create(0.45, 3)); },
         [](Node* n) {
             EXPECT_EQ(n->getPosition(), Vec2(0.1f, 0.7f));
             EXPECT_EQ(n->getOpacity(), 3);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* n = Node::create();
        n->setPosition(3, 4);
        n->setScale(0.5f);
        n->setRotation(10);
        scene->addChild(n);
        auto* action = c.make();
        // Read before the run, since nothing here retains the action and it may be gone once the
        // node is idle.
        double duration = action->getDuration();
        n->runAction(action);
        // The time is checked along with the value: a ScaleTo of zero duration takes 1 frame, and
        // Spawn lasts as long as its 0.45 s part, which is 27.
        EXPECT_EQ(framesUntilIdle(n), framesFor(duration));
        c.check(n);
        n->removeFromParent();
    }
}

TEST_F(ActionTest, SequenceHandsLeftoverTimeOnAndRunsInstantsAtOnce) {
    std::vector<std::string> log;
    int frame = 0;
    auto mark = [&](const std::string& what) {
        // what is copied because the parameter is gone when the call runs. log and frame are
        // shared by reference, so an entry shows the frame of the call and not that of its
        // creation.
        return CallFunc::create([&log, &frame, what] { log.push_back(what + "@" + std::to_string(frame)); });
    };
    node->runAction(Sequence::create(mark("a"), mark("b"), DelayTime::create(0.25), DelayTime::create(0.25),
                                     mark("c"), DelayTime::create(0), mark("d"), DelayTime::create(0.1),
                                     mark("e")));
    for (frame = 1; frame <= 40; ++frame) frames(1);
    // Two quarter seconds end on the same frame as one half second would.
    EXPECT_EQ(log, (std::vector<std::string>{"a@1", "b@1", "c@30", "d@30", "e@36"}));

    // The part of a tick after a short item has ended moves the next item already.
    auto* mover = Node::create();
    scene->addChild(mover);
    mover->runAction(Sequence::create(DelayTime::create(0.01), MoveBy::create(1, Vec2(60, 0))));
    frames(1);
    // A tick is about 0.0167 s. The delay uses 0.01 of it and the move gets the other 0.0067, so x
    // is already about 0.4.
    EXPECT_NEAR(mover->getPositionX(), 60 * (1.0 / 60 - 0.01), 1e-3);
    // One of the 61 frames was used up above.
    EXPECT_EQ(framesUntilIdle(mover), framesFor(1.01) - 1);
    EXPECT_EQ(mover->getPositionX(), 60);

    // A null item is left out, with one line.
    EXPECT_DOUBLE_EQ(Sequence::create(DelayTime::create(1), nullptr, DelayTime::create(0.5))->getDuration(),
                     1.5);
    EXPECT_EQ(countLogged("null action"), 1);
}

// make receives the address of the test's counter for its callbacks to raise. The calls field is
// the total expected, 0 where the action has no callback.
struct RepeatCase {
    std::string name;
    std::function<FiniteTimeAction*(int* calls)> make;
    double duration;
    int calls;
};

// The length must be the count times the inner length, and the frames actually taken must agree
// with it. With no length at all, three bare calls share a single frame.
TEST_F(ActionTest, RepeatRunsItsActionExactlyNTimes) {
    const std::vector<RepeatCase> cases = {
        {"rotate twice", [](int*) { return Repeat::create(RotateBy::create(1, 360), 2); }, 2.0, 0},
        {"blink twice", [](int*) { return Repeat::create(Blink::create(0.4, 2), 2); }, 0.8, 0},
        {"pulse twice",
         [](int*) {
             return Repeat::create(Sequence::create(ScaleTo::create(0.25, 1.2f), ScaleTo::create(0.25, 1.0f)),
                                   2);
         },
         1.0, 0},
        {"delayed call three times",
         [](int* calls) {
             return Repeat::create(
                 Sequence::create(DelayTime::create(0.1), CallFunc::create([calls] { ++*calls; })), 3);
         },
         0.3, 3},
        {"bare call three times",
         [](int* calls) { return Repeat::create(CallFunc::create([calls] { ++*calls; }), 3); }, 0, 3},
        {"once", [](int* calls) { return Repeat::create(CallFunc::create([calls] { ++*calls; }), 1); }, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        auto* n = Node::create();
        scene->addChild(n);
        auto* action = c.make(&calls);
        // 0.1 three times is not exactly 0.3 in binary; this comparison forgives a few units in
        // the last place.
        EXPECT_DOUBLE_EQ(action->getDuration(), c.duration);
        n->runAction(action);
        EXPECT_EQ(framesUntilIdle(n), framesFor(c.duration));
        EXPECT_EQ(calls, c.calls);
        n->removeFromParent();
    }
    // The rotation went round twice, not three times.
    node->runAction(Repeat::create(RotateBy::create(1, 360), 2));
    framesUntilIdle(node);
    // The angle adds up and is not wrapped at 360, so 720 tells two turns from one or three.
    EXPECT_EQ(node->getRotation(), 720);
}

TEST_F(ActionTest, RepeatWithAHugeCountKeepsGoing) {
    // More than a signed 32-bit int can hold, so the count has to stay unsigned on its way
    // through. The total length comes to 2147483647 s.
    const unsigned int huge = 4294967294u;
    int calls = 0;
    auto* r =
        Repeat::create(Sequence::create(DelayTime::create(0.5), CallFunc::create([&] { ++calls; })), huge);
    EXPECT_DOUBLE_EQ(r->getDuration(), huge * 0.5);
    node->runAction(r);
    // The extra 0.01 s puts the tenth call, due at 5 s, clearly inside the time run.
    seconds(5.01);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// Repeating something without length inside one step could keep the frame from ever ending.
// RepeatForever makes one turn a step. For the huge Repeat the number of turns is left open: the
// test asks for some turns, one logged line, and just one of the two actions left after three
// frames.
TEST_F(ActionTest, ActionsWithNoDurationNeverHoldTheFrame) {
    int forever = 0, repeated = 0;
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++forever; })));
    node->runAction(Repeat::create(
        Sequence::create(DelayTime::create(0), CallFunc::create([&] { ++repeated; })), 4294967294u));
    frames(3);
    EXPECT_EQ(forever, 3);  // once a step
    EXPECT_GT(repeated, 0);
    EXPECT_EQ(countLogged("Repeat"), 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// Relative actions add their share of each step to wherever the node is, instead of writing start
// plus offset. That is why two of them combine and why a position set from outside survives.
TEST_F(ActionTest, RelativeActionsOnOneNodeAddUp) {
    node->runAction(MoveBy::create(1, Vec2(-330, 0)));
    node->runAction(MoveBy::create(0.5, Vec2(0, 200)));
    frames(60);
    EXPECT_EQ(node->getPosition(), Vec2(-330, 200));

    // A move made by someone else meanwhile is kept.
    auto* pushed = Node::create();
    scene->addChild(pushed);
    pushed->runAction(MoveBy::create(1, Vec2(100, 0)));
    frames(30);
    // Halfway x is 50; the push makes it 60 and the second half adds 50, which gives 110. The move
    // has no vertical part, so y stays at the 50 set here.
    pushed->setPosition(pushed->getPositionX() + 10, 50);
    frames(30);
    EXPECT_NEAR(pushed->getPositionX(), 110, 1e-4);
    EXPECT_EQ(pushed->getPositionY(), 50);

    // Each extra endless turn adds its speed.
    auto* spinner = Node::create();
    scene->addChild(spinner);
    spinner->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    spinner->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    frames(30);
    // Two turns at 90 degrees a second for half a second: 2 * 90 * 0.5 = 90.
    EXPECT_NEAR(spinner->getRotation(), 90, 1e-3);
}

// A FadeOut that began at full opacity would flash on a node that is already clear. Checking the
// end alone would miss that, so each frame is looked at.
TEST_F(ActionTest, FadesStartFromTheCurrentOpacity) {
    node->setOpacity(0);
    node->runAction(FadeOut::create(0.5));
    for (int i = 0; i < 30; ++i) {
        frames(1);
        ASSERT_EQ(node->getOpacity(), 0) << "frame " << i;
    }
    node->runAction(FadeIn::create(1));
    frames(30);
    // Half of 255 is 127.5, so rounding either way is accepted.
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    frames(30);
    EXPECT_EQ(node->getOpacity(), 255);

    node->setOpacity(100);
    node->runAction(FadeTo::create(1, 200));
    frames(30);
    // The middle between 100 and 200; a fade that began at 0 would stand at 100 here.
    EXPECT_NEAR(node->getOpacity(), 150, 1);
}

// visibleAtStart is also the visibility expected at the end. stopHalfway cuts the blink short
// instead of letting it finish.
struct BlinkCase {
    bool visibleAtStart;
    bool stopHalfway;
};

TEST_F(ActionTest, BlinkTogglesAndGivesBackTheStartingVisibility) {
    for (const auto& c :
         {BlinkCase{true, false}, BlinkCase{true, true}, BlinkCase{false, false}, BlinkCase{false, true}}) {
        SCOPED_TRACE(testing::Message() << "visible " << c.visibleAtStart << " stop " << c.stopHalfway);
        node->setVisible(c.visibleAtStart);
        node->runAction(Blink::create(1.2, 3));
        int changes = 0;
        bool last = node->isVisible();
        // 1.2 s is 72 frames, and 35 stops one frame before the half. Only changes that can be
        // seen between frames are counted.
        for (int i = 0; i < (c.stopHalfway ? 35 : 72); ++i) {
            frames(1);
            if (node->isVisible() != last) ++changes;
            last = node->isVisible();
        }
        // Without this, a Blink that did nothing would pass the visibility check below.
        EXPECT_GE(changes, 2);
        // No frame follows, so the stop itself has to give the visibility back.
        if (c.stopHalfway) node->stopAllActions();
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(node->isVisible(), c.visibleAtStart);
    }
}

// The removal drops the scene's hold on the node while its sequence is in the middle of a step.
// The node must live on until that step has run the remaining items without duration, and be freed
// after it. 0.1 s is 6 frames, so all of this happens in the last frame run below.
TEST_F(ActionTest, ACallThatRemovesItsOwnNodeFinishesTheStepSafely) {
    bool destroyed = false;
    int after = 0;
    auto* probe = Probe::create(&destroyed);
    scene->addChild(probe);
    probe->runAction(Sequence::create(DelayTime::create(0.1), CallFunc::create([&] {
                                          probe->removeFromParent();
                                          EXPECT_FALSE(destroyed);  // kept alive inside its own step
                                      }),
                                      CallFunc::create([&] { ++after; }), ScaleTo::create(0, 2.0f)));
    frames(6);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
    // More frames would step an entry left behind for the dead node.
    frames(2);
}

// The caller is the middle child, so siblings that were given actions before and after it lose
// them while the step is under way. The second call still runs, because it belongs to the same
// step of the same sequence.
TEST_F(ActionTest, ACallThatEmptiesItsParentOrRemovesAnAncestorIsSafe) {
    // Siblings with actions of their own die in the same step as the caller.
    for (bool removeGrandparent : {false, true}) {
        SCOPED_TRACE(removeGrandparent ? "grandparent removed" : "parent emptied");
        auto* grandparent = Node::create();
        auto* parent = Node::create();
        scene->addChild(grandparent);
        grandparent->addChild(parent);
        bool destroyed[3] = {false, false, false};
        std::vector<Probe*> kids;
        for (int i = 0; i < 3; ++i) {
            kids.push_back(Probe::create(&destroyed[i]));
            parent->addChild(kids.back());
            kids.back()->runAction(RepeatForever::create(MoveBy::create(0.1, Vec2(1, 0))));
        }
        int calls = 0;
        kids[1]->runAction(Sequence::create(DelayTime::create(0.05), CallFunc::create([&] {
                                                if (removeGrandparent)
                                                    grandparent->removeFromParent();
                                                else
                                                    parent->removeAllChildren();
                                            }),
                                            CallFunc::create([&] { ++calls; })));
        // 0.05 s is 3 frames, so two more steps follow the removal.
        frames(5);
        EXPECT_TRUE(destroyed[0] && destroyed[1] && destroyed[2]);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
        frames(2);
    }
}

// RemoveSelf does not cut the current step short: the call right after it runs and adds 1. In the
// second sequence a delay stands in between, so the action is dropped before its call is due and
// the 100 is not added.
TEST_F(ActionTest, RemoveSelfLetsTheRestOfTheStepRun) {
    bool destroyed = false;
    int calls = 0;
    auto* probe = Probe::create(&destroyed);
    scene->addChild(probe);
    probe->runAction(Sequence::create(ScaleTo::create(0.1, 0.5f), RemoveSelf::create(),
                                      CallFunc::create([&] { ++calls; })));
    auto* later = Node::create();
    // Keeps the node alive after it has left its parent, so that it can be examined below. The
    // release at the end balances this.
    later->retain();
    scene->addChild(later);
    later->runAction(Sequence::create(RemoveSelf::create(), DelayTime::create(0.1),
                                      CallFunc::create([&] { calls += 100; })));
    frames(20);
    EXPECT_EQ(calls, 1);  // the call after the delay died with the cleanup
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(later->getParent(), nullptr);
    EXPECT_EQ(later->getNumberOfRunningActions(), 0u);
    later->release();
}

// The call stops the very repeat that is running it, so that action must not go on to another
// turn. The new move was run from inside a step and begins with the next frame: x is still 0 after
// frame 6, and the move ends 30 frames later.
TEST_F(ActionTest, ACallThatStopsItsNodesActionsAndRunsAnotherIsSafe) {
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1), CallFunc::create([&] {
                                                               node->stopAllActions();
                                                               node->runAction(
                                                                   MoveBy::create(0.5, Vec2(30, 0)));
                                                           }))));
    frames(6);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(framesUntilIdle(node), 30);
    EXPECT_EQ(node->getPositionX(), 30);
}

// A node's actions advance while it is in the running scene and not paused; visibility plays no
// part. The one-second move is spread over two stays in the scene of 30 frames each, with frames
// before and between them that must not count.
TEST_F(ActionTest, ActionsTickOnlyWhileTheNodeIsRunningHiddenOrNot) {
    auto* waiting = Node::create();
    waiting->retain();  // nobody else holds it before it joins the scene
    waiting->setVisible(false);
    waiting->runAction(MoveBy::create(1, Vec2(60, 0)));
    frames(30);
    EXPECT_EQ(waiting->getPositionX(), 0);  // not entered yet: it waits
    scene->addChild(waiting);
    frames(30);
    EXPECT_FLOAT_EQ(waiting->getPositionX(), 30);

    // Leaving pauses with the state kept; entering again goes on from there.
    waiting->removeFromParentAndCleanup(false);
    // The false above leaves out the cleanup, which would have dropped the move.
    frames(30);
    EXPECT_FLOAT_EQ(waiting->getPositionX(), 30);
    scene->addChild(waiting);
    EXPECT_EQ(framesUntilIdle(waiting), 30);
    EXPECT_EQ(waiting->getPositionX(), 60);
    waiting->release();

    // A step that pauses its own node holds that node's later actions at once.
    node->runAction(CallFunc::create([&] { node->pause(); }));
    // Actions of a node step in the order they were run, so the pause comes before this move's
    // first step, within the same frame.
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    frames(5);
    EXPECT_EQ(node->getPositionX(), 0);
    node->resume();
    frames(1);
    EXPECT_GT(node->getPositionX(), 0);
}

// After stopAllActions the child still has its action, and only cleanup on the parent ends it.
// Code that wants a whole subtree quiet therefore needs cleanup.
TEST_F(ActionTest, StopAllActionsIsTheNodesOwnCleanupReachesDescendants) {
    auto* child = Node::create();
    node->addChild(child);
    node->runAction(MoveBy::create(1, Vec2(10, 0)));
    child->runAction(MoveBy::create(1, Vec2(10, 0)));
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);
    node->cleanup();
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
}

// b comes first although a joined the scene first: targets follow the order of their first
// runAction. A target's actions are stepped together, so b2 runs before a even though it was added
// later.
TEST_F(ActionTest, TargetsInFirstActionOrderActionsInRunOrder) {
    auto* a = Node::create();
    auto* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    std::string order;
    b->runAction(CallFunc::create([&] { order += "b1 "; }));
    a->runAction(CallFunc::create([&] { order += "a "; }));
    b->runAction(CallFunc::create([&] { order += "b2 "; }));
    frames(1);
    EXPECT_EQ(order, "b1 b2 a ");

    // Of two moves in the same step, the one run last writes last.
    node->runAction(MoveTo::create(0.5, Vec2(10, 0)));
    node->runAction(MoveTo::create(0.5, Vec2(0, 10)));
    frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(0, 10));
}

// A second runAction is refused with one logged line while the first run is going on, and the
// other node stays idle. The retain keeps the action alive after its first run ends, so that it
// can be used again.
TEST_F(ActionTest, AnActionRunsOnOneNodeAtATime) {
    auto* other = Node::create();
    scene->addChild(other);
    auto* move = MoveBy::create(0.5, Vec2(10, 0));
    move->retain();
    node->runAction(move);
    other->runAction(move);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(countLogged("already running"), 1);
    framesUntilIdle(node);
    other->runAction(move);  // finished: free to run again
    framesUntilIdle(other);
    EXPECT_EQ(node->getPositionX(), 10);
    EXPECT_EQ(other->getPositionX(), 10);
    move->release();
}

// The node comes from new and is in no scene, so the one release destroys it at once. The live
// count is taken first and can return to that number only if the node, its two actions and the
// actions inside them are all freed.
TEST_F(ActionTest, ADestroyedNodeTakesItsActionsWithIt) {
    int64_t live = Ref::liveCount();
    auto* loose = new Node();
    loose->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    loose->runAction(Sequence::create(DelayTime::create(1), CallFunc::create([] {})));
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(loose), 2u);
    EXPECT_TRUE(manager()->isTargetPaused(loose));  // it never entered
    loose->release();
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
    // Forgotten by address too, so a new node born at the same address starts unpaused.
    EXPECT_FALSE(manager()->isTargetPaused(loose));
    frames(2);
    EXPECT_EQ(Ref::liveCount(), live);  // node and actions freed, nothing kept
}

// wrap puts the ease around the action it is given. The two flags tell whether the value leaves
// the range between start and end on its way.
struct EaseCase {
    std::string name;
    std::function<ActionInterval*(ActionInterval*)> wrap;
    bool dipsBelowStart;
    bool passesEnd;
    int halfway;  // -1 behind the straight line at half time, 0 on it, 1 ahead
};

// Scale goes from 0 to 1 in one second, so the scale read after a frame is the eased progress
// itself. Whatever the curve does in between, it must take 60 frames and end on exactly 1.
TEST_F(ActionTest, EasesBendTheWayButNotTheEnds) {
    const std::vector<EaseCase> cases = {
        {"back in", [](ActionInterval* a) { return EaseBackIn::create(a); }, true, false, -1},
        {"back out", [](ActionInterval* a) { return EaseBackOut::create(a); }, false, true, 1},
        {"back in-out", [](ActionInterval* a) { return EaseBackInOut::create(a); }, true, true, 0},
        {"sine in", [](ActionInterval* a) { return EaseSineIn::create(a); }, false, false, -1},
        {"sine out", [](ActionInterval* a) { return EaseSineOut::create(a); }, false, false, 1},
        {"sine in-out", [](ActionInterval* a) { return EaseSineInOut::create(a); }, false, false, 0},
        {"in", [](ActionInterval* a) { return EaseIn::create(a, 2.5f); }, false, false, -1},
        {"out", [](ActionInterval* a) { return EaseOut::create(a, 2.5f); }, false, false, 1},
        {"in-out", [](ActionInterval* a) { return EaseInOut::create(a, 2.5f); }, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the start value back, since the case before left the scale at 1.
        node->setScale(0);
        node->runAction(c.wrap(ScaleTo::create(1, 1.0f)));
        float lowest = 0, highest = 0, half = 0;
        for (int f = 1; f <= 60; ++f) {
            frames(1);
            lowest = std::min(lowest, node->getScale());
            highest = std::max(highest, node->getScale());
            if (f == 30) half = node->getScale();
        }
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(node->getScale(), 1.0f);
        // The margins of 0.01, here and around one half, keep rounding from counting as a bend.
        EXPECT_EQ(lowest < -0.01f, c.dipsBelowStart);
        EXPECT_EQ(highest > 1.01f, c.passesEnd);
        int side = half < 0.49f ? -1 : (half > 0.51f ? 1 : 0);
        EXPECT_EQ(side, c.halfway);
    }
}

// This ease goes below the start and past the end, so the sequence is driven outside its own
// range. The call in the middle must still run just once, and the two moves must add up to exactly
// 20.
TEST_F(ActionTest, EasedCompositesRunEachItemOnce) {
    int calls = 0;
    node->runAction(EaseBackInOut::create(Sequence::create(MoveBy::create(0.5, Vec2(10, 0)),
                                                           CallFunc::create([&] { ++calls; }),
                                                           MoveBy::create(0.5, Vec2(10, 0)))));
    EXPECT_EQ(framesUntilIdle(node), 60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPositionX(), 20);
}

// The parts last 30, 60 and 15 frames, and the spawn is as long as the longest. It counts as one
// running action, not three, until the fade is over. At frame 30 the opacity is halfway from 255
// to 0, about 128.
TEST_F(ActionTest, SpawnRunsPartsTogetherForTheLongestOne) {
    auto* spawn =
        Spawn::create(MoveTo::create(0.5, Vec2(50, 0)), FadeTo::create(1, 0), Blink::create(0.25, 2));
    EXPECT_DOUBLE_EQ(spawn->getDuration(), 1.0);
    node->runAction(spawn);
    frames(30);
    EXPECT_EQ(node->getPositionX(), 50);
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    EXPECT_TRUE(node->isVisible());  // the short blink is over and gave visibility back
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(15);
    EXPECT_EQ(node->getPositionX(), 50);  // the finished part stays where it ended
    frames(15);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

}  // namespace
