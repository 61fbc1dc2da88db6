#include <string>

#include "common/GameHelper.h"
#include "common/UIButtonLayer.h"
#include "director/Director.h"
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
    const Vec2 inside = crown->getTiara()->convertToWorldSpace(Vec2(180, 130));
    dragTool(crown->getTray()->getChildByName("brush_1"), inside);
    seconds(3.0);
    // Through the drill and the towel pages, each worked to its end: next shows only then.
    for (int stage = DesignCrownScene::kDrill; stage <= DesignCrownScene::kPolish; ++stage) {
        Node* next = crown->getGameLayer()->getChildByName("game_btn_next");
        ASSERT_TRUE(next->isVisible()) << stage;
        tap(centre(next));
        seconds(0.4);
        ASSERT_EQ(crown->getStage(), stage);
        if (stage == DesignCrownScene::kPolish) break;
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
    Node* brush = crown->getTray()->getChildByName("polish_brush_u");
    ASSERT_NE(brush, nullptr);
    const float rest = brush->getPositionY();
    tap(centre(brush));
    seconds(0.4);
    EXPECT_FALSE(locked());                        // the release's unlock at 0.3 s
    EXPECT_NE(brush->getPositionY(), rest);        // the hop runs until 0.5 s
    seconds(0.3);
    EXPECT_FLOAT_EQ(brush->getPositionY(), rest);
    EXPECT_FALSE(locked());
}

}  // namespace
