#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SceneController.h"
#include "app/SceneEnterController.h"
#include "armature/Armature.h"
#include "armature/Bone.h"
#include "common/GameData.h"
#include "common/UIButtonLayer.h"
#include "director/Director.h"
#include "effect/MyLogic.h"
#include "grid/GridView.h"
#include "grid/IAPAdapter.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "pop/PopDialog.h"
#include "pop/PopLayer.h"
#include "render/Image.h"
#include "render/Texture2D.h"
#include "reward/GameDataAccess.h"
#include "reward/RewardingLayer.h"
#include "reward/RewardingService.h"
#include "scene/MakeUpScene.h"
#include "screen/CMVisibleRect.h"
#include "support/SceneFixture.h"
#include "tool/Tool.h"
#include "tool/ToolBean.h"
#include "tool/ToolManager.h"
#include "tool/ToolPageControl.h"
#include "ui/Timeline.h"
#include "ui/Widget.h"

using namespace eng;
using nlohmann::json;
using studio::Tool;

namespace {

// The makeup scene on the generated pack, run as the first scene (no fade: its entry has
// finished when it opens), with a fresh gift service over an empty store unless a test stores
// claims first.
class MakeUpSceneTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        GameData::getInstance()->setModelId(2);
    }

    MakeUpScene* open() {
        Scene* scene = MakeUpScene::scene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        if (Director::getInstance()->getRunningScene()) {
            Director::getInstance()->replaceScene(scene);
            frames(1);
        } else {
            runScene(scene);
        }
        return dynamic_cast<MakeUpScene*>(scene->getChildren().front());
    }
    // Taps the guide away and waits until the pager has reached its page.
    MakeUpScene* openPlaying() {
        MakeUpScene* s = open();
        if (!s) return nullptr;
        tap(Vec2(320, 700));
        seconds(1.0 + 1.5 + 0.5 + 1.0 + 0.1);
        return s;
    }
    // Gifts claimed so far, the last one long enough ago that the next one is ready.
    void claimed(int count) {
        GameDataAccess::getInstance()->setReward(count, clock.micros() / 1000 - 400000);
        RewardingService::destroyInstance();
    }

    Tool* tool(MakeUpScene* s, long page, long position) {
        return s->getToolPager()->getTool(page, position);
    }
    Node* guideCard(MakeUpScene* s) { return s->getGuideLayer()->getChildByName("guid"); }

    int playedStartingWith(const std::string& prefix) const {
        int n = 0;
        for (auto& e : effects()) n += e.second.rfind(prefix, 0) == 0;
        return n;
    }
    bool built(const std::string& scene) const {
        for (const auto& l : traceOf("scene")) {
            json j = json::parse(l);
            if (j["event"] == "init" && j["name"] == scene) return true;
        }
        return false;
    }
    double now() const { return Director::getInstance()->getTotalTime(); }
    std::string playing(MakeUpScene* s) const {
        ui::Timeline* t = s->getTimeline();
        return t && t->isPlaying() ? t->getCurrentAnimationName() : "";
    }
    static std::string showsPicture(Node* n) {
        auto* sprite = dynamic_cast<Sprite*>(n);
        return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : "";
    }
    static bool endsWith(const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
    static uint8_t opacityOf(Armature* model, const char* bone) {
        Node* d = model->getBone(bone)->getDisplayRenderNode();
        return d ? d->getOpacity() : 0;
    }
    // The RGBA of a picture the scene rendered, (x, y) from its lower left corner.
    static std::vector<int> pixelOf(Sprite* picture, int x, int y) {
        const Texture2D* t = picture->getTexture();
        // Render textures keep their rows bottom-up.
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(t->getPixelsWide()) + x) * 4;
        const auto& p = t->getPixels();
        return {p[i], p[i + 1], p[i + 2], p[i + 3]};
    }
    static bool clear(Sprite* picture) {
        for (size_t i = 3; i < picture->getTexture()->getPixels().size(); i += 4)
            if (picture->getTexture()->getPixels()[i] != 0) return false;
        return true;
    }
    // A stroke of the tool's own logic across the bone's picture, in world points.
    static void stroke(Tool* t, Armature* model, const char* bone, float fromX, float toX) {
        const Vec2 centre = model->getBone(bone)->getDisplayRenderNode()->convertToWorldSpaceAR(Vec2::ZERO);
        t->getLogic()->touchDown(centre + Vec2(fromX, 0));
        t->getLogic()->touchMove(centre + Vec2(fromX, 0), centre + Vec2(toX, 0));
        t->getLogic()->touchEnd(centre + Vec2(toX, 0));
    }
};

