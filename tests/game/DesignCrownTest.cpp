#include <algorithm>
#include <string>
#include <vector>

#include "armature/Armature.h"
#include "armature/Bone.h"
#include "bridge/RuntimePermissionManager.h"
#include "common/GameData.h"
#include "common/GameHelper.h"
#include "common/UIButtonLayer.h"
#include "director/Director.h"
#include "grid/GridView.h"
#include "node/Layer.h"
#include "node/ProgressTimer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "pop/PopDialog.h"
#include "pop/PopLayer.h"
#include "scene/DesignCrownScene.h"
#include "screen/CMVisibleRect.h"
#include "support/EngineFixture.h"
#include "ui/Button.h"

using namespace eng;

namespace {

class DesignCrownTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        useAssetPack();
        studio::CMVisibleRect::setupVisibleRect(640, 960);
    }
    void TearDown() override {
        studio::PopDialog::clearDialog();
        EngineFixture::TearDown();
    }

    // A new tiara scene, its entry finished, the guide sent away and the light pulsing.
    DesignCrownScene* openAtLight() {
        Scene* scene = DesignCrownScene::createScene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        runScene(scene);
        auto* crown = dynamic_cast<DesignCrownScene*>(scene->getChildren().front());
        seconds(2.6);
        tap(Vec2(320, 100));
        seconds(2.7);
        return crown;
    }
    // Stage 1 with crown n: the light tapped, the crown released, its steps run.
    DesignCrownScene* openAtStage1(int n) {
        DesignCrownScene* crown = openAtLight();
        if (!crown) return nullptr;
        chooseCrown(crown, n);
        return crown;
    }
    void chooseCrown(DesignCrownScene* crown, int n) {
        tap(centre(crown->findDescendantByName("light")));
        tap(centre(crown->findDescendantByName("crown_" + std::to_string(n))));
        seconds(1.6);
    }
    static Vec2 centre(Node* n) {
        EXPECT_NE(n, nullptr);
        if (!n) return Vec2::ZERO;
        return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }
    static bool locked() {
        return Director::getInstance()->getRunningScene()->getChildByTag(GameHelper::kLockTag) != nullptr;
    }
    // Drags a tool of the tray from its rest point so that its centre stands at `to`, and lets go.
    void dragTool(Node* tool, Vec2 to) {
        Vec2 from = centre(tool);
        down(from);
        move(from + (to - from) * 0.5f);
        move(to);
        up(to);
    }
    // Works the stages from the colour on until `target` (a cleaning stage or the decoration) is
    // shown, each step to its end, with the silver brush.
    void toStage(DesignCrownScene* crown, int target) {
        const Vec2 inside = crown->getTiara()->convertToWorldSpace(Vec2(180, 130));
        dragTool(crown->getTray()->getChildByName("brush_1"), inside);
        seconds(3.0);
        for (int stage = DesignCrownScene::kDrill; stage <= target; ++stage) {
            Node* next = crown->getGameLayer()->getChildByName("game_btn_next");
            ASSERT_TRUE(next->isVisible()) << stage;
            tap(centre(next));
            seconds(0.4);
            ASSERT_EQ(crown->getStage(), stage);
            if (stage == target) return;
            Node* tool = nullptr;
            for (Node* n : crown->getTray()->getChildren())
                if (!n->getName().empty() && n->getName() != "hand") tool = n;
            ASSERT_NE(tool, nullptr);
            down(centre(tool));
            Vec2 at = inside;
            move(at);
            for (int i = 0; i < 5 * 41 + 5; ++i) {
                at.x += (i % 2) ? 2 : -2;
                move(at);
            }
            up(at);
            seconds(0.4);
        }
    }
    // Stage `stage` (decoration or photo) with crown n, each step before it worked to its end.
    DesignCrownScene* openAt(int n, int stage) {
        DesignCrownScene* crown = openAtStage1(n);
        if (!crown) return nullptr;
        toStage(crown, DesignCrownScene::kDecoration);
        if (stage == DesignCrownScene::kPhoto) {
            tap(centre(crown->getGameLayer()->getChildByName("game_btn_next")));
            seconds(0.2);
        }
        return crown->getStage() == stage ? crown : nullptr;
    }
    Node* cell(DesignCrownScene* crown, long index) { return crown->getGridView()->getItemNode(index); }
    void chooseCategory(DesignCrownScene* crown, const std::string& name) {
        tap(centre(crown->findDescendantByName(name)));
        seconds(0.6);
    }
    int count(const std::string& kind, const std::string& needle) const {
        int n = 0;
        for (auto& l : traceOf(kind)) n += l.find(needle) != std::string::npos;
        return n;
    }
};

