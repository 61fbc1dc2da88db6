#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TargetRects.h"

using namespace eng;

namespace {

using Ev = TargetRects::Event;
const char* const kNames[] = {"enter", "in", "response", "end-in", "leave", "close", "close-leave"};

// Two targets that overlap (0..10 and 5..15 on both axes) and one apart (30..40, 0..10).
TargetRects threeTargets() {
    TargetRects t;
    t.add(Rect(0, 0, 10, 10));
    t.add(Rect(5, 5, 10, 10));
    t.add(Rect(30, 0, 10, 10));
    return t;
}

TEST(TargetRectsTest, HitAndNearTestsTakeTheFirstTargetInListOrder) {
    const TargetRects t = threeTargets();
    struct Case {
        Vec2 point;
        int hit, near;  // near: within 6 of a centre (5,5), (10,10), (35,5)
    };
    const Case cases[] = {
        {{0, 0}, 0, -1},     // a corner counts
        {{10, 10}, 0, 1},    // the first's far corner, inside the second too: the first wins
        {{12, 12}, 1, 1},    // only the second
        {{40, 10}, 2, -1},   // the apart one's far corner
        {{20, 20}, -1, -1},  // between them all
        {{-0.01f, 5}, -1, 0}, {{35, 5}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(t.indexAt(c.point), c.hit);
        EXPECT_EQ(t.indexNear(c.point, 6), c.near);
    }
}

TEST(TargetRectsTest, AWalkReportsEntryResponsesAndLeavingWithIdsThatFollowRemovals) {
    TargetRects t = threeTargets();
    std::vector<std::string> got;
    auto walk = [&](Vec2 p, int responses) {
        t.follow(p, responses,
                 [&](int id, Ev e) { got.push_back(kNames[int(e)] + (":" + std::to_string(id))); });
    };
    for (Vec2 p : {Vec2(2, 2), Vec2(3, 3), Vec2(12, 12), Vec2(20, 20)}) walk(p, 1);
    // On from the first into the second with no leave between; every second move inside responds.
    EXPECT_EQ(got, (std::vector<std::string>{"enter:0", "in:0", "in:0", "response:0", "in:1", "leave:0"}));

    // The entered target moves down when one before it goes; when it goes itself, it is forgotten.
    got.clear();
    walk({35, 5}, 5);
    t.remove(0);
    walk({20, 20}, 5);
    walk({35, 5}, 5);
    t.remove(1);
    walk({20, 20}, 5);
    EXPECT_EQ(got, (std::vector<std::string>{"enter:2", "in:2", "leave:1", "enter:1", "in:1"}));
    EXPECT_EQ(t.rects().size(), 1u);
    EXPECT_FALSE(t.add(Rect(5, 5, 10, 10))) << "an equal target is not added twice";
}

}  // namespace