TEST_F(MakeUpSceneTest, BuildsTheModelTheLockedToolsAndAHiddenPlayBehindTheGuide) {
    GameData::getInstance()->setMakeUpData("hair", 4);
    MakeUpScene* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(GameData::getInstance()->getMakeUpDataMap().empty()) << "each visit starts from no choices";
    Armature* model = s->getModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getPosition(), Vec2(320, 440));
    for (const char* hidden : {"h_close_eye1", "rouge", "h_eyelash"})
        EXPECT_EQ(opacityOf(model, hidden), 0) << hidden;
    for (const char* bare : {"headwear_1", "earings_1", "necklace_1"})
        EXPECT_EQ(model->getBone(bare)->getDisplayRenderNode(), nullptr) << bare;
    // Model 2's own face; the eyes are the same for every model.
    struct Skin {
        const char* bone;
        const char* picture;
    } skins[] = {{"hair_1", "content/makeup/hair/2.png"},
                 {"h_model1", "studio/animation/spa/model2/h_model.png"},
                 {"h_close_eye1", "studio/animation/spa/model2/h_close_eye.png"},
                 {"rouge", "studio/animation/makeup/model2/rouge.png"},
                 {"h_eye_1", "content/makeup/h_eye/1.png"}};
    for (const Skin& k : skins)
        EXPECT_TRUE(endsWith(showsPicture(model->getBone(k.bone)->getDisplayRenderNode()), k.picture))
            << k.bone;
    EXPECT_EQ(s->getSaveBoneNames(),
              (std::vector<std::string>{"eyelash_1", "eyelash_2", "eyeliner_0", "eyeliner_1", "blusher_1",
                                        "blusher_2", "lip_gross", "brow_1"}));
    EXPECT_EQ(s->getMakeUpSize(), Size(512, 512));

    studio::ToolPageControl* pager = s->getToolPager();
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->getCurrentPage(), 9);
    // A new installation: gifts 3, 11 and 13 are all still to come.
    ASSERT_EQ(s->getLockMarks().size(), 3u);
    for (auto [page, position] : std::vector<std::pair<long, long>>{{5, 5}, {6, 5}, {10, 4}}) {
        Node* mark = tool(s, page, position)->getChildByTag(MakeUpScene::kLockMarkTag);
        ASSERT_NE(mark, nullptr) << page << "," << position;
        EXPECT_EQ(mark->getLocalZOrder(), 65535);
        EXPECT_FALSE(s->touchTool(tool(s, page, position)));
    }
    EXPECT_TRUE(s->touchTool(tool(s, 5, 4)));

    EXPECT_FALSE(s->getRootNode()->isVisible());
    EXPECT_FALSE(s->getButtonLayer()->isVisible());
    EXPECT_TRUE(s->getGuideLayer()->isVisible());
    EXPECT_FALSE(s->getGrid()->isVisible());
    EXPECT_EQ(s->getVoiceFiles().size(), 11u);
}