TEST_F(DesignCrownTest, CrownButtonsFormTwoRowsWithCrownsOneToThreeBelow) {
    struct Case {
        int i;
        Vec2 at;
    };
    const Case cases[] = {{0, {108, 120}}, {1, {268, 120}}, {2, {428, 120}},
                          {3, {108, 270}}, {4, {268, 270}}, {5, {428, 270}}};
    DesignCrownScene* crown = openAtLight();
    ASSERT_NE(crown, nullptr);
    tap(centre(crown->findDescendantByName("light")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        EXPECT_EQ(DesignCrownScene::crownButtonPosition(c.i), c.at);
        Node* button = crown->findDescendantByName("crown_" + std::to_string(c.i + 1));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getPosition(), c.at);
        EXPECT_EQ(button->getTag(), c.i + 1);
        EXPECT_EQ(button->getParent()->getName(), "crown_box");
    }
}

TEST_F(DesignCrownTest, TwoFingersReleasedOnTwoCrownsChooseOnce) {
    DesignCrownScene* crown = openAtLight();
    ASSERT_NE(crown, nullptr);
    tap(centre(crown->findDescendantByName("light")));
    const Vec2 second = centre(crown->findDescendantByName("crown_2"));
    const Vec2 fifth = centre(crown->findDescendantByName("crown_5"));
    auto* director = Director::getInstance();
    director->queueTouch(Director::TouchPhase::Began, second, 1);
    director->queueTouch(Director::TouchPhase::Began, fifth, 2);
    frames(1);
    director->queueTouch(Director::TouchPhase::Ended, fifth, 2);
    director->queueTouch(Director::TouchPhase::Ended, second, 1);
    frames(1);
    EXPECT_EQ(crown->getCrownId(), 5);
    EXPECT_EQ(count("audio", "sound/ui/magic.mp3"), 2);  // one choice: its chime twice
    seconds(1.6);
    EXPECT_EQ(crown->getStage(), DesignCrownScene::kColour);
    EXPECT_EQ(crown->getCrownPopup(), nullptr);
    EXPECT_FALSE(locked());
    // One game layer in the content layer.
    int layers = 0;
    for (Node* n : crown->getGameLayer()->getParent()->getChildren()) layers += n->getName() == "game";
    EXPECT_EQ(layers, 1);
}

TEST_F(DesignCrownTest, BackFromTheColourStageShowsTheLightAndAnotherCrownBuildsAFreshLayer) {
    DesignCrownScene* crown = openAtStage1(3);
    ASSERT_NE(crown, nullptr);
    Node* gold = crown->getTray()->getChildByName("brush_2");
    ASSERT_NE(gold, nullptr);
    dragTool(gold, crown->getTiara()->convertToWorldSpace(Vec2(180, 100)));
    seconds(3.0);
    EXPECT_EQ(crown->getColorId(), 2);

    tap(centre(crown->getGameLayer()->getChildByName("game_btn_back")));
    EXPECT_EQ(crown->getStage(), DesignCrownScene::kChoice);
    EXPECT_EQ(crown->getGameLayer(), nullptr);
    EXPECT_TRUE(crown->getIntroLayer()->isVisible());
    EXPECT_TRUE(crown->getButtonLayer()->isVisible());
    EXPECT_FALSE(crown->findDescendantByName("guide_dark")->isVisible());

    chooseCrown(crown, 6);
    EXPECT_EQ(crown->getStage(), DesignCrownScene::kColour);
    EXPECT_EQ(crown->getCrownId(), 6);
    EXPECT_EQ(crown->getColorId(), 2);  // kept until the next sweep sets it
    EXPECT_EQ(crown->getTiara()->getChildByName("colour"), nullptr);
    EXPECT_FALSE(crown->getGameLayer()->getChildByName("game_btn_next")->isVisible());
}

TEST_F(DesignCrownTest, EachColourSweepAddsALayerAndSetsTheColourAnew) {
    DesignCrownScene* crown = openAtStage1(1);
    ASSERT_NE(crown, nullptr);
    const Vec2 inside = crown->getTiara()->convertToWorldSpace(Vec2(180, 100));
    dragTool(crown->getTray()->getChildByName("brush_2"), inside);
    seconds(3.0);
    EXPECT_EQ(crown->getColorId(), 2);
    dragTool(crown->getTray()->getChildByName("brush_1"), inside);
    EXPECT_EQ(crown->getColorId(), 1);
    // The bar starts again when the brush is touched.
    EXPECT_FLOAT_EQ(crown->getProgressTimer()->getPercentage(), 0);
    seconds(3.0);
    int layers = 0;
    for (Node* n : crown->getTiara()->getChildren()) layers += n->getName() == "colour";
    EXPECT_EQ(layers, 2);
    EXPECT_FLOAT_EQ(crown->getProgressTimer()->getPercentage(), 100);
    EXPECT_FALSE(locked());
}

