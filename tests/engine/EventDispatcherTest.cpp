#include <string>
#include <vector>

#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"
#include "node/Node.h"
#include "node/Scene.h"
#include "support/EngineFixture.h"

using namespace eng;

namespace {

class EventDispatcherTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The scene runs before a test adds its nodes, so they belong to a running scene as soon
        // as they are attached.
        scene = Scene::create();
        runScene(scene);
    }
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    // A node with a listener that records what it gets and claims when asked to.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name and the claim flag are captured by copy because the callbacks run long after
        // this call has returned. The entry is written before the answer, so a listener that
        // declines still shows up.
        l->onTouchBegan = [=, this](Touch*, Event*) {
            got.push_back(name + ".began");
            return claim;
        };
        l->onTouchMoved = [=, this](Touch*, Event*) { got.push_back(name + ".moved"); };
        l->onTouchEnded = [=, this](Touch*, Event*) { got.push_back(name + ".ended"); };
        l->onTouchCancelled = [=, this](Touch*, Event*) { got.push_back(name + ".cancelled"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    // The parent keeps the node alive; the returned pointer is good only while the node stays
    // attached.
    Node* child(Node* parent, int z) {
        auto* n = Node::create();
        parent->addChild(n, z);
        return n;
    }

    Scene* scene = nullptr;
    std::vector<std::string> got;
};

TEST_F(EventDispatcherTest, FrontMostFirstInReverseDrawOrder) {
    auto* back = child(scene, 0);
    auto* front = child(scene, 0);   // later sibling lies above
    auto* high = child(back, 5);     // but z inside the earlier branch still lies below `front`
    auto* under = child(front, -1);  // drawn before its parent
    listen(back, "back", false, false);
    listen(front, "front", false, false);
    listen(high, "high", false, false);
    listen(under, "under", false, false);
    tap(Vec2(10, 10));
    EXPECT_EQ(got, (std::vector<std::string>{"front.began", "under.began", "high.began", "back.began"}));
}

TEST_F(EventDispatcherTest, SwallowingClaimStopsTheTouchAndNonSwallowingLetsItOn) {
    auto* below = child(scene, 0);
    auto* above = child(scene, 1);
    listen(below, "below", true, true);
    // The upper listener claims without swallowing, so the lower one can claim the same touch and
    // both get its end.
    auto* top = listen(above, "above", true, false);
    tap(Vec2(1, 1));
    EXPECT_EQ(got, (std::vector<std::string>{"above.began", "below.began", "above.ended", "below.ended"}));
    got.clear();
    // The flag can change on a listener that is already registered; the next touch stops at the
    // upper node.
    top->setSwallowTouches(true);
    tap(Vec2(1, 1));
    EXPECT_EQ(got, (std::vector<std::string>{"above.began", "above.ended"}));
}

TEST_F(EventDispatcherTest, ClaimPersistsUnderANewLockAndDiesWithRemoval) {
    auto* n = child(scene, 0);
    listen(n, "n", true, true);
    down(Vec2(1, 1));
    // The largest int as z puts this node above its siblings, so it would win any new touch.
    auto* lock = child(scene, 2147483647);
    listen(lock, "lock", true, true);
    // The claim was settled when the touch began, so the rest of it still goes to n although the
    // lock now lies in front.
    move(Vec2(2, 2));
    up(Vec2(2, 2));
    EXPECT_EQ(got, (std::vector<std::string>{"n.began", "n.moved", "n.ended"}));
    got.clear();
    tap(Vec2(1, 1));
    EXPECT_EQ(got, (std::vector<std::string>{"lock.began", "lock.ended"}));
    // Removed but kept alive: a node out of the scene hears nothing.
    got.clear();
    // The extra reference keeps the node alive after its parent lets go, so its silence comes from
    // leaving the scene and not from being destroyed. The release at the end balances it.
    lock->retain();
    lock->removeFromParentAndCleanup(false);
    tap(Vec2(1, 1));
    EXPECT_EQ(got, (std::vector<std::string>{"n.began", "n.ended"}));
    lock->release();
}

// Hiding a node does not stop it from claiming and swallowing touches; a handler that cares must
// check visibility itself.
TEST_F(EventDispatcherTest, HiddenNodesStillHearTouches) {
    auto* n = child(scene, 0);
    n->setVisible(false);
    listen(n, "n", true, true);
    tap(Vec2(1, 1));
    EXPECT_EQ(got, (std::vector<std::string>{"n.began", "n.ended"}));
}

TEST_F(EventDispatcherTest, HandlersMayRemoveTheirNodeAndListeners) {
    auto* n = child(scene, 0);
    auto* other = child(scene, 1);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    // Captures by reference are fine here because both taps happen while the test's locals are
    // alive.
    l->onTouchEnded = [&](Touch*, Event*) {
        got.push_back("ended");
        n->removeFromParent();  // destroys the node and its listener after this returns
        auto* added = EventListenerTouchOneByOne::create();
        added->onTouchBegan = [&](Touch*, Event*) {
            got.push_back("added.began");
            return false;
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(added, other);
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    tap(Vec2(1, 1));
    tap(Vec2(1, 1));
    // The listener added during the first tap hears nothing of that tap. The second tap reaches
    // only it, and since it declines, no end follows.
    EXPECT_EQ(got, (std::vector<std::string>{"ended", "added.began"}));
    EXPECT_FALSE(dispatcher()->isRegistered(l));
    // A listener that is gone (or was never added) can be removed again harmlessly.
    auto* stray = EventListenerTouchOneByOne::create();
    dispatcher()->removeEventListener(stray);
    dispatcher()->removeEventListener(nullptr);
}

TEST_F(EventDispatcherTest, CustomEventsAreSynchronousAndCarryData) {
    int value = 0;
    auto* l = dispatcher()->addCustomEventListener(
        "logic_done", [&](EventCustom* e) { value = *static_cast<int*>(e->getUserData()); });
    int payload = 42;
    dispatcher()->dispatchCustomEvent("logic_done", &payload);
    EXPECT_EQ(value, 42);
    dispatcher()->dispatchCustomEvent("logic_begin", &payload);
    dispatcher()->removeEventListener(l);
    payload = 7;
    dispatcher()->dispatchCustomEvent("logic_done", &payload);
    EXPECT_EQ(value, 42);
}

TEST_F(EventDispatcherTest, BackKeyIgnoresTouchLocks) {
    auto* lock = child(scene, 2147483647);
    listen(lock, "lock", true, true);
    int backs = 0;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode k, Event*) {
        if (k == KeyCode::Back) ++backs;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    // Keys are queued and delivered by the next frame. Only the release is counted, so one press
    // and release gives one back.
    Director::getInstance()->queueKey(KeyCode::Back, true);
    Director::getInstance()->queueKey(KeyCode::Back, false);
    frames(1);
    EXPECT_EQ(backs, 1);
}

}  // namespace
