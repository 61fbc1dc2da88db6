#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "bridge/HostBridge.h"
#include "common/GameData.h"
#include "common/GameHelper.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "render/Image.h"
#include "render/Texture2D.h"
#include "screen/CMVisibleRect.h"
#include "support/EngineFixture.h"

using namespace eng;

namespace {

class GameStateTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        useAssetPack();
        GameData::getInstance()->clearAllData();
    }
    // Clearing comes before the engine goes down, so that nodes the game data still holds are let
    // go while the engine is there.
    void TearDown() override {
        GameData::getInstance()->clearAllData();
        EngineFixture::TearDown();
    }
    GameData* data() { return GameData::getInstance(); }
};

// The test's own retain keeps the sprite alive through the releases, so its count can be read at
// each step. Counts are compared with a base because the count right after create() is not the
// point here.
TEST_F(GameStateTest, RetainingSettersKeepWhatTheyHoldAlive) {
    auto* sprite = Sprite::create();
    sprite->retain();
    unsigned base = sprite->getReferenceCount();
    data()->setMakeUpSprite(sprite);
    EXPECT_EQ(sprite->getReferenceCount(), base + 1);
    data()->setMakeUpSprite(sprite);  // the same value again: nothing
    EXPECT_EQ(sprite->getReferenceCount(), base + 1);
    data()->setMakeUpSprite(nullptr);
    EXPECT_EQ(sprite->getReferenceCount(), base);
    // A second retaining field, this time emptied by clearAllData() instead of by setting null.
    // The reference has to be given back and the pointer dropped.
    data()->setEyeShadowSprite(sprite);
    data()->clearAllData();
    EXPECT_EQ(sprite->getReferenceCount(), base);
    EXPECT_EQ(data()->getEyeShadowSprite(), nullptr);
    sprite->release();
}

// The fields do not share one default: the photo background goes back to 1, the model id and
// reward page to 0. Setting "hair" to 3 and then 5 leaves one entry with 5, as a later choice
// replaces the earlier one.
TEST_F(GameStateTest, ClearAllDataResetsEveryField) {
    data()->setModelId(3);
    data()->setPhotoBgId(4);
    data()->setMapInnerPos(Vec2(-120, 0));
    data()->setRewardPage(2);
    data()->setMakeUpData("hair", 3);
    data()->setMakeUpData("hair", 5);
    EXPECT_EQ(data()->getMakeUpDataMap(), (std::map<std::string, long>{{"hair", 5}}));
    data()->clearAllData();
    EXPECT_EQ(data()->getModelId(), 0);
    EXPECT_EQ(data()->getPhotoBgId(), 1);
    EXPECT_EQ(data()->getMapInnerPos(), Vec2::ZERO);
    EXPECT_EQ(data()->getRewardPage(), 0);
    EXPECT_TRUE(data()->getMakeUpDataMap().empty());
}

TEST_F(GameStateTest, KeptArmatureOutlivesItsScene) {
    auto* mgr = ArmatureDataManager::getInstance();
    // Either outcome will do: the file is loaded now, or it was loaded before and is still
    // registered.
    ASSERT_TRUE(mgr->addArmatureFileInfo("studio/animation/dress/plux_dressup.ExportJson") ||
                mgr->isFileLoaded("studio/animation/dress/plux_dressup.ExportJson"));
    auto* scene = Scene::create();
    runScene(scene);
    Armature* model = Armature::create("plux_dressup");
    ASSERT_NE(model, nullptr);
    scene->addChild(model);
    data()->setGameArmature(model);
    Director::getInstance()->replaceScene(Scene::create());
    frames(2);  // the old scene is gone
    ASSERT_EQ(data()->getGameArmature(), model);
    EXPECT_EQ(model->getParent(), nullptr);
    // The single reference left is the one the game data took. Without it the model would have
    // gone together with the scene, and the calls on it here would read freed memory.
    EXPECT_EQ(model->getReferenceCount(), 1u);
    data()->clearGameArmature();
    EXPECT_EQ(data()->getGameArmature(), nullptr);
}

