#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "director/Director.h"
#include "director/GLView.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "node/SpriteFrame.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "scene/DefaultScene.h"
#include "screen/CMVisibleRect.h"
#include "support/EngineFixture.h"

using namespace eng;
using nlohmann::json;

namespace {

class SplashTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        useAssetPack();
        studio::CMVisibleRect::setupVisibleRect(640, 960);
    }
    void TearDown() override {
        // The placement helper is process-wide: leave it as every other test expects it.
        Director::getInstance()->setOpenGLView(GLView::create(Size(640, 960)));
        studio::CMVisibleRect::setupVisibleRect(640, 960);
        EngineFixture::TearDown();
    }
    std::vector<Sprite*> sprites(Node* layer) const {
        std::vector<Sprite*> out;
        for (Node* c : layer->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(c)) out.push_back(s);
        return out;
    }
};

TEST_F(SplashTest, SheetsAreCutRowByRowFromTheTop) {
    struct Case {
        int rows, cols, frames, width, height;
        std::vector<std::pair<int, Rect>> probes;  // frame index -> its rectangle
    };
    const std::vector<Case> cases = {
        // left / right 1: 8 frames from the top row, 7 from the bottom one.
        {2,
         8,
         15,
         640,
         160,
         {{0, Rect(0, 0, 80, 80)},
          {7, Rect(560, 0, 80, 80)},
          {8, Rect(0, 80, 80, 80)},
          {14, Rect(480, 80, 80, 80)}}},
        // eye and right 2: three full rows.
        {3, 6, 18, 360, 180, {{6, Rect(0, 60, 60, 60)}, {17, Rect(300, 120, 60, 60)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height * 4, 255);
        auto* sheet = new Texture2D();
        ASSERT_TRUE(sheet->initWithData(pixels.data(), c.width, c.height));
        auto frames = DefaultScene::cutSheet(sheet, c.rows, c.cols, c.frames);
        ASSERT_EQ(frames.size(), static_cast<size_t>(c.frames));
        for (auto& [index, rect] : c.probes) {
            EXPECT_EQ(frames[index]->getRect().origin, rect.origin) << "frame " << index;
            EXPECT_EQ(frames[index]->getRect().size, rect.size) << "frame " << index;
            EXPECT_EQ(frames[index]->getTexture(), sheet);
        }
        // A grid that cannot hold the count cuts nothing, with one line.
        EXPECT_TRUE(DefaultScene::cutSheet(sheet, c.rows, c.cols, c.rows * c.cols + 1).empty());
        sheet->release();
    }
    EXPECT_EQ(countLogged("cannot hold"), 2);
    EXPECT_TRUE(DefaultScene::cutSheet(nullptr, 2, 8, 15).empty());
}

TEST_F(SplashTest, PlacesOnTheCentredCanvasOfATallScreen) {
    Director::getInstance()->setOpenGLView(GLView::create(Size(640, 1136)));
    studio::CMVisibleRect::setupVisibleRect(640, 960);
    auto* layer = DefaultScene::create();
    ASSERT_NE(layer, nullptr);
    auto s = sprites(layer);
    ASSERT_EQ(s.size(), 4u);  // background, mascot, eye, left
    EXPECT_EQ(s[0]->getPosition(), Vec2(320, 568));
    EXPECT_EQ(s[1]->getPosition(), Vec2(320, 568));
    EXPECT_EQ(s[2]->getPosition(), Vec2(310, 658));
    EXPECT_EQ(s[3]->getPosition(), Vec2(66, 534));
}

TEST_F(SplashTest, TheCycleRebuildsTheOpeningWithFreshSprites) {
    Scene* scene = DefaultScene::scene();
    ASSERT_NE(scene, nullptr);
    runScene(scene);
    Node* layer = scene->getChildren().at(0);
    // Left 1.2 s, right 1 1.2 s, right 2 1.44 s: all six pictures are up just before the rebuild.
    seconds(3.8);
    auto before = sprites(layer);
    ASSERT_EQ(before.size(), 6u);
    EXPECT_EQ(before[5]->getPosition(), Vec2(510, 441));
    // The first eye has played out and holds its last frame.
    EXPECT_EQ(before[2]->getTextureRect().origin, Vec2(300, 120));
    seconds(0.1);
    auto after = sprites(layer);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[2]->getPosition(), Vec2(310, 570));
    EXPECT_EQ(after[3]->getPosition(), Vec2(66, 446));
    // A new eye, at the start of its sheet again.
    EXPECT_LT(after[2]->getTextureRect().origin.y, 60);
}

TEST_F(SplashTest, HomeReplacesTheSplashAtFiveSecondsAndTheSheetsLeaveMemory) {
    runScene(DefaultScene::scene());
    auto* cache = TextureCache::getInstance();
    EXPECT_NE(cache->getTextureForKey("default/left.png"), nullptr);
    seconds(5.0);
    int homeFrame = -1, splashExit = -1;
    bool loading = false;
    for (const auto& l : traceOf("scene")) {
        json j = json::parse(l);
        if (j["event"] == "init" && j["name"] == "HomeScene") homeFrame = j["frame"];
        if (j["event"] == "exit" && j["name"] == "DefaultScene") splashExit = j["frame"];
        if (j["name"] == "LoadingScene") loading = true;
    }
    EXPECT_EQ(homeFrame, 300);  // 5.0 s of 60 frames, counted from the launch frame
    EXPECT_EQ(splashExit, 300);
    EXPECT_FALSE(loading);
    for (const char* sheet : {"default/eye_animation.png", "default/left.png", "default/right1.png",
                              "default/right2.png", "default/loading.jpg"})
        EXPECT_EQ(cache->getTextureForKey(sheet), nullptr) << sheet;
}

}  // namespace