TEST_F(MakeUpSceneTest, TheGuideRisesSpeaksAndLeadsToTheRewardPage) {
    struct Case {
        int rewardPage, page;
    } cases[] = {{0, 1}, {5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rewardPage);
        traceLines.clear();
        MakeUpScene* s = open();
        ASSERT_NE(s, nullptr);
        // After the open: the scene it replaces sets the page back to 0 as it leaves.
        GameData::getInstance()->setRewardPage(c.rewardPage);
        const double t0 = now();
        EXPECT_EQ(traceOf("analytics").size(), 2u) << "the screen name and the (makeup, enter) event";
        const float cardStart = guideCard(s)->getPositionY();
        seconds(1.4);
        EXPECT_EQ(played(MakeUpScene::kStartLine), 0);
        seconds(0.15);
        EXPECT_FLOAT_EQ(guideCard(s)->getPositionY(), cardStart + 400);
        ASSERT_EQ(played(MakeUpScene::kStartLine), 1);
        EXPECT_NEAR(effects().back().first - t0, 1.5, 1.5 / 60);
        seconds(1.05);
        EXPECT_FLOAT_EQ(s->getTeacher()->getPositionX(), 120);

        tap(Vec2(320, 700));
        tap(Vec2(320, 700));  // only the first tap counts
        seconds(1.0);
        EXPECT_FLOAT_EQ(s->getTeacher()->getPositionX(), -330);
        EXPECT_TRUE(s->getGuideLayer()->isVisible());
        seconds(1.35);
        EXPECT_TRUE(s->getGuideLayer()->isVisible());
        seconds(0.2);
        EXPECT_FALSE(s->getGuideLayer()->isVisible());
        EXPECT_TRUE(s->getRootNode()->isVisible());
        EXPECT_TRUE(s->getButtonLayer()->isVisible());
        EXPECT_EQ(playing(s), "in");
        EXPECT_TRUE(s->getToolPager()->isTouchLock());
        EXPECT_EQ(s->getToolPager()->getCurrentPage(), 9);
        seconds(1.5);
        EXPECT_EQ(s->getToolPager()->getCurrentPage(), c.page);
        EXPECT_FALSE(s->getToolPager()->isTouchLock());
        EXPECT_EQ(played(MakeUpScene::kStartLine), 1);
    }
}

TEST_F(MakeUpSceneTest, ATapDuringTheRiseSendsTheGuideAwayForGood) {
    MakeUpScene* s = open();
    ASSERT_NE(s, nullptr);
    const float cardStart = guideCard(s)->getPositionY();
    seconds(0.5);
    tap(Vec2(320, 700));
    seconds(2.0);
    EXPECT_EQ(played(MakeUpScene::kStartLine), 0) << "the rise's line is not spoken after the tap";
    EXPECT_FLOAT_EQ(s->getTeacher()->getPositionX(), -780) << "she went out and never walked in";
    seconds(1.0);
    EXPECT_FALSE(s->getGuideLayer()->isVisible());
    EXPECT_FLOAT_EQ(guideCard(s)->getPositionY(), cardStart);
}

TEST_F(MakeUpSceneTest, GridToolsOpenTheirGridAndOtherToolsCloseIt) {
    MakeUpScene* s = openPlaying();
    ASSERT_NE(s, nullptr);
    studio::GridView* grid = s->getGrid();
    Tool* lens = tool(s, 1, 1);

    s->toolClick(lens);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(playing(s), "in_2");
    EXPECT_EQ(s->getAdapter()->getGroupKey(), "h_eye");
    EXPECT_EQ(s->getAdapter()->getCount(), 12);
    EXPECT_TRUE(endsWith(showsPicture(lens->getNormalSprite()), "contact_lens_case_s.png"));
    seconds(0.5);
    s->toolClick(lens);
    EXPECT_EQ(s->getCurrentTool(), nullptr);
    EXPECT_TRUE(endsWith(showsPicture(lens->getNormalSprite()), "contact_lens_case_d.png"));
    EXPECT_EQ(playing(s), "out_2");
    seconds(0.5 + 1.0 / 60);
    EXPECT_FALSE(grid->isVisible());

    // Begins: the same grid again neither reloads nor re-scrolls; another category reloads.
    s->toolBegin(tool(s, 3, 3));
    EXPECT_EQ(s->getAdapter()->getGroupKey(), "blusher");
    seconds(0.6);
    s->getAdapter()->setChoose(4);
    s->toolBegin(tool(s, 3, 3));
    EXPECT_EQ(s->getAdapter()->getChoose(), 4);
    EXPECT_EQ(playing(s), "");
    // A tap that opens another tool's grid counts for the next begin: the blusher grid comes back.
    s->toolClick(tool(s, 3, 4));
    EXPECT_EQ(s->getAdapter()->getGroupKey(), "lip_gross");
    EXPECT_EQ(s->getLastGridKey(), "lip_gross");
    s->toolBegin(tool(s, 3, 3));
    EXPECT_EQ(s->getAdapter()->getGroupKey(), "blusher");
    EXPECT_EQ(s->getCurrentTool(), tool(s, 3, 3));

    // The first tool of pages 2 to 8 closes it, begun or tapped; so does a page turn.
    seconds(0.6);
    s->toolBegin(tool(s, 5, 1));
    EXPECT_FALSE(s->isGridShown());
    EXPECT_EQ(s->getCurrentTool(), nullptr);
    seconds(0.6);
    s->toolClick(tool(s, 12, 1));
    EXPECT_TRUE(grid->isVisible());
    s->pageChange(12);
    EXPECT_EQ(s->getCurrentTool(), nullptr);
    EXPECT_EQ(playing(s), "out_2");
}