TEST_F(DesignCrownTest, OneUnlockOpensTheScreenWhileThePolishingHopStillRuns) {
    DesignCrownScene* crown = openAtStage1(2);
    ASSERT_NE(crown, nullptr);
    toStage(crown, DesignCrownScene::kPolish);
    Node* brush = crown->getTray()->getChildByName("polish_brush_u");
    ASSERT_NE(brush, nullptr);
    const float rest = brush->getPositionY();
    tap(centre(brush));
    seconds(0.4);
    EXPECT_FALSE(locked());                  // the release's unlock at 0.3 s
    EXPECT_NE(brush->getPositionY(), rest);  // the hop runs until 0.5 s
    seconds(0.3);
    EXPECT_FLOAT_EQ(brush->getPositionY(), rest);
    EXPECT_FALSE(locked());
}

TEST_F(DesignCrownTest, EachCategoryLandsOnItsOwnTargetsOnly) {
    const int n = 7;  // four accessory places, the centre, the decoration, the cushion
    struct Case {
        const char* category;
        std::vector<int> accepted;
    };
    const Case cases[] = {
        {"center", {4}}, {"accessory", {0, 1, 2, 3}}, {"decoration", {5}}, {"cushion", {6}}, {"", {}}};
    for (const Case& c : cases)
        for (int i = -1; i <= n; ++i) {
            const bool want = std::find(c.accepted.begin(), c.accepted.end(), i) != c.accepted.end();
            EXPECT_EQ(DesignCrownScene::acceptsDrop(c.category, i, n), want) << c.category << " on " << i;
        }
}