TEST_F(GameStateTest, MakeupChoicesGoOnTheBonesInKeyOrderThroughDoubleSlashes) {
    auto* mgr = ArmatureDataManager::getInstance();
    mgr->addArmatureFileInfo("studio/animation/dress/plux_dressup.ExportJson");
    Armature* model = Armature::create("plux_dressup");
    ASSERT_NE(model, nullptr);
    data()->setMakeUpData("hair", 3);
    data()->setMakeUpData("earings", 2);
    data()->setMakeUpData("no_such_part", 1);
    data()->initMakeToDress(model, "content/makeup/");
    for (const char* key : {"hair", "earings"}) {
        SCOPED_TRACE(key);
        Bone* bone = model->getBone(std::string(key) + "_1");
        if (!bone) GTEST_SKIP() << "the pack has no bone " << key << "_1";
        auto* display = dynamic_cast<Sprite*>(bone->getDisplayRenderNode());
        ASSERT_NE(display, nullptr);
        ASSERT_NE(display->getTexture(), nullptr);
        EXPECT_NE(display->getTexture()->getPath().find(std::string("makeup/") + key + "/"),
                  std::string::npos);
    }
}

TEST_F(GameStateTest, MakeupChoicesTakeTheOnePartPictureFirstThenThePlainOne) {
    // Pictures told apart by their width: the one-part form 8 wide, the plain one 4.
    const std::string dir = makeTempDir("items");
    auto write = [&](const std::string& name, int w) {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        std::vector<uint8_t> raw(w * 4 * 4, 255);
        Image img;
        ASSERT_TRUE(img.initWithRawData(raw.data(), w, 4));
        ASSERT_TRUE(img.saveToFile(dir + "/" + name, false));
    };
    write("hair/3_1.png", 8);
    write("hair/3.png", 4);
    write("top/2.png", 4);
    auto* mgr = ArmatureDataManager::getInstance();
    mgr->addArmatureFileInfo("studio/animation/dress/plux_dressup.ExportJson");
    Armature* model = Armature::create("plux_dressup");
    ASSERT_NE(model, nullptr);
    data()->setMakeUpData("hair", 3);
    data()->setMakeUpData("top", 2);
    data()->initMakeToDress(model, dir + "/");
    const struct {
        const char* bone;
        const char* file;
        float width;
    } cases[] = {{"hair_1", "hair/3_1.png", 8}, {"top_1", "top/2.png", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bone);
        auto* display = dynamic_cast<Sprite*>(model->getBone(c.bone)->getDisplayRenderNode());
        ASSERT_NE(display, nullptr);
        ASSERT_NE(display->getTexture(), nullptr);
        EXPECT_NE(display->getTexture()->getPath().find(c.file), std::string::npos)
            << display->getTexture()->getPath();
        EXPECT_EQ(display->getContentSize().width, c.width);
    }
}

// Notes what the helper asks of the host: the number of saves, the size of the last image and the
// alert texts in order. Setting ok to false makes the album report a failure.
struct RecordingBridge : studio::HostBridge {
    int saves = 0;
    int w = 0, h = 0;
    std::vector<std::string> alerts;
    bool ok = true;
    bool saveToAlbum(const Image& image, const std::string&, std::string& file) override {
        ++saves;
        w = image.getWidth();
        h = image.getHeight();
        file = "photo.png";
        return ok;
    }
    void showAlert(const std::string& text) override { alerts.push_back(text); }
};

TEST_F(GameStateTest, RandomNumbersCoverTheRangeAndBadBoundsGiveTheLowerOne) {
    auto* helper = GameHelper::getInstance();
    EXPECT_EQ(helper->getRandNum(3, 3), 3);
    std::set<int> seen;
    // With even draws, the chance that one of four values never turns up in 200 is about 4 *
    // 0.75^200, far below one in a billion, so a missing value means a wrong range.
    for (int i = 0; i < 200; ++i) {
        int v = helper->getRandNum(1, 4);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 4);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 4u);
    // Reversed bounds yield the first argument, here 5 although it is the larger, and leave a line
    // in the log.
    EXPECT_EQ(helper->getRandNum(5, 2), 5);
    EXPECT_TRUE(logged("getRandNum"));
}