TEST_F(MakeUpSceneTest, AShowWhileAHideWaitsBringsTheGridBackIn) {
    MakeUpScene* s = openPlaying();
    ASSERT_NE(s, nullptr);
    Tool* hair = tool(s, 12, 1);
    s->toolClick(hair);
    seconds(0.5);
    s->toolClick(hair);  // closes: the grid goes 0.5 s later
    seconds(0.2);
    s->toolBegin(hair);
    EXPECT_EQ(playing(s), "in_2");
    seconds(0.5);
    EXPECT_TRUE(s->getGrid()->isVisible()) << "the earlier hide no longer lands";
    EXPECT_EQ(s->getCurrentTool(), hair);
}

TEST_F(MakeUpSceneTest, ItemClicksColourThePaintOrDressTheModelAndSpeakOnce) {
    MakeUpScene* s = openPlaying();
    ASSERT_NE(s, nullptr);
    Armature* model = s->getModel();

    // A painting tool takes the index for its next stroke.
    Tool* shadow = tool(s, 4, 2);
    s->toolClick(shadow);
    seconds(0.6);
    s->itemClick(s->getGrid(), 5);
    auto* logic = dynamic_cast<studio::Logic_MakeUp*>(shadow->getLogic());
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(logic->getIndex(), 5);
    EXPECT_EQ(s->getAdapter()->getChoose(), 5);
    EXPECT_EQ(played("sound/tool/tweezers_pick.mp3"), 1);
    const double clicked = now();
    seconds(0.5);
    s->itemClick(s->getGrid(), 6);
    seconds(0.6);
    EXPECT_EQ(played("sound/model/make/makeup_shadow2.mp3"), 1) << "one delayed line for two quick clicks";
    EXPECT_NEAR(effects().back().first - clicked, 1.0, 1.5 / 60);
    seconds(1.0);
    EXPECT_EQ(played("sound/model/make/makeup_shadow2.mp3"), 1);

    // A picture tool puts the item on its bones and the game state remembers it.
    Tool* earrings = tool(s, 13, 1);
    s->toolClick(earrings);
    seconds(0.6);
    s->itemClick(s->getGrid(), 4);
    Node* worn = model->getBone("earings_1")->getDisplayRenderNode();
    ASSERT_NE(worn, nullptr);
    EXPECT_TRUE(endsWith(showsPicture(worn), "content/makeup/earings/4_1.png"));
    EXPECT_EQ(worn->getOpacity(), 255);
    EXPECT_EQ(GameData::getInstance()->getMakeUpDataMap(), (std::map<std::string, long>{{"earings", 4}}));

    // Item 3 of the earrings waits for gift 1, which a new installation has ready: the popup; the
    // third eye colour waits for gift 5: the dialog. Neither changes anything.
    s->itemClick(s->getGrid(), 2);
    EXPECT_NE(s->getChildByTag(RewardingLayer::kTag), nullptr);
    EXPECT_FALSE(studio::PopDialog::isShowing());
    s->getChildByTag(RewardingLayer::kTag)->removeFromParent();
    s->toolClick(tool(s, 1, 1));
    seconds(0.6);
    s->itemClick(s->getGrid(), 2);
    EXPECT_TRUE(studio::PopDialog::isShowing());
    EXPECT_EQ(s->getAdapter()->getChoose(), 1);
    EXPECT_EQ(GameData::getInstance()->getMakeUpDataMap().count("h_eye"), 0u);

    EXPECT_FALSE(s->changeClothes("stocking", 2)) << "the model has no stocking bones";
    EXPECT_EQ(GameData::getInstance()->getMakeUpDataMap().count("stocking"), 1u) << "remembered all the same";

    s->setCurrentTool(nullptr);
    const size_t before = effects().size();
    s->itemClick(s->getGrid(), 1);
    EXPECT_EQ(effects().size(), before) << "no current tool, no item";
}

