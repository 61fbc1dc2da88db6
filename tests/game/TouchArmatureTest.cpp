/*
 * Checks how a CGArmature turns touches into a sequence of events, and how sprites take target
 * rectangles from its bones. SetUp writes a small skeleton and a picture to a temporary folder,
 * loads the skeleton, and places the model at (320, 480) above a plain node that also listens for
 * touches. The model's callback and that node's listener append to the same list, got, so one
 * comparison shows who answered and in what order.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "common/CGArmature.h"
#include "common/CGSprite.h"
#include "common/MoveIconSprite.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "platform/FileUtils.h"
#include "support/EngineFixture.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

using TT = CGArmature::TouchEventType;
using Events = std::vector<std::string>;

// A body larger than the touch rectangle, a scaled hand, and a bone that shows nothing.
const char* kExport = R"({
  "version": 1, "frameRate": 60,
  "armatures": [{
    "name": "toucher",
    "bones": [
      {"name": "body", "displays": [{"size": [400, 800]}]},
      {"name": "hand", "x": 50, "y": 60, "scaleX": 2, "scaleY": 1.5, "displays": [{"size": [20, 10]}]},
      {"name": "empty", "display": -1}
    ]
  }]
})";

// The home model's rectangle, in armature space, with the armature standing at (320, 480).
const Rect kTouchRect(-100, -120, 180, 450);
// Valid only while the model stands unscaled at (320, 480), as it does not follow a drag. The
// point (80, 330) becomes world (400, 810).
Vec2 armatureSpace(float x, float y) {
    return Vec2(320 + x, 480 + y);
}

class TouchArmatureTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = makeTempDir("touch-armature");
        // The root has to be set first, because the skeleton and the picture are loaded by bare
        // file name.
        FileUtils::getInstance()->setAssetRoot(dir.string());
        std::ofstream(dir / "toucher.json") << kExport;
        ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo("toucher.json"));
        // A picture for the sprites that take targets from bones.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 10, 10, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(IMG_SavePNG(s, (dir / "dot.png").string().c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(s);

        scene = Scene::create();
        runScene(scene);
        auto* below = Node::create();
        scene->addChild(below);
        auto* l = EventListenerTouchOneByOne::create();
        // This node lies under the model, so it hears a touch only when the model has not claimed
        // it. The comma expression is needed because push_back returns nothing and the listener
        // must return true.
        l->onTouchBegan = [this](Touch*, Event*) { return got.push_back("below"), true; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, below);

        model = CGArmature::create("toucher", kTouchRect);
        ASSERT_NE(model, nullptr);
        model->setPosition(320, 480);
        scene->addChild(model);
        model->setTouchEventCallBack(
            [this](CGArmature*, TT type) { got.push_back("T" + std::to_string(int(type))); });
    }
    void TearDown() override {
        // The data manager is a singleton, so the entry is removed before the next SetUp loads its
        // own.
        ArmatureDataManager::getInstance()->removeArmatureFileInfo("toucher.json");
        EngineFixture::TearDown();
    }

    fs::path dir;
    Scene* scene = nullptr;
    CGArmature* model = nullptr;
    Events got;
};

// T0 BEGAN, T1 LONG_TOUCH, T2 MOVED, T3 ENDED, T4 ENDED_INSIDE, T5 ENDED_OUTSIDE, T6 CANCELED.
TEST_F(TouchArmatureTest, EventSequences) {
    struct Case {
        const char* name;
        std::function<void()> script;
        Events want;
    };
    // The rectangle spans x from -100 to 80 and y from -120 to 330. So in is its top right corner,
    // which shows that the edge counts as inside, and out is one point beyond its left edge.
    const Vec2 in = armatureSpace(80, 330), out = armatureSpace(-101, 0);
    const std::vector<Case> cases = {
        {"tap inside the rectangle", [&] { tap(in); }, {"T0", "T3", "T4"}},
        {"started inside, released outside",
         [&] {
             down(in);
             move(out);
             up(out);
         },
         {"T0", "T3", "T5"}},
        {"held 0.5 s",
         [&] {
             down(in);
             seconds(0.5);
             up(in);
         },
         {"T0", "T1", "T3", "T4"}},
        {"cancelled",
         [&] {
             down(in);
             Director::getInstance()->queueTouch(Director::TouchPhase::Cancelled, Vec2());
             frames(1);
         },
         {"T0", "T6"}},
        // The body's picture covers this point, the rectangle does not.
        {"outside the rectangle, on the picture", [&] { tap(out); }, {"below"}},
        {"hidden still answers",
         [&] {
             model->setVisible(false);
             tap(in);
         },
         {"T0", "T3", "T4"}},
        {"dragged when draggable",
         [&] {
             model->setDragAble(true);
             down(in);
             // The rectangle travels with the model, so the finger is still on its corner at
             // release and T4 follows. Had it stayed behind, x = 110 would lie beyond its edge at
             // 80.
             move(in + Vec2(30, 0));
             up(in + Vec2(30, 0));
         },
         {"T0", "T2", "T3", "T4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier scripts hide the model, make it draggable or move it, so each case starts from a
        // reset state.
        model->setVisible(true);
        model->setDragAble(false);
        model->setPosition(320, 480);
        got.clear();
        c.script();
        // Longer than the 0.5 s hold that gives T1, so a timer left running after the release
        // would add a late event and fail the comparison.
        seconds(0.6);
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(TouchArmatureTest, DragMovesByTheDeltaOrHoldsTheDragPoint) {
    model->setDragAble(true);
    down(armatureSpace(0, 0));
    move(armatureSpace(10, 5));
    EXPECT_EQ(model->getPosition(), Vec2(330, 485));
    up(armatureSpace(10, 5));

    model->setDragPoint(Vec2(0.5f, 0.5f));
    const Size s = model->getContentSize();
    const Vec2 a = model->getAnchorPoint();
    down(Vec2(330, 485));
    move(Vec2(360, 500));
    // With a drag point set, the position is worked out from where the finger was before this
    // move, (330, 485), not from where it arrives. The size terms are the offset from the drag
    // point to the anchor, and vanish when the two coincide.
    EXPECT_EQ(model->getPosition(), Vec2(s.width * (a.x - 0.5f) + 330, s.height * (a.y - 0.5f) + 485));
    up(Vec2(360, 500));
}

TEST_F(TouchArmatureTest, DebugLayerCoversTheTouchRectangle) {
    model->setDebugMode(true);
    auto* layer = model->getDebugLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), model);
    EXPECT_EQ(layer->getLocalZOrder(), 200);
    EXPECT_EQ(layer->getOpacity(), 180);
    EXPECT_EQ(layer->getColor(), Color3B(255, 0, 0));
    const Size& size = layer->getContentSize();
    // The layer's own box starts at zero, so its transform must supply the offset: 320 - 100 = 220
    // and 480 - 120 = 360.
    EXPECT_EQ(layer->getNodeToWorldTransform().apply(Rect(0, 0, size.width, size.height)),
              Rect(320 - 100, 480 - 120, 180, 450));
    model->setTouchRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(layer->getContentSize(), Size(10, 10));
    // A new rectangle resizes the existing layer instead of making another, so a pointer obtained
    // earlier remains the current one.
    EXPECT_EQ(model->getDebugLayer(), layer);
}

TEST_F(TouchArmatureTest, UnknownNameGivesNullAndListenersLeaveWithTheArmature) {
    EXPECT_EQ(CGArmature::create("nobody", kTouchRect), nullptr);
    auto* d = Director::getInstance()->getEventDispatcher();
    const size_t before = d->listenerCount();
    model->removeFromParent();
    frames(1);
    // The model accounts for exactly one listener. With that gone, the same tap reaches the node
    // underneath, and model is not used again.
    EXPECT_EQ(d->listenerCount(), before - 1);
    got.clear();
    tap(armatureSpace(80, 330));
    EXPECT_EQ(got, (Events{"below"}));
}

TEST_F(TouchArmatureTest, BoneTargetIsTheDisplayAtTheSetupScale) {
    auto* sprite = CGSprite::create("dot.png");
    ASSERT_NE(sprite, nullptr);
    Bone* hand = model->getBone("hand");
    ASSERT_NE(hand, nullptr);
    sprite->addResponseRectByBone(hand);
    sprite->addResponseRectByBone(hand);  // an equal one is skipped silently
    ASSERT_EQ(sprite->getResponseRects().size(), 1u);
    // Without rotation, the display's drawn box in the world: origin at its lower-left corner,
    // size its content times the setup scale (2, 1.5).
    const Rect drawn = hand->getDisplayWorldBoundingBox();
    const Rect got = sprite->getResponseRects()[0];
    EXPECT_FLOAT_EQ(got.origin.x, drawn.origin.x);
    EXPECT_FLOAT_EQ(got.origin.y, drawn.origin.y);
    // The content of 20 by 10 is scaled to 20 * 2 = 40 and 10 * 1.5 = 15.
    EXPECT_EQ(got.size, Size(40, 15));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(TouchArmatureTest, BoneWithoutDisplayLogsAndAddsNothing) {
    auto* sprite = CGSprite::create("dot.png");
    auto* icon = MoveIconSprite::create("dot.png");
    ASSERT_TRUE(sprite && icon);
    Bone* empty = model->getBone("empty");
    ASSERT_NE(empty, nullptr);
    sprite->addResponseRectByBone(empty);
    icon->addResponseRectByBone(empty);
    sprite->addResponseRectByBone(nullptr);
    icon->addResponseRectByBone(nullptr);
    EXPECT_TRUE(sprite->getResponseRects().empty());
    EXPECT_TRUE(icon->getResponseRects().empty());
    // Four calls give two lines: both classes log a bone without a display, while a null bone is
    // skipped without a message.
    EXPECT_EQ(countLogged("bone \"empty\" shows no display node"), 2);
    EXPECT_EQ(logLines.size(), 2u);
}

}  // namespace
