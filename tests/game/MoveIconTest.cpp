/*
 * Drives simulated touches through a running scene and checks which notifications a draggable icon
 * sends and in what order. The cell's touch listener and both icon callbacks append short strings
 * to one shared list, so a test compares a single expected sequence. A test presses, moves and
 * lifts through the fixture helpers, then reads that list or the icon's position. Entries pile up
 * until the list is cleared, so a check on the last step alone clears it just before.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/MoveIconSprite.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "node/Scene.h"
#include "platform/FileUtils.h"
#include "support/EngineFixture.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

using TT = MoveIconSprite::TouchEventType;
using RT = MoveIconSprite::RectEventType;
using Events = std::vector<std::string>;

// A hidden 60x60 icon at (100, 100) over a grid cell that claims every touch; the icon's box
// spans 70..130 on both axes.
class MoveIconTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = makeTempDir("move-icon");
        // The asset root must point at the temporary folder before the icon is created, because
        // the picture is asked for by its bare name.
        FileUtils::getInstance()->setAssetRoot(dir.string());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 60, 60, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 40, 200, 40, 255));
        ASSERT_EQ(IMG_SavePNG(s, (dir / "icon.png").string().c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(s);

        scene = Scene::create();
        runScene(scene);
        auto* cell = Node::create();
        scene->addChild(cell);
        auto* l = EventListenerTouchOneByOne::create();
        // The comma expression records the touch and then yields true, which claims it; without
        // the claim cell.ended would not be delivered.
        l->onTouchBegan = [this](Touch*, Event*) { return got.push_back("cell.began"), true; };
        l->onTouchEnded = [this](Touch*, Event*) { got.push_back("cell.ended"); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, cell);

        icon = MoveIconSprite::create("icon.png");
        ASSERT_NE(icon, nullptr);
        icon->setPosition(100, 100);
        icon->setVisible(false);
        scene->addChild(icon, 200);
        icon->setTouchEventCallBack(
            [this](MoveIconSprite*, TT type) { got.push_back("T" + std::to_string(int(type))); });
        icon->setRectEventCallBack([this](MoveIconSprite*, int id, RT type) {
            got.push_back("R" + std::to_string(int(type)) + ":" + std::to_string(id));
        });
    }

    fs::path dir;
    Scene* scene = nullptr;
    MoveIconSprite* icon = nullptr;
    Events got;
};

// T1 MOVED, T2 ENDED, T3 ENDED_INSIDE, T4 ENDED_OUTSIDE, T5 CANCELED (BEGAN, 0, is never sent);
// R0 ENTER, R1 MOVE_IN, R2 RESPONSE, R3 END_IN, R4 LEAVE.
TEST_F(MoveIconTest, EventSequences) {
    struct Case {
        const char* name;
        std::function<void()> script;
        Events want;
    };
    const Rect target(300, 300, 100, 100);
    const std::vector<Case> cases = {
        {"a tap far from the hidden icon",
         [this] { tap(Vec2(500, 800)); },
         {"cell.began", "T2", "T4", "cell.ended"}},
        {"a tap on the icon's box",
         [this] { tap(Vec2(110, 120)); },
         {"cell.began", "T2", "T3", "cell.ended"}},
        {"a drop inside the target",
         [this] {
             // The first move into the target gives R0, R1 and R2 at once, the second gives R1 and
             // R2 without a new R0, and lifting inside adds R3.
             down(Vec2(100, 100));
             move(Vec2(340, 350));
             move(Vec2(350, 350));
             up(Vec2(350, 350));
         },
         {"cell.began", "T1", "R0:0", "R1:0", "R2:0", "T1", "R1:0", "R2:0", "T2", "T3", "R3:0",
          "cell.ended"}},
        {"dragged out again and dropped outside",
         [this] {
             down(Vec2(100, 100));
             move(Vec2(350, 350));
             move(Vec2(200, 200));
             up(Vec2(200, 200));
         },
         {"cell.began", "T1", "R0:0", "R1:0", "R2:0", "T1", "R4:0", "T2", "T3", "cell.ended"}},
        {"a cancel",
         [this] {
             down(Vec2(100, 100));
             // The queued cancel is delivered when the next frame runs. The cell has no cancel
             // handler, so it adds nothing after T5.
             Director::getInstance()->queueTouch(Director::TouchPhase::Cancelled, Vec2());
             frames(1);
         },
         {"cell.began", "T5"}},
        {"event flag off: nothing claimed, nothing sent",
         [this] {
             icon->setEventAble(false);
             tap(Vec2(110, 120));
         },
         {"cell.began", "cell.ended"}},
        {"drag flag off: no moves",
         [this] {
             // With dragging off the icon stays at (100, 100), so a lift at (350, 350) falls
             // outside its 70..130 box and ends in T4.
             icon->setDragAble(false);
             down(Vec2(100, 100));
             move(Vec2(350, 350));
             up(Vec2(350, 350));
         },
         {"cell.began", "T2", "T4", "cell.ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one icon, and some switch its flags off or drag it away, so all of that
        // is put back here. Clearing the rectangles before adding the target gives it id 0 in each
        // pass.
        icon->setPosition(100, 100);
        icon->setEventAble(true);
        icon->setDragAble(true);
        icon->removeAllRect();
        icon->addResponseRect(target);
        got.clear();
        c.script();
        seconds(0.5);  // the icon has no timers: nothing more may come
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(MoveIconTest, DragPointFollowsThePreviousLocation) {
    icon->setDragPoint(Vec2(0.5f, 0));
    down(Vec2(400, 400));
    EXPECT_EQ(icon->getPosition(), Vec2(100, 100));  // no snap on began
    // The previous location is (400, 400) and the drag point is the middle of the bottom edge, so
    // the centre of the 60-high icon lands 30 above it, at y 430.
    move(Vec2(410, 420));
    EXPECT_EQ(icon->getPosition(), Vec2(400, 430));  // drag point (0.5, 0) at (400, 400)
    up(Vec2(410, 420));
}

TEST_F(MoveIconTest, RemovingTheEnteredTargetLeavesNoStaleId) {
    icon->addResponseRect(Rect(0, 0, 50, 50));
    icon->addResponseRect(Rect(300, 300, 100, 100));
    down(Vec2(100, 100));
    move(Vec2(350, 350));  // enters id 1
    // Removing id 0 renumbers the entered rectangle from 1 to 0. The next move must report it as
    // R1:0 with no second R0, and leaving it gives R4:0.
    icon->removeRectById(0);
    move(Vec2(360, 350));
    move(Vec2(200, 200));
    EXPECT_EQ(got, (Events{"cell.began", "T1", "R0:1", "R1:1", "R2:1", "T1", "R1:0", "R2:0", "T1", "R4:0"}));
    icon->removeAllRect();
    icon->addResponseRect(Rect(300, 300, 100, 100));
    move(Vec2(350, 350));
    // Here the entered rectangle itself goes, so moving away must give no R4 for it.
    icon->removeRectById(0);
    got.clear();
    move(Vec2(200, 200));
    EXPECT_EQ(got, (Events{"T1"}));
    up(Vec2(200, 200));
}

TEST_F(MoveIconTest, OneListenerRemovedWithTheIcon) {
    auto* d = Director::getInstance()->getEventDispatcher();
    const size_t before = d->listenerCount();
    icon->removeFromParent();
    frames(1);  // the pool lets go of the new icon
    EXPECT_EQ(d->listenerCount(), before - 1);
    got.clear();
    tap(Vec2(110, 120));
    EXPECT_EQ(got, (Events{"cell.began", "cell.ended"}));
}

}  // namespace