TEST_F(MakeUpSceneTest, ColourToolsGiveTheirPaintItsColourAtOnce) {
    MakeUpScene* s = openPlaying();
    ASSERT_NE(s, nullptr);
    struct Case {
        long page, position, index;
    } cases[] = {{9, 4, 4},  {9, 11, 11}, {10, 2, 2}, {10, 5, 5},
                 {11, 2, 6}, {11, 3, 7},  {11, 5, 9}, {3, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << "," << c.position);
        Tool* t = tool(s, c.page, c.position);
        auto* paint = dynamic_cast<MyLogic_4*>(t->getLogic());
        ASSERT_NE(paint, nullptr);
        s->toolClick(t);
        EXPECT_EQ(paint->getIndex(), c.index);
    }
}

TEST_F(MakeUpSceneTest, LockedToolsOpenThePopupForTheNextGiftElseTheDialogAndUnlockAtTheClaim) {
    {
        MakeUpScene* s = openPlaying();
        ASSERT_NE(s, nullptr);
        s->toolCanNotUse(tool(s, 5, 5));  // gift 13, while gift 1 is the one ready
        EXPECT_TRUE(studio::PopDialog::isShowing());
        EXPECT_EQ(s->getChildByTag(RewardingLayer::kTag), nullptr);
        EXPECT_TRUE(logged("=====================toolCanNotUse  make_5_5 "));
    }
    studio::PopDialog::clearDialog();
    claimed(12);
    MakeUpScene* s = openPlaying();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getLockMarks().size(), 1u) << "gifts 3 and 11 are claimed";
    Tool* lashes = tool(s, 5, 5);
    s->toolCanNotUse(lashes);
    EXPECT_NE(s->getChildByTag(RewardingLayer::kTag), nullptr);
    EXPECT_FALSE(studio::PopDialog::isShowing());
    RewardingService::getInstance()->getRewardClick();
    EXPECT_FALSE(lashes->getChildByTag(MakeUpScene::kLockMarkTag)->isVisible());
    EXPECT_TRUE(s->touchTool(lashes));
}

TEST_F(MakeUpSceneTest, UseEndsSpeakTheirToolsLinesAndRandomLinesRest) {
    MakeUpScene* s = openPlaying();
    ASSERT_NE(s, nullptr);
    s->toolEnd(tool(s, 4, 3));
    EXPECT_EQ(playedStartingWith("sound/model/make/makeup_shadow"), 1);
    for (int model : {1, 2, 3, 4}) {
        GameData::getInstance()->setModelId(model);
        s->toolEnd(tool(s, 8, 2));
    }
    EXPECT_EQ(played("sound/model/make/makeup_face_bad.mp3"), 2);
    EXPECT_EQ(played("sound/model/make/makeup_face_good.mp3"), 2);

    const size_t before = effects().size();
    s->toolEnd(tool(s, 9, 4));
    s->toolEnd(tool(s, 9, 5));
    seconds(3.0);
    s->toolEnd(tool(s, 9, 6));
    ASSERT_EQ(effects().size(), before + 1) << "one random line in four seconds";
    const std::vector<std::string>& voices = s->getVoiceFiles();
    EXPECT_NE(std::find(voices.begin(), voices.end(), effects().back().second), voices.end());
    seconds(1.1);
    EXPECT_TRUE(s->isVoiceAllowed()) << "four seconds after the first step";
    s->toolEnd(tool(s, 9, 7));
    EXPECT_EQ(effects().size(), before + 2);
}