TEST_F(DesignCrownTest, PlacedPicturesFollowTheirCategorysPattern) {
    struct Case {
        const char* category;
        long item;
        const char* file;
    };
    const Case cases[] = {
        {"center", 3, "content/designcrown/center/3_2.png"},
        {"accessory", 5, "content/designcrown/accessory/5_2.png"},
        {"decoration", 4, "content/designcrown/decoration/6_4.png"},
        {"cushion", 2, "content/designcrown/cushion/2.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(DesignCrownScene::placedPicture(c.category, c.item, 6, 2), c.file);
}

// The target a drop names is the first rectangle that holds the icon: a decoration released over
// an accessory place is refused, over another part of the crown it is placed.
TEST_F(DesignCrownTest, ADecorationOverAnAccessoryPlaceIsRefused) {
    DesignCrownScene* crown = openAt(4, DesignCrownScene::kDecoration);
    ASSERT_NE(crown, nullptr);
    chooseCategory(crown, "decoration");
    const auto& targets = crown->getTargets();
    ASSERT_EQ(targets.size(), 7u);
    struct Drop {
        Vec2 atOnCrown;
        bool placed;
    };
    const Drop drops[] = {{{69, 42}, false}, {{20, 240}, true}};
    for (const Drop& drop : drops) {
        Node* item = cell(crown, 2);
        const Vec2 from = centre(item);
        const Vec2 to = crown->getTiara()->convertToWorldSpace(drop.atOnCrown);
        down(from);
        seconds(0.3);
        ASSERT_TRUE(crown->getDragIcon()->isVisible());
        move(to);
        move(to + Vec2(1, 0));  // the icon stands where the finger was one move before
        up(to + Vec2(1, 0));
        EXPECT_EQ(targets[5]->isVisible(), drop.placed) << drop.atOnCrown.x;
        EXPECT_FALSE(targets[0]->isVisible());
        seconds(0.5);
    }
}

TEST_F(DesignCrownTest, AGridScrollOrAChangedGridLiftsNothing) {
    DesignCrownScene* crown = openAt(1, DesignCrownScene::kDecoration);
    ASSERT_NE(crown, nullptr);
    chooseCategory(crown, "accessory");
    // A scroll: the finger travels along the grid before the long press is due.
    const Vec2 from = centre(cell(crown, 2));
    down(from);
    move(from + Vec2(-8, 0));
    move(from + Vec2(-20, 0));
    seconds(0.4);
    EXPECT_FALSE(crown->getDragIcon()->isVisible());
    up(from + Vec2(-20, 0));
    seconds(0.3);

    // Another finger changes the category while the first one waits: its cell is gone.
    auto* director = Director::getInstance();
    const Vec2 item = centre(cell(crown, 3));
    director->queueTouch(Director::TouchPhase::Began, item, 1);
    frames(1);
    const Vec2 box = centre(crown->findDescendantByName("center"));
    director->queueTouch(Director::TouchPhase::Began, box, 2);
    frames(1);
    director->queueTouch(Director::TouchPhase::Ended, box, 2);
    frames(1);
    seconds(0.3);
    EXPECT_EQ(crown->getCategory(), "center");
    EXPECT_FALSE(crown->getDragIcon()->isVisible());
    director->queueTouch(Director::TouchPhase::Ended, item, 1);
    frames(1);
}

// A long press released without a move over a place that covers its own grid cell is a drop and
// a click at once: the item goes to that place only.
TEST_F(DesignCrownTest, AReleaseThatIsADropAndAClickPlacesOnce) {
    DesignCrownScene* crown = openAt(3, DesignCrownScene::kDecoration);
    ASSERT_NE(crown, nullptr);
    chooseCategory(crown, "accessory");
    // Place 0 moved over the first cell, and its rectangle taken there again.
    const auto& targets = crown->getTargets();
    const Vec2 at = centre(cell(crown, 1));
    Node* place = targets[0];
    place->setPosition(place->getParent()->convertToNodeSpace(at));
    MoveIconSprite* icon = crown->getDragIcon();
    icon->removeAllRect();
    for (Node* t : targets)
        icon->addResponseRectByNode(t == targets[targets.size() - 2] ? crown->getTiara() : t);

    down(at);
    seconds(0.3);
    ASSERT_TRUE(icon->isVisible());
    up(at);
    seconds(1.2);
    EXPECT_TRUE(targets[0]->isVisible());
    for (size_t i = 1; i < targets.size() - 1; ++i) EXPECT_FALSE(targets[i]->isVisible()) << i;
}

// A device may answer long after the request; by then the scene that asked may be gone.
TEST_F(DesignCrownTest, APermissionResultAfterTheSceneHasLeftNeverReachesIt) {
    DesignCrownScene* crown = openAt(2, DesignCrownScene::kPhoto);
    ASSERT_NE(crown, nullptr);
    tap(centre(crown->findDescendantByName("photo_btn_camare")));
    frames(2);
    EXPECT_EQ(countLogged("-------->anroid runtime permisson was granted,requestcode = 2"), 1);
    auto& result = studio::RuntimePermissionManager::getInstance()->onPermissionGrantedResult;
    EXPECT_TRUE(static_cast<bool>(result));
    Director::getInstance()->replaceScene(Scene::create());
    frames(2);
    EXPECT_FALSE(static_cast<bool>(result));
}

TEST_F(DesignCrownTest, TheModelWearsTheCrownPictureUprightWithItsPremultipliedBlend) {
    GameData::getInstance()->setModelId(3);
    DesignCrownScene* crown = openAt(2, DesignCrownScene::kPhoto);
    ASSERT_NE(crown, nullptr);
    auto* model = dynamic_cast<Armature*>(crown->findDescendantByName("crown_model"));
    ASSERT_NE(model, nullptr);
    EXPECT_FLOAT_EQ(model->getScale(), 0.8f);
    Bone* bone = model->getBone("crown");
    ASSERT_NE(bone, nullptr);
    auto* display = dynamic_cast<Sprite*>(bone->getDisplayRenderNode());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->getContentSize(), Size(400, 300));
    EXPECT_TRUE(display->isFlippedY());
    EXPECT_TRUE(display->getBlendFunc() == BlendFunc::ALPHA_PREMULTIPLIED);
    GameData::getInstance()->setModelId(1);
}

TEST_F(DesignCrownTest, AMissingModelLeavesThePhotoStageStanding) {
    GameData::getInstance()->setModelId(0);
    DesignCrownScene* crown = openAt(5, DesignCrownScene::kPhoto);
    ASSERT_NE(crown, nullptr);
    EXPECT_EQ(countLogged("cannot be made; the photo stage goes on"), 1);
    EXPECT_NE(crown->findDescendantByName("photo_btn_done"), nullptr);
    EXPECT_NE(crown->findDescendantByName("photo_btn_camare"), nullptr);
    EXPECT_EQ(crown->getGameLayer(), nullptr);
    GameData::getInstance()->setModelId(1);
}

}  // namespace
