/*
 * Plays scripted touches on a CGSprite and compares the events it reports with sequences written
 * out in full. The fixture puts a listening node under the sprite, so a test can tell a claimed
 * touch from one that fell through. Touch and target callbacks append short codes to one shared
 * list, which makes the order between the two kinds part of the check. Steps run through play(),
 * which by default also waits for late timers. Tables reuse one sprite, so the state a case
 * depends on has to be reset before its steps run.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/CGSprite.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "node/Scene.h"
#include "platform/FileUtils.h"
#include "support/EngineFixture.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

using TT = CGSprite::TouchEventType;
using RT = CGSprite::RectEventType;

// The sprite stands at (320, 480), 100x100, so its box spans x 270..370 and y 430..530.
constexpr float kLeft = 270, kTop = 530;

// A world point on the pixel at a column and a row counted from the top.
Vec2 pixel(int col, int row) {
    // The half lands the point in the middle of the pixel, away from rounding at its border. Rows
    // count down while world y grows upwards, hence the minus: pixel(80, 80) is (350.5, 449.5).
    return Vec2(kLeft + col + 0.5f, kTop - row - 0.5f);
}

// Alpha of "holed.png": opaque, a transparent 20x20 hole in the middle, and along the top rows
// strips at the alphas where the touch classes draw their line (15/16 here, 25/26 for the button).
uint8_t holedAlpha(int x, int y) {
    if (x >= 40 && x < 60 && y >= 40 && y < 60) return 0;
    // Each strip is ten columns wide, so pixel(5, 5) reads alpha 15 and pixel(15, 5) reads 16.
    if (y < 10 && x < 40) return uint8_t(x < 10 ? 15 : x < 20 ? 16 : x < 30 ? 25 : 26);
    return 255;
}

// One scripted input for play(). The point is read for Down, Move and Up, the seconds for Wait.
struct Step {
    enum Op { Down, Move, Up, Cancel, Wait } op;
    Vec2 p;
    double s = 0;
};
Step D(float x, float y) {
    return {Step::Down, Vec2(x, y)};
}
Step M(float x, float y) {
    return {Step::Move, Vec2(x, y)};
}
Step U(float x, float y) {
    return {Step::Up, Vec2(x, y)};
}
// The point is a filler: play() sends its own zero point with a cancel.
Step C() {
    return {Step::Cancel, Vec2()};
}
Step W(double s) {
    return {Step::Wait, Vec2(), s};
}

class TouchSpriteTest : public testing_support::EngineFixture {
protected:
    // The order matters: the asset root and the pictures must be in place before the sprite is
    // created by file name, and the scene must run before touches can reach its nodes.
    void SetUp() override {
        EngineFixture::SetUp();
        dir = makeTempDir("touch-sprite");
        FileUtils::getInstance()->setAssetRoot(dir.string());
        writePng("box.png", [](int, int) { return uint8_t(255); });
        writePng("holed.png", holedAlpha);

        scene = Scene::create();
        runScene(scene);
        // The node below: it claims whatever reaches it.
        below = Node::create();
        // Added before the sprite at the same depth, so the sprite is drawn later and asked first.
        // This node hears a touch when the sprite lets it pass.
        scene->addChild(below);
        auto* l = EventListenerTouchOneByOne::create();
        // The comma counts the touch and then returns true, which claims it.
        l->onTouchBegan = [this](Touch*, Event*) { return ++belowGot, true; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, below);

        sprite = CGSprite::create("box.png");
        // A failed assertion here ends SetUp, and GoogleTest then skips the test body, so tests
        // may use the sprite without a null check.
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(320, 480);
        scene->addChild(sprite);
        sprite->setTouchEventCallBack([this](CGSprite* s, TT type, Touch* touch) {
            EXPECT_EQ(s, sprite);
            // Timer events carry no touch; every other event carries it.
            EXPECT_EQ(touch == nullptr, type == TT::CLICK || type == TT::LONG_TOUCH);
            // The code is the numeric value of the enumerator, so reordering the enum changes the
            // expected strings in the tests below.
            got.push_back("T" + std::to_string(int(type)));
        });
        sprite->setCloseDistance(-1);  // near events only where a test asks for them
    }

    // `alpha` is asked once per pixel with the row counted from the top. The assertions need a
    // void function, and a failure in here does not return from the caller.
    void writePng(const std::string& name, const std::function<uint8_t(int, int)>& alpha) {
        // RGBA32 names the byte order in memory on either endianness, which is why four bytes can
        // be copied as they stand.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                // Rows are stepped by pitch, because SDL may pad a row beyond its 400 bytes of
                // pixels.
                uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                const uint8_t px[4] = {200, 40, 40, alpha(x, y)};
                std::memcpy(p, px, 4);
            }
        int rc = IMG_SavePNG(s, (dir / name).string().c_str());
        // Freed before the check, since a failing ASSERT returns at once and would leak the
        // surface.
        SDL_FreeSurface(s);
        ASSERT_EQ(rc, 0) << SDL_GetError();
    }

    // Target events share the list with touch events. It is a separate call because one test needs
    // a stretch without this callback.
    void recordRects() {
        sprite->setRectEventCallBack([this](CGSprite*, int id, RT type) {
            got.push_back("R" + std::to_string(int(type)) + ":" + std::to_string(id));
        });
    }

    // `settle` lets every pending timer run out afterwards; without it a touch may stay down.
    void play(const std::vector<Step>& steps, bool settle = true) {
        for (const Step& s : steps) {
            switch (s.op) {
                case Step::Down:
                    down(s.p);
                    break;
                case Step::Move:
                    move(s.p);
                    break;
                case Step::Up:
                    up(s.p);
                    break;
                case Step::Cancel:
                    // The cancel is only queued here; the frame that follows delivers it.
                    Director::getInstance()->queueTouch(Director::TouchPhase::Cancelled, Vec2());
                    frames(1);
                    break;
                case Step::Wait:
                    seconds(s.s);
                    break;
            }
        }
        // 0.6 s outlasts both the 0.05 s click delay and the hold after which a long touch is
        // sent. A late event therefore lands in the list of its own case, not in the next one.
        if (settle) seconds(0.6);
    }

    fs::path dir;
    // These pointers do not own anything: the nodes live as long as the scene graph holds them.
    Scene* scene = nullptr;
    Node* below = nullptr;
    // Touches that got past the sprite. Tables set it back to 0 before each case.
    int belowGot = 0;
    CGSprite* sprite = nullptr;
    // Event codes in order of arrival, "T" for touch and "R" for target events. It keeps growing
    // across play() calls until a test clears it.
    std::vector<std::string> got;
};

using Events = std::vector<std::string>;

// T0 BEGAN, T1 CLICK, T2 LONG_TOUCH, T3 MOVED, T4 ENDED, T5 ENDED_INSIDE, T6 ENDED_OUTSIDE, T7 CANCELED.
TEST_F(TouchSpriteTest, TouchSequences) {
    struct Case {
        const char* name;
        // Runs after the common reset, so it states just what differs from a visible, enabled,
        // draggable sprite at (320, 480).
        std::function<void(CGSprite*)> setup;
        std::vector<Step> steps;
        Events want;
        bool reachesBelow;
    };
    auto fixed = [](CGSprite* s) { s->setDragAble(false); };
    // Empty because the loop has already switched dragging on.
    auto draggable = [](CGSprite*) {};
    // A fixed sprite keeps its box at x 270..370, so a release at 500 is outside (T6), while a
    // dragged one has brought its box along and ends inside (T5). For a draggable sprite the click
    // depends on the distance from the start: 324 is 4 points from 320 and clicks, 370 is 50 away
    // and does not.
    const std::vector<Case> cases = {
        {"tap of 0.1 s on a fixed sprite clicks 0.05 s after the end",
         fixed,
         {D(320, 480), W(0.1), U(320, 480)},
         {"T0", "T4", "T5", "T1"},
         false},
        {"held 0.2 s: no click", fixed, {D(320, 480), W(0.2), U(320, 480)}, {"T0", "T4", "T5"}, false},
        {"held 0.5 s: long touch before the end",
         fixed,
         {D(320, 480), W(0.5), U(320, 480)},
         {"T0", "T2", "T4", "T5"},
         false},
        {"fixed sprite released outside still clicks",
         fixed,
         {D(320, 480), M(500, 480), U(500, 480)},
         {"T0", "T4", "T6", "T1"},
         false},
        {"cancel clicks too", fixed, {D(320, 480), C()}, {"T0", "T7", "T1"}, false},
        {"dragged away: moves, no click",
         draggable,
         {D(320, 480), M(370, 480), U(370, 480)},
         {"T0", "T3", "T4", "T5"},
         false},
        {"dragged back within 5 points clicks",
         draggable,
         {D(320, 480), M(360, 480), M(324, 480), U(324, 480)},
         {"T0", "T3", "T3", "T4", "T5", "T1"},
         false},
        {"long touch lands among the moves of a drag",
         draggable,
         {D(320, 480), M(330, 480), W(0.45), M(340, 480), U(340, 480)},
         {"T0", "T3", "T2", "T3", "T4", "T5"},
         false},
        {"outside the box: not claimed", draggable, {D(371, 480), U(371, 480)}, {}, true},
        {"hidden: not claimed",
         [](CGSprite* s) { s->setVisible(false); },
         {D(320, 480), U(320, 480)},
         {},
         true},
        {"hidden parent does not count",
         [this](CGSprite*) { scene->setVisible(false); },
         {D(320, 480), W(0.1), U(320, 480)},
         {"T0", "T4", "T5", "T1"},
         false},
        {"event flag off: not claimed",
         [](CGSprite* s) { s->setEventAble(false); },
         {D(320, 480), U(320, 480)},
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what earlier setups did to the shared sprite and scene. It must come before
        // c.setup, or it would wipe out the case's own settings.
        sprite->setDragAble(true);
        sprite->setVisible(true);
        sprite->setEventAble(true);
        scene->setVisible(true);
        sprite->setPosition(320, 480);
        got.clear();
        belowGot = 0;
        c.setup(sprite);
        play(c.steps);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(belowGot > 0, c.reachesBelow);
    }
}

TEST_F(TouchSpriteTest, DragPointIsSnappedUnderTheFingerAndTrailsByOneMove) {
    // The anchor is (0.5, 0.5) and the picture 100x100, so the sprite stands 100 * (0.5 - 0.25) =
    // 25 above the finger and 0 beside it: (300, 500) gives (300, 525).
    sprite->setDragPoint(Vec2(0.5f, 0.25f));
    down(Vec2(300, 500));
    // (w * (anchor - drag) + finger): the drag point (0.5, 0.25) of the picture sits on the finger.
    EXPECT_EQ(sprite->getPosition(), Vec2(300, 525));
    move(Vec2(310, 510));
    // Two moves are needed to show the lag. The second one knows (310, 510) as its previous
    // location, and 510 + 25 gives y 535; the finger itself is already at (330, 520).
    move(Vec2(330, 520));
    EXPECT_EQ(sprite->getPosition(), Vec2(310, 535));  // placed from the previous location
    up(Vec2(330, 520));
}

TEST_F(TouchSpriteTest, PixelModeClaimsOnlyOpaquePixels) {
    sprite->setPixelAble(true);
    sprite->setTextureAndImage("holed.png");
    struct Case {
        const char* name;
        Vec2 at;
        bool claimed;
    };
    // The limit lies between 15 and 16: alpha 16 already claims. The edge points fall one past the
    // last index: x 370 would be column 100 and y 430 row 100, while valid ones run 0..99.
    const std::vector<Case> cases = {
        {"opaque", pixel(80, 80), true},
        {"in the hole", pixel(50, 50), false},
        {"alpha 15", pixel(5, 5), false},
        {"alpha 16", pixel(15, 5), true},
        // The box includes its edges; their points name no pixel of the picture, and reading
        // them as one would take the next row's first pixel or run past the data.
        {"right edge", Vec2(kLeft + 100, pixel(0, 70).y), false},
        {"bottom edge", Vec2(pixel(70, 0).x, kTop - 100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        got.clear();
        belowGot = 0;
        // A hold of 0.05 s is short enough to click in box mode, so a missing T1 is due to pixel
        // mode and not to the timing.
        play({D(c.at.x, c.at.y), W(0.05), U(c.at.x, c.at.y)});
        // Pixel mode never clicks.
        EXPECT_EQ(got, c.claimed ? (Events{"T0", "T4", "T5"}) : Events{});
        EXPECT_EQ(belowGot > 0, !c.claimed);
    }
}

TEST_F(TouchSpriteTest, PixelModeWithAPictureThatCannotBeReadClaimsNothing) {
    sprite->setPixelAble(true);
    sprite->setTextureAndImage("missing.png");
    // The point is the middle of the box, which box mode would claim. Without readable pixels the
    // touch goes on to the node below.
    play({D(320, 480), U(320, 480)});
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(belowGot, 1);
}

// R0 ENTER, R1 MOVE_IN, R2 RESPONSE, R3 END_IN, R4 LEAVE (ids after the colon).
TEST_F(TouchSpriteTest, TargetSequences) {
    struct Case {
        const char* name;
        // Moves inside a target that pass without a response before one is sent; 0 responds on
        // each of them.
        int responseCount;
        std::vector<Rect> targets;
        std::vector<Step> steps;
        Events want;
    };
    // The two share the edge x = 600, and a jump from 420 to 650 passes from one to the other with
    // no move outside both.
    const Rect a(400, 400, 200, 200), b(600, 400, 100, 200);
    // With count 2, the moves to 420 and 421 are skipped, 422 responds and 423 starts counting
    // again. In the touching pair the second target gets no ENTER, so the remembered id stays 0
    // and LEAVE reports 0. Cases that return to 320 end with T1, because the release is back at
    // the starting point.
    const std::vector<Case> cases = {
        {"enter, respond on every move, drop inside",
         0,
         {a},
         {D(320, 480), M(420, 480), M(430, 480), U(430, 480)},
         {"T0", "T3", "R0:0", "R1:0", "R2:0", "T3", "R1:0", "R2:0", "T4", "T5", "R3:0"}},
        {"response count 2 responds on every third move inside",
         2,
         {a},
         {D(320, 480), M(420, 480), M(421, 480), M(422, 480), M(423, 480), U(423, 480)},
         {"T0", "T3", "R0:0", "R1:0", "T3", "R1:0", "T3", "R1:0", "R2:0", "T3", "R1:0", "T4", "T5", "R3:0"}},
        {"drag out of the target and drop outside",
         0,
         {a},
         {D(320, 480), M(420, 480), M(320, 480), U(320, 480)},
         {"T0", "T3", "R0:0", "R1:0", "R2:0", "T3", "R4:0", "T4", "T5", "T1"}},
        {"straight into a touching target: no leave, leave names the first",
         0,
         {a, b},
         {D(320, 480), M(420, 480), M(650, 480), M(320, 480), U(320, 480)},
         {"T0", "T3", "R0:0", "R1:0", "R2:0", "T3", "R1:1", "R2:1", "T3", "R4:0", "T4", "T5", "T1"}},
        {"the second target of the list",
         0,
         {a, b},
         {D(320, 480), M(650, 480), U(650, 480)},
         {"T0", "T3", "R0:1", "R1:1", "R2:1", "T4", "T5", "R3:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->setPosition(320, 480);
        // Also drops the entered state. The first case ends inside its target, and a state carried
        // over would cost the next case its R0:0.
        sprite->removeAllRect();
        for (const Rect& r : c.targets) sprite->addResponseRect(r);
        sprite->setResponsCount(c.responseCount);
        recordRects();
        got.clear();
        play(c.steps);
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(TouchSpriteTest, TargetStateOutlivesTheTouch) {
    sprite->addResponseRect(Rect(400, 400, 200, 200));
    recordRects();
    // Dropped inside the target, so the sprite is still counted as entered when the touch ends.
    play({D(320, 480), M(420, 480), U(420, 480)});
    got.clear();
    // The next drag starts inside: no new ENTER, and leaving names the target.
    play({D(420, 480), M(430, 480), M(300, 480), U(300, 480)});
    EXPECT_EQ(got, (Events{"T0", "T3", "R1:0", "R2:0", "T3", "R4:0", "T4", "T5"}));
}

TEST_F(TouchSpriteTest, FixedSpriteSendsNoMovesAndNoTargetMoves) {
    sprite->setDragAble(false);
    sprite->addResponseRect(Rect(400, 400, 200, 200));
    recordRects();
    // The finger ends inside the target but the sprite stays at 320, so no target event is due.
    // The release at 420 is outside the box, which ends at 370, and a fixed sprite clicks even so.
    play({D(320, 480), M(420, 480), U(420, 480)});
    EXPECT_EQ(got, (Events{"T0", "T4", "T6", "T1"}));
    EXPECT_EQ(sprite->getPosition(), Vec2(320, 480));
}

// R5 CLOSE, R6 CLOSE_LEAVE.
TEST_F(TouchSpriteTest, NearEventsLatchUntilClearedOrLeft) {
    sprite->setCloseDistance(50);
    sprite->addResponseRect(Rect(490, 470, 20, 20));  // centre (500, 480)
    recordRects();
    // 450 is exactly 50 from the centre and already counts as near; 460 is nearer still but the
    // latch keeps it silent. The touch stays down for the second play(), and settling here would
    // add a long touch to the list.
    play({D(320, 480), M(450, 480), M(460, 480)}, false);
    EXPECT_EQ(got, (Events{"T0", "T3", "R5:0", "T3"}));
    got.clear();
    // With the latch cleared, the next move within range, 35 points away at 465, reports CLOSE a
    // second time.
    sprite->clearCloseJudge();
    play({M(465, 480), M(300, 480), U(300, 480)});
    EXPECT_EQ(got, (Events{"T3", "R5:0", "T3", "R6:0", "T4", "T5"}));
}

TEST_F(TouchSpriteTest, NearTestRunsWithoutARectCallback) {
    sprite->setCloseDistance(50);
    sprite->addResponseRect(Rect(490, 470, 20, 20));
    play({D(320, 480), M(450, 480)}, false);
    // No callback: nothing is sent, but the latch is taken, so a later callback sees only the leave.
    recordRects();
    play({M(300, 480), U(300, 480)});
    // The list was not cleared between the two play() calls, so it shows that no R5 was sent at
    // any point.
    EXPECT_EQ(got, (Events{"T0", "T3", "T3", "R6:0", "T4", "T5"}));
}

TEST_F(TouchSpriteTest, TargetsFromNodesAndTheirRemoval) {
    // Position and scale of the holder make local and world space differ: the second node stands
    // at 100 + 2 * 30 = 160 and its 10x20 becomes 20x40.
    auto* holder = Node::create();
    holder->setPosition(100, 200);
    holder->setScale(2);
    scene->addChild(holder);
    std::vector<Node*> nodes;
    for (int i = 0; i < 3; ++i) {
        auto* n = Node::create();
        n->setContentSize(Size(10, 20));
        n->setPosition(30.0f * i, 0);
        holder->addChild(n);
        nodes.push_back(n);
        sprite->addResponseRectByNode(n);
    }
    sprite->addResponseRectByNode(nodes[0]);  // an equal one is skipped silently
    ASSERT_EQ(sprite->getResponseRects().size(), 3u);
    EXPECT_EQ(sprite->getResponseRects()[1], Rect(160, 200, 20, 40));  // world space

    // Ids are positions in the list, so removing 1 moves the third target down to id 1. An id past
    // the end gives null on lookup and is ignored on removal.
    sprite->removeRectById(1);
    EXPECT_EQ(sprite->getRectNodeById(0), nodes[0]);
    EXPECT_EQ(sprite->getRectNodeById(1), nodes[2]);
    EXPECT_EQ(sprite->getRectNodeById(2), nullptr);
    sprite->removeRectById(5);
    EXPECT_EQ(sprite->getResponseRects().size(), 2u);
    // Takes away the node but keeps the rectangle. The slot is emptied and not closed up,
    // otherwise id 0 would now name nodes[2].
    sprite->removeRectNodeById(0);
    EXPECT_EQ(sprite->getRectNodeById(0), nullptr);
    EXPECT_EQ(sprite->getResponseRects().size(), 2u);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(TouchSpriteTest, DuplicateRectangleLogsOnce) {
    sprite->addResponseRect(Rect(1, 2, 3, 4));
    sprite->addResponseRect(Rect(1, 2, 3, 4));
    EXPECT_EQ(sprite->getResponseRects().size(), 1u);
    EXPECT_EQ(countLogged("This rect is already exist. Please do not add it again!"), 1);
}

TEST_F(TouchSpriteTest, RemovingTargetsLeavesNoStaleIdInLaterEvents) {
    // Near events can come from the last part alone: the centre of b is (500, 500), more than 70
    // points from any position the sprite is dragged to.
    sprite->setCloseDistance(50);
    const Rect a(0, 0, 100, 100), b(400, 400, 200, 200), near(490, 470, 20, 20);
    recordRects();

    // The entered target moves down the list: later events name its new id.
    sprite->addResponseRect(a);
    sprite->addResponseRect(b);
    play({D(320, 480), M(420, 480)}, false);
    // Removed in mid-drag: b was entered as id 1 and becomes id 0.
    sprite->removeRectById(0);
    got.clear();
    play({M(430, 480), M(300, 480), U(300, 480)});
    EXPECT_EQ(got, (Events{"T3", "R1:0", "R2:0", "T3", "R4:0", "T4", "T5"}));

    // The entered target itself goes: no leave for an id that names nothing or another target.
    sprite->removeAllRect();
    sprite->setPosition(320, 480);
    sprite->addResponseRect(a);
    sprite->addResponseRect(b);
    play({D(320, 480), M(420, 480)}, false);
    sprite->removeRectById(1);
    got.clear();
    play({M(300, 480), U(300, 480)});
    EXPECT_EQ(got, (Events{"T3", "T4", "T5"}));

    // The same for the near latch.
    sprite->removeAllRect();
    sprite->setPosition(320, 480);
    sprite->addResponseRect(near);
    // Moves down to id 0 once the near target is removed, so a stale latch on id 0 would name this
    // one by mistake.
    sprite->addResponseRect(Rect(900, 900, 10, 10));
    play({D(320, 480), M(450, 480)}, false);
    sprite->removeRectById(0);
    got.clear();
    play({M(300, 480), U(300, 480)});
    EXPECT_EQ(got, (Events{"T3", "T4", "T5"}));
}

TEST_F(TouchSpriteTest, PullBackOnRelease) {
    struct Case {
        const char* name;
        float scale;
        Vec2 finger;  // where the centre is dragged to
        Vec2 want;
    };
    // Offsets top 400, bottom 400, left 200, right 200; the picture is 100x100, anchor 0.5.
    const std::vector<Case> cases = {
        {"250 beyond the left edge", 1, Vec2(-200, 480), Vec2(50 - 200, 480)},
        {"150 beyond the left edge stays", 1, Vec2(-100, 480), Vec2(-100, 480)},
        {"beyond the right edge", 1, Vec2(900, 480), Vec2(640 - 50 + 200, 480)},
        {"beyond the top edge", 1, Vec2(320, 1400), Vec2(320, 960 - 50 + 400)},
        {"the left test scales the box edge", 2, Vec2(-10, 480), Vec2(0.5f * 100 * 2 - 200, 480)},
    };
    sprite->setNeedAdjustPostion(true);
    sprite->setAdjustPosOffset(400, 400, 200, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->setScale(c.scale);
        sprite->setPosition(320, 480);
        // The drag takes the sprite by its centre, so without a pull back the centre would rest
        // where the finger is released.
        play({D(320, 480), M(c.finger.x, c.finger.y), U(c.finger.x, c.finger.y)});
        EXPECT_EQ(sprite->getPosition(), c.want);
    }
}

TEST_F(TouchSpriteTest, EntryResetsTheResponsePointAndTakesTheParentsWorldCorner) {
    auto* parent = Node::create();
    parent->setContentSize(Size(200, 200));
    parent->setPosition(100, 50);
    auto* s = CGSprite::create("box.png");
    s->setAnchorPoint(Vec2(0, 0));
    // Set before entry to show that entering resets it. It has to be set again afterwards for the
    // position check.
    s->setResponsePoint(Vec2(1, 1));
    parent->addChild(s);
    scene->addChild(parent);  // enters here
    EXPECT_EQ(s->getResponsePoint(), Vec2(0, 0));
    s->setResponsePoint(Vec2(1, 1));
    s->setPosition(10, 20);
    // The terms are the parent's world corner, the sprite's own position and the response point
    // times the 100x100 size: (210, 170).
    EXPECT_EQ(s->getJudgePosition(), Vec2(100 + 10 + 100, 50 + 20 + 100));
}

TEST_F(TouchSpriteTest, OneListenerAtSceneGraphPriorityRemovedWithTheSprite) {
    auto* d = Director::getInstance()->getEventDispatcher();
    // The fixture's own nodes have listeners too, so counts are compared with this baseline.
    const size_t before = d->listenerCount();
    auto* front = CGSprite::create("box.png");
    // The listener exists from creation on, before the sprite has a parent.
    EXPECT_EQ(d->listenerCount(), before + 1);
    front->setPosition(320, 480);
    int frontGot = 0;
    front->setTouchEventCallBack([&](CGSprite*, TT type, Touch*) { frontGot += type == TT::BEGAN; });
    scene->addChild(front);  // drawn last, asked first, swallows
    play({D(320, 480), U(320, 480)});
    EXPECT_EQ(frontGot, 1);
    EXPECT_TRUE(got.empty());
    front->removeFromParent();  // the last reference goes
    EXPECT_EQ(d->listenerCount(), before);
    play({D(320, 480), U(320, 480)});
    EXPECT_EQ(got, (Events{"T0", "T4", "T5", "T1"}));
}

TEST_F(TouchSpriteTest, MissingPictureGivesNull) {
    // A file that cannot be found gives null and a log line, not a sprite without a picture.
    EXPECT_EQ(CGSprite::create("nothing-here.png"), nullptr);
    EXPECT_FALSE(logLines.empty());
}

}  // namespace