TEST_F(MakeUpSceneTest, TheLastPageShrinksTheModelDecidedByThePage) {
    MakeUpScene* s = openPlaying();
    ASSERT_NE(s, nullptr);
    Armature* model = s->getModel();
    s->pageChange(13);
    seconds(0.3);
    EXPECT_FLOAT_EQ(model->getScale(), 0.75f);
    s->pageChange(12);
    seconds(0.3);
    EXPECT_FLOAT_EQ(model->getScale(), 1.0f);
    s->pageChange(11);
    seconds(0.3);
    EXPECT_FLOAT_EQ(model->getScale(), 1.0f);
    // A quick turn back finds the scale in between and still ends where the page says.
    s->pageChange(13);
    seconds(0.1);
    s->pageChange(12);
    seconds(0.3);
    EXPECT_FLOAT_EQ(model->getScale(), 1.0f);
    s->pageChange(13);
    seconds(0.1);
    s->pageChange(12);
    seconds(0.1);
    s->pageChange(13);
    seconds(0.3);
    EXPECT_FLOAT_EQ(model->getScale(), 0.75f);
}

TEST_F(MakeUpSceneTest, LeavingRendersThePaintIntoTwoPicturesAndLetsGoOfTheScene) {
    GameData::getInstance()->setRewardPage(5);
    MakeUpScene* s = openPlaying();
    ASSERT_NE(s, nullptr);
    Armature* model = s->getModel();
    s->toolClick(tool(s, 9, 4));  // lip colour 4
    stroke(tool(s, 9, 4), model, "lip_gross", -30, 30);
    s->toolClick(tool(s, 4, 2));
    s->itemClick(s->getGrid(), 3);
    stroke(tool(s, 4, 2), model, "eye_shadow_1", -60, 60);
    stroke(tool(s, 4, 4), model, "lip_gross", 10, 30);  // the eraser takes part of the lips off

    EXPECT_FALSE(s->onBackKeyDown()) << "the scene does not take the key";
    seconds(1.1);
    GameData* data = GameData::getInstance();
    Sprite* look = data->getMakeUpSprite();
    Sprite* shadow = data->getEyeShadowSprite();
    ASSERT_NE(look, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(look->getContentSize(), Size(512, 512));
    EXPECT_EQ(shadow->getContentSize(), Size(512, 512));
    EXPECT_EQ(data->getRewardPage(), 0);

    // The model's origin lands at (251, 265): the lips at (251, 145), the shadow at (251, 320).
    Image lip;
    ASSERT_TRUE(lip.initWithImageFile("content/makeup/lip_gross/4.png"));
    const uint32_t want = lip.getPixel(30, 31);  // under the picture's label
    const std::vector<int> painted = pixelOf(look, 241, 145 - 12);
    EXPECT_EQ(painted, (std::vector<int>{int(want >> 24), int(want >> 16 & 255), int(want >> 8 & 255), 255}));
    EXPECT_EQ(pixelOf(look, 271, 145)[3], 0) << "erased";
    EXPECT_EQ(pixelOf(look, 251, 400)[3], 0);
    EXPECT_GT(pixelOf(shadow, 211, 320 - 15)[3], 0);
    EXPECT_EQ(pixelOf(shadow, 251, 145)[3], 0) << "no lips in the eye-shadow picture";

    // The scene is gone; a claim now must not call into it (the sanitizer build would see it).
    RewardingService::getInstance()->getRewardClick();
    seconds(2.0);
    EXPECT_TRUE(built("StreetViewScene"));
}

TEST_F(MakeUpSceneTest, AnUnpaintedModelGivesTwoClearPicturesAndTheNextToolLeadsToDressUp) {
    MakeUpScene* s = openPlaying();
    ASSERT_NE(s, nullptr);
    s->toolClick(tool(s, 13, 3));
    EXPECT_EQ(played("sound/ui/button_next.mp3"), 1);
    seconds(1.1);
    ASSERT_NE(GameData::getInstance()->getMakeUpSprite(), nullptr);
    EXPECT_TRUE(clear(GameData::getInstance()->getMakeUpSprite()));
    EXPECT_TRUE(clear(GameData::getInstance()->getEyeShadowSprite()));
    seconds(2.0);
    EXPECT_TRUE(built("DressUpScene"));
}

}  // namespace
