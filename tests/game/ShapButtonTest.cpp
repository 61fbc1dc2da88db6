/*
 * Taps a button whose touchable area follows the alpha of its picture, and compares the order of
 * the events it reports. The fixture paints the test picture itself, writes it to a temporary
 * asset folder and stands the button above a plain node with its own touch listener. Both the
 * button's callback and that listener append to one list, so a single comparison shows who claimed
 * a touch and what followed. Picture pixels are turned into screen points by one helper, which
 * ties the painted areas to the places tapped.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/ShapButtonE.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "node/Scene.h"
#include "platform/FileUtils.h"
#include "support/EngineFixture.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

using TT = ShapButtonE::TouchEventType;
using Events = std::vector<std::string>;

// The button stands at (320, 480), 100x100: its box spans x 270..370 and y 430..530.
Vec2 pixel(int col, int row) {
    // Picture rows run down from the top while screen y runs up, hence the subtraction. The half
    // steps aim at the middle of a pixel: column 80, row 80 gives (350.5, 449.5).
    return Vec2(270 + col + 0.5f, 530 - row - 0.5f);
}

class ShapButtonTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = makeTempDir("shap-button");
        // Must come before the button is created, since "shape.png" is looked up under this root.
        FileUtils::getInstance()->setAssetRoot(dir.string());
        // Opaque with a transparent hole in the middle; in the top rows, strips of alpha 25 and 26.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                uint8_t a = 255;
                // The hole covers columns and rows 40 to 59, so pixel(50, 50) falls inside it and
                // pixel(80, 80) on opaque picture.
                if (x >= 40 && x < 60 && y >= 40 && y < 60) a = 0;
                if (y < 10 && x < 20) a = uint8_t(x < 10 ? 25 : 26);
                const uint8_t px[4] = {40, 40, 200, a};
                // Rows are stepped by the surface's pitch because a row may be longer in memory
                // than its 400 bytes of pixels.
                std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, px, 4);
            }
        ASSERT_EQ(IMG_SavePNG(s, (dir / "shape.png").string().c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(s);

        scene = Scene::create();
        runScene(scene);
        auto* below = Node::create();
        scene->addChild(below);
        auto* l = EventListenerTouchOneByOne::create();
        // The comma expression records the touch and then returns true, so this listener claims
        // whatever the button lets through.
        l->onTouchBegan = [this](Touch*, Event*) { return got.push_back("below"), true; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, below);

        button = ShapButtonE::create("shape.png");
        ASSERT_NE(button, nullptr);
        button->setPosition(320, 480);
        scene->addChild(button);
        // Events are recorded by their enum number, so changing the order of TouchEventType
        // changes the expected strings.
        button->touchCallback = [this](ShapButtonE*, TT type) {
            got.push_back("T" + std::to_string(int(type)));
        };
    }

    fs::path dir;
    Scene* scene = nullptr;
    ShapButtonE* button = nullptr;
    Events got;
};

// T0 BEGAN, T1 LONG_TOUCH, T2 MOVED, T3 ENDED, T4 ENDED_OUTSIDE, T5 ENDED_INSIDE, T6 CANCELED.
TEST_F(ShapButtonTest, EventSequences) {
    struct Case {
        const char* name;
        float longTouchTime;
        std::function<void()> script;
        Events want;
    };
    const Vec2 at = pixel(80, 80);
    const std::vector<Case> cases = {
        {"tap", 0.3f, [&] { tap(at); }, {"T0", "T3", "T5"}},
        {"released outside",
         0.3f,
         [&] {
             down(at);
             move(Vec2(500, 480));
             up(Vec2(500, 480));
         },
         {"T0", "T2", "T3", "T4"}},
        {"held past the default 0.3 s",
         0.3f,
         [&] {
             down(at);
             seconds(0.4);
             up(at);
         },
         {"T0", "T1", "T3", "T5"}},
        {"long-touch time 1.0, held 0.9 s",
         1.0f,
         [&] {
             down(at);
             seconds(0.9);
             up(at);
         },
         {"T0", "T3", "T5"}},
        {"cancelled, never ended",
         0.3f,
         [&] {
             down(at);
             // The cancel follows within the default 0.3 s, so no T1 is expected between T0 and
             // T6.
             Director::getInstance()->queueTouch(Director::TouchPhase::Cancelled, Vec2());
             frames(1);
         },
         {"T0", "T6"}},
        {"hidden still answers",
         0.3f,
         [&] {
             button->setVisible(false);
             tap(at);
         },
         {"T0", "T3", "T5"}},
        {"in the hole: refused, reaches below", 0.3f, [&] { tap(pixel(50, 50)); }, {"below"}},
        {"alpha 25 refused", 0.3f, [&] { tap(pixel(5, 5)); }, {"below"}},
        {"alpha 26 claimed", 0.3f, [&] { tap(pixel(15, 5)); }, {"T0", "T3", "T5"}},
        {"the box's right edge names no pixel", 0.3f, [&] { tap(Vec2(370, pixel(0, 70).y)); }, {"below"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the hidden case, which would otherwise leave the button invisible for the rows
        // after it.
        button->setVisible(true);
        button->setLongTouchTime(c.longTouchTime);
        got.clear();
        c.script();
        // Waits past the longest long-touch time in the table, 1.0 s, so a timer still running
        // after release would show up as a stray T1.
        seconds(1.2);
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(ShapButtonTest, ReplacedPictureIsTestedByItsOwnPixels) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 255));
    ASSERT_EQ(IMG_SavePNG(s, (dir / "full.png").string().c_str()), 0);
    SDL_FreeSurface(s);
    // The tap below lands where shape.png has its hole; it is claimed only if the alpha data was
    // replaced together with the texture.
    button->setTextureAndImageData("full.png");
    tap(pixel(50, 50));
    EXPECT_EQ(got, (Events{"T0", "T3", "T5"}));
}

TEST_F(ShapButtonTest, NoCallbackNoEventsAndOneListenerRemovedWithTheButton) {
    auto* d = Director::getInstance()->getEventDispatcher();
    // Counted while the button is still in the scene, so the drop of exactly one after its removal
    // is the button's own listener.
    const size_t before = d->listenerCount();
    button->touchCallback = nullptr;
    tap(pixel(80, 80));
    seconds(0.5);
    EXPECT_TRUE(got.empty());  // claimed (nothing below) but silent
    button->removeFromParent();
    frames(1);
    EXPECT_EQ(d->listenerCount(), before - 1);
    // The same point that was silent before now reaches the node below, which shows the button no
    // longer claims it.
    tap(pixel(80, 80));
    EXPECT_EQ(got, (Events{"below"}));
}

}  // namespace