TEST_F(GameStateTest, ScreenLockIsOneLayerOnTop) {
    auto* scene = Scene::create();
    runScene(scene);
    auto* helper = GameHelper::getInstance();
    helper->unLockScreen();  // none: nothing
    helper->lockScreen();
    helper->lockScreen();
    // Children are counted one by one, because a lookup by tag returns a single node and would
    // hide a second lock layer.
    int locks = 0;
    for (Node* c : scene->getChildren())
        if (c->getTag() == GameHelper::kLockTag) ++locks;
    EXPECT_EQ(locks, 1);
    // The largest 32-bit signed integer, so no sibling can have a higher order.
    EXPECT_EQ(scene->getChildByTag(GameHelper::kLockTag)->getLocalZOrder(), 2147483647);
    helper->unLockScreen();
    EXPECT_EQ(scene->getChildByTag(GameHelper::kLockTag), nullptr);
}

TEST_F(GameStateTest, PhotoCapturesAFittedWindowAndSavesItToTheAlbum) {
    RecordingBridge bridge;
    studio::HostBridge::install(&bridge);
    // The frame is 1136 high while the picture asked for is 960, so the saved size shows that the
    // window was captured and not the full frame.
    Director::getInstance()->getOpenGLView()->setFrameSize(Size(640, 1136));
    studio::CMVisibleRect::setupVisibleRect(640, 960);
    auto* scene = Scene::create();
    runScene(scene);
    auto* content = Node::create();
    scene->addChild(content);
    Sprite* photo = GameHelper::getInstance()->takePhoto({content}, Size(640, 960), true, nullptr);
    ASSERT_NE(photo, nullptr);
    EXPECT_FLOAT_EQ(photo->getScale(), 1.01f);
    EXPECT_EQ(photo->getContentSize(), Size(640, 960));
    EXPECT_EQ(content->getPosition(), Vec2::ZERO);  // moved for the capture, and back
    EXPECT_EQ(bridge.saves, 1);
    EXPECT_EQ(bridge.w, 640);
    EXPECT_EQ(bridge.h, 960);
    EXPECT_TRUE(bridge.alerts.empty());  // the album answers on a later frame
    frames(2);
    EXPECT_EQ(bridge.alerts, (std::vector<std::string>{"Save Successfully!"}));
    // The second photo meets a refusing album. The first alert is still in the list, which is why
    // only the last one is compared.
    bridge.ok = false;
    GameHelper::getInstance()->takePhoto({content}, Size(100, 50), false, scene);
    frames(2);
    EXPECT_EQ(bridge.alerts.back(), "Save Failed!");
    // The bridge is a local of this test, so the host pointer must not outlive it.
    studio::HostBridge::install(nullptr);
}

TEST_F(GameStateTest, MapScaleFollowsTheFrameHeight) {
    Director::getInstance()->getOpenGLView()->setFrameSize(Size(1536, 2048));
    studio::CMVisibleRect::setupVisibleRect(640, 960);
    float real = studio::CMVisibleRect::getRealDesignScale();
    // Only the height enters the expected value: 2048 / 1136 is about 1.803, which is then
    // multiplied by the design scale.
    EXPECT_FLOAT_EQ(GameHelper::getInstance()->getScale(), 2048.0f / 1136.0f * real);
}

TEST_F(GameStateTest, SkinAtAScaleStaysOnItsBoneAndBadInputIsLogged) {
    auto* mgr = ArmatureDataManager::getInstance();
    mgr->addArmatureFileInfo("studio/animation/dress/plux_dressup.ExportJson");
    Armature* model = Armature::create("plux_dressup");
    ASSERT_NE(model, nullptr);
    // front() needs an armature with at least one bone.
    Bone* bone = model->getBones().front();
    auto* picture = Sprite::create();
    GameHelper::getInstance()->changeSkinWithScale(model, bone->getName(), picture, 0.281f);
    EXPECT_EQ(bone->getDisplayRenderNode(), picture);
    EXPECT_FLOAT_EQ(picture->getScale(), 0.281f);
    // The offset makes up for the scaling: a bone at x = 100 would put the picture at 71.9, and at
    // scale 1 the offset would be 0.
    EXPECT_FLOAT_EQ(picture->getPositionX(), bone->getBoneData()->x * (1 - 0.281f));
    GameHelper::getInstance()->changeSkinWithScale(model, "no_such_bone", Sprite::create(), 0.5f);
    EXPECT_TRUE(logged("changeSkinWithScale"));
    // A null armature has nothing to check afterwards; the call just has to return.
    GameHelper::getInstance()->changeSkinWithScale(nullptr, "x", Sprite::create(), 0.5f);
}

}  // namespace
