#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SceneController.h"
#include "armature/Armature.h"
#include "armature/Bone.h"
#include "common/GameData.h"
#include "common/GameHelper.h"
#include "common/UIButtonLayer.h"
#include "director/Director.h"
#include "grid/GridView.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "particle/ParticleSystem.h"
#include "pop/PopDialog.h"
#include "pop/PopLayer.h"
#include "render/Texture2D.h"
#include "reward/GameDataAccess.h"
#include "reward/RewardingLayer.h"
#include "reward/RewardingService.h"
#include "scene/DressUpScene.h"
#include "screen/CMVisibleRect.h"
#include "support/SceneFixture.h"
#include "ui/CheckBox.h"
#include "ui/Timeline.h"
#include "ui/Widget.h"

using namespace eng;
using eng::ui::CheckBox;
using eng::ui::Widget;
using nlohmann::json;

namespace {

Node* display(Armature* model, const std::string& bone) {
    Bone* b = model ? model->getBone(bone) : nullptr;
    return b ? b->getDisplayRenderNode() : nullptr;
}

// The picture a bone shows, "" for none.
std::string picture(Armature* model, const std::string& bone) {
    auto* s = dynamic_cast<Sprite*>(display(model, bone));
    return s && s->getTexture() ? s->getTexture()->getPath() : "";
}

bool shows(Armature* model, const std::string& bone, const std::string& part) {
    return picture(model, bone).find(part) != std::string::npos;
}

Vec2 centreOf(Node* node) {
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

class DressUpSceneTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        GameData::getInstance()->setModelId(2);
    }

    // A new scene in place of the running one, entered with no fade.
    DressUpScene* open() {
        Scene* scene = DressUpScene::createScene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        auto* dress = dynamic_cast<DressUpScene*>(scene->getChildren().front());
        if (Director::getInstance()->getRunningScene()) {
            Director::getInstance()->replaceScene(scene);
            frames(1);
        } else {
            runScene(scene);
        }
        return dress;
    }
    // Opened and past its guide: the layout is in place and takes touches.
    DressUpScene* openPlaying() {
        DressUpScene* dress = open();
        seconds(2.6);  // card and teacher in
        tap(Vec2(320, 480));
        seconds(2.6 + 0.5);  // both away, then the layout's "in"
        return dress;
    }
    void selectTab(DressUpScene* dress, const std::string& name) {
        auto* tab = dress->findViewByName<CheckBox>(dress->getRootNode(), name);
        ASSERT_NE(tab, nullptr) << name;
        tab->setSelected(true);
        dress->onCheckBoxClick(tab, CheckBox::EventType::SELECTED);
    }
    void deselectTab(DressUpScene* dress, const std::string& name) {
        auto* tab = dress->findViewByName<CheckBox>(dress->getRootNode(), name);
        ASSERT_NE(tab, nullptr) << name;
        tab->setSelected(false);
        dress->onCheckBoxClick(tab, CheckBox::EventType::UNSELECTED);
    }
    Vec2 cell(DressUpScene* dress, long index) {
        Node* item = dress->getGrid()->getItemNode(index);
        EXPECT_NE(item, nullptr) << index;
        return item ? centreOf(item) : Vec2::ZERO;
    }
    Vec2 dropArea(DressUpScene* dress, const std::string& category) {
        Bone* bone = dress->getModel()->getBone(category + "_1_m");
        if (!bone) return Vec2::ZERO;
        const Rect box = bone->getDisplayWorldBoundingBox();
        return Vec2(box.getMidX(), box.getMidY());
    }
    bool locked() const {
        Scene* s = Director::getInstance()->getRunningScene();
        return s && s->getChildByTag(GameHelper::kLockTag);
    }
    // Times of the effects that played these files.
    std::vector<double> effects(const std::vector<std::string>& files) const {
        std::vector<double> out;
        for (const auto& l : traceOf("audio")) {
            json j = json::parse(l);
            if (j["op"] != "effect") continue;
            for (const auto& f : files)
                if (j["file"] == f) out.push_back(j["t"].get<double>());
        }
        return out;
    }
    double now() const { return Director::getInstance()->getTotalTime(); }
};

TEST_F(DressUpSceneTest, FreshModelWearsTheModelsBasePicturesAndNoClothes) {
    DressUpScene* dress = open();
    ASSERT_NE(dress, nullptr);
    Armature* model = dress->getModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getParent(), dress->getContentLayer());
    EXPECT_FLOAT_EQ(model->getScaleX(), 0.9f);
    EXPECT_EQ(model->getPosition(), Vec2(340, 480));
    EXPECT_TRUE(shows(model, "f_model", "dress/model2/model"));
    EXPECT_TRUE(shows(model, "hair_1", "makeup/hair/2"));
    EXPECT_TRUE(shows(model, "f_close_eye", "dress/model2/f_close_eye"));
    EXPECT_TRUE(shows(model, "rouge", "makeup/model2/rouge"));
    for (const char* bone : {"headwear_1", "necklace_1", "earings_1", "top_1", "bottom_1", "gloves_1",
                             "stocking_1", "accessories_1"})
        EXPECT_EQ(display(model, bone), nullptr) << bone;
    for (const char* bone : {"dress_1", "shoes_1", "f_brow", "make"})
        EXPECT_NE(display(model, bone), nullptr) << bone;
    ASSERT_NE(display(model, "eye_shadow"), nullptr);
    EXPECT_EQ(display(model, "eye_shadow")->getOpacity(), 0);  // no eye-shadow picture yet
    EXPECT_EQ(display(model, "f_close_eye")->getOpacity(), 0);
}

TEST_F(DressUpSceneTest, MakeupPicturesAndChoicesReachTheModel) {
    GameData* data = GameData::getInstance();
    Sprite* makeUp = Sprite::create("content/makeup/face/1.png");
    Sprite* shadow = Sprite::create("content/makeup/eye_shadow/1.png");
    data->setMakeUpSprite(makeUp);
    data->setEyeShadowSprite(shadow);
    data->setMakeUpData("hair", 3);
    data->setMakeUpData("earings", 4);
    DressUpScene* dress = open();
    Armature* model = dress->getModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(display(model, "make"), makeUp);
    EXPECT_FLOAT_EQ(makeUp->getScaleX(), 0.281f);
    const BoneData* rest = model->getBone("make")->getBoneData();
    EXPECT_NEAR(makeUp->getPositionY(), rest->y * (1 - 0.281f), 0.01);
    EXPECT_EQ(display(model, "f_brow"), nullptr);
    EXPECT_EQ(display(model, "eye_shadow"), shadow);
    EXPECT_EQ(shadow->getOpacity(), 255);
    // The one-part pictures are found first, as the clothes change finds them.
    EXPECT_TRUE(shows(model, "hair_1", "hair/3_1.png")) << picture(model, "hair_1");
    EXPECT_TRUE(shows(model, "earings_1", "earings/4_1.png")) << picture(model, "earings_1");
    // ... and the grid frames the remembered choice, item 1 where none was made.
    seconds(6);
    selectTab(dress, "hair");
    EXPECT_EQ(dress->getItemAdapter()->getChoose(), 3);
    EXPECT_TRUE(dress->getGrid()->getItemNode(3)->getChildByTag(10)->isVisible());
    selectTab(dress, "top");
    EXPECT_EQ(dress->getItemAdapter()->getChoose(), 1);
}

TEST_F(DressUpSceneTest, SecondVisitTakesUpTheKeptModelWithItsClothesAndEyesOpen) {
    DressUpScene* first = openPlaying();
    Armature* model = first->getModel();
    first->changeClothes("top", 2, true);
    first->changeClothes("hair", 5, true);
    // Leave in the middle of a blink.
    first->blinkEye();
    frames(2);
    ASSERT_EQ(display(model, "f_close_eye")->getOpacity(), 255);
    // The scene exits before the next one is built, as a route does it.
    Director::getInstance()->replaceScene(Scene::create());
    frames(1);
    EXPECT_EQ(GameData::getInstance()->getGameArmature(), model);
    EXPECT_EQ(display(model, "f_close_eye")->getOpacity(), 0);
    EXPECT_TRUE(display(model, "eye_shadow")->isVisible());
    DressUpScene* second = open();
    EXPECT_EQ(second->getModel(), model);
    EXPECT_EQ(model->getParent(), second->getContentLayer());
    EXPECT_TRUE(shows(model, "top_1", "top/2"));
    EXPECT_TRUE(shows(model, "hair_1", "hair/5"));
    EXPECT_EQ(display(model, "dress_1"), nullptr);
    EXPECT_FLOAT_EQ(model->getScaleX(), 0.9f);
}

TEST_F(DressUpSceneTest, BlinksTwiceAtOnceAndThenEveryIntervalDrawn) {
    DressUpScene* dress = open();
    Armature* model = dress->getModel();
    const int d = dress->getBlinkInterval();
    EXPECT_GE(d, 5);
    EXPECT_LE(d, 10);
    Node* closed = display(model, "f_close_eye");
    Node* shadow = display(model, "eye_shadow");
    ASSERT_TRUE(closed && shadow);
    const double start = now() - 1.0 / 60;  // the first blink began with the scene's first frame
    struct Moment {
        double at;
        bool shut;
    };
    // Close 0.15 s, open 0.25 s, twice; again every d seconds.
    std::vector<Moment> moments = {
        {0.05, true}, {0.3, false}, {0.45, true}, {0.7, false}, {0.8 + d / 2.0, false}};
    for (double base : {1.0 * d, 2.0 * d})
        for (Moment m : {Moment{0.05, true}, Moment{0.3, false}, Moment{0.45, true}, Moment{0.7, false}})
            moments.push_back({base + m.at, m.shut});
    for (const Moment& m : moments) {
        seconds(start + m.at - now());
        EXPECT_EQ(closed->getOpacity(), m.shut ? 255 : 0) << "at " << m.at;
        EXPECT_EQ(shadow->isVisible(), !m.shut) << "at " << m.at;
    }
}

TEST_F(DressUpSceneTest, GuideRunsItsCourseAndATapSendsItAway) {
    DressUpScene* dress = open();
    studio::PopLayer* guide = dress->getGuideLayer();
    ASSERT_NE(guide, nullptr);
    Node* card = guide->getChildByName("guid");
    Armature* teacher = dress->getTeacher();
    ASSERT_TRUE(card && teacher);
    const double entered = now();
    EXPECT_FALSE(dress->getRootNode()->isVisible());
    EXPECT_FALSE(dress->getButtonLayer()->isVisible());
    EXPECT_EQ(card->getPositionY(), -400 + card->getContentSize().height / 2);
    seconds(2.6);
    EXPECT_NEAR(card->getPositionY(), card->getContentSize().height / 2, 0.01);
    EXPECT_NEAR(teacher->getPositionX(), 120, 0.01);
    const auto start = effects({DressUpScene::kStartLine});
    ASSERT_EQ(start.size(), 1u);
    EXPECT_NEAR(start[0] - entered, 1.5, 2.0 / 60);

    tap(Vec2(100, 100));
    tap(Vec2(100, 100));  // a second tap counts for nothing
    seconds(1.0);
    EXPECT_NEAR(teacher->getPositionX(), -330, 0.5);
    EXPECT_TRUE(guide->isVisible());
    seconds(1.5);
    EXPECT_FALSE(guide->isVisible());
    EXPECT_TRUE(dress->getRootNode()->isVisible());
    EXPECT_TRUE(dress->getButtonLayer()->isVisible());
    EXPECT_TRUE(dress->isTimelinePlaying());
}

TEST_F(DressUpSceneTest, TapDuringTheCardsRiseDismissesTheGuideForGood) {
    DressUpScene* dress = open();
    Armature* teacher = dress->getTeacher();
    seconds(0.5);
    tap(Vec2(320, 480));
    seconds(6);
    EXPECT_TRUE(effects({DressUpScene::kStartLine}).empty());
    EXPECT_LT(teacher->getPositionX(), -330);  // she never walked in
    EXPECT_FALSE(dress->getGuideLayer()->isVisible());
    EXPECT_TRUE(dress->getRootNode()->isVisible());
}

TEST_F(DressUpSceneTest, TabsFillShowNudgeAndHideTheGrid) {
    DressUpScene* dress = openPlaying();
    studio::GridView* grid = dress->getGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isVisible());
    selectTab(dress, "stocking");
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(dress->getCurrentCategory(), "stocking");
    EXPECT_EQ(dress->getItemAdapter()->getCount(), 6);  // as many cells as the folder has icons
    const float x = grid->getPositionX();
    selectTab(dress, "top");
    EXPECT_EQ(dress->getItemAdapter()->getCount(), 12);
    seconds(0.25);
    EXPECT_NEAR(grid->getPositionX(), x + 150, 1);
    seconds(0.3);
    EXPECT_NEAR(grid->getPositionX(), x, 0.01);
    for (const char* name : DressUpScene::btnName)
        EXPECT_EQ(dress->findViewByName<CheckBox>(dress->getRootNode(), name)->isSelected(),
                  std::string(name) == "top")
            << name;

    // The grid is a column of several cells.
    EXPECT_GE(grid->getContentSize().height, 3 * (120 + 10));
    EXPECT_LT(grid->getContentSize().width, 2 * 120);

    Node* table = dress->findViewByName("table");
    Node* next = dress->findViewByName(DressUpScene::kNextButton);
    const Vec2 tableAt = table->getPosition();
    deselectTab(dress, "top");
    seconds(0.45);
    EXPECT_TRUE(grid->isVisible());  // its "out" still plays
    seconds(0.1);
    EXPECT_FALSE(grid->isVisible());
    // Only the grid went: the tabs and the next button stay to be used.
    EXPECT_EQ(table->getPosition(), tableAt);
    EXPECT_GT(next->getScaleX(), 0.5f);
    EXPECT_EQ(dress->getCurrentCategory(), "top");
    EXPECT_EQ(effects({DressUpScene::kTabSound}).size(), 3u);
}

TEST_F(DressUpSceneTest, ShowWhileAHideIsPendingKeepsTheGridIn) {
    DressUpScene* dress = openPlaying();
    studio::GridView* grid = dress->getGrid();
    selectTab(dress, "hair");
    deselectTab(dress, "hair");
    seconds(0.2);
    selectTab(dress, "hair");
    seconds(1.0);
    EXPECT_TRUE(grid->isVisible());
    Node* holder = dress->findViewByName("dress_item");
    EXPECT_NEAR(holder->getPositionX(), 80, 0.01);  // brought in again by "in_2"
    // A later hide still works.
    deselectTab(dress, "hair");
    seconds(0.6);
    EXPECT_FALSE(grid->isVisible());
}

TEST_F(DressUpSceneTest, ShoesAndTheToggleMoveTheTablePanel) {
    DressUpScene* dress = openPlaying();
    Node* table = dress->findViewByName("table");
    auto* down = dress->findViewByName<CheckBox>(dress->getRootNode(), "dress_down");
    ASSERT_TRUE(table && down);
    const float up = table->getPositionY();
    const float by = table->getContentSize().height - 35;
    selectTab(dress, "shoes");
    EXPECT_TRUE(down->isSelected());
    EXPECT_TRUE(locked());
    seconds(0.3);
    EXPECT_FALSE(locked());
    EXPECT_NEAR(table->getPositionY(), up - by, 0.01);
    selectTab(dress, "hair");
    selectTab(dress, "shoes");  // already down: stays
    seconds(0.3);
    EXPECT_NEAR(table->getPositionY(), up - by, 0.01);

    dress->tablePanelToggle(down, CheckBox::EventType::UNSELECTED);
    seconds(0.3);
    EXPECT_NEAR(table->getPositionY(), up, 0.01);
    dress->tablePanelToggle(down, CheckBox::EventType::SELECTED);
    seconds(0.3);
    EXPECT_NEAR(table->getPositionY(), up - by, 0.01);
    EXPECT_EQ(effects({DressUpScene::kPanelSound}).size(), 2u);
}

TEST_F(DressUpSceneTest, DressExcludesTopAndBottomAndTheOtherWayRound) {
    DressUpScene* dress = openPlaying();
    Armature* model = dress->getModel();
    struct Step {
        const char* category;
        long item;
        const char* dress;  // what each bone shows afterwards; "" for nothing
        const char* top;
        const char* bottom;
    };
    const Step steps[] = {
        {"top", 2, "", "top/2", "bottom/1"},  // the export's own bottom comes back
        {"bottom", 4, "", "top/2", "bottom/4"}, {"dress", 3, "dress/3", "", ""},
        {"top", 5, "", "top/5", "bottom/4"},   // the pictures they last took
        {"hair", 7, "", "top/5", "bottom/4"},  // other categories leave them alone
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.category) + " " + std::to_string(s.item));
        dress->changeClothes(s.category, s.item, true);
        for (auto [bone, want] : {std::pair{"dress_1", s.dress}, {"top_1", s.top}, {"bottom_1", s.bottom}}) {
            if (*want)
                EXPECT_TRUE(shows(model, bone, want)) << bone << " shows " << picture(model, bone);
            else
                EXPECT_EQ(display(model, bone), nullptr) << bone;
        }
    }
}

TEST_F(DressUpSceneTest, SparkleStandsOnTheChangedPartAboveTheModel) {
    DressUpScene* dress = openPlaying();
    Armature* model = dress->getModel();
    for (const char* category : {"hair", "necklace"}) {
        SCOPED_TRACE(category);
        dress->changeClothes(category, 2, true);
        ParticleSystem* sparkle = nullptr;
        for (Node* child : dress->getContentLayer()->getChildren())
            if (auto* p = dynamic_cast<ParticleSystem*>(child)) sparkle = p;
        ASSERT_NE(sparkle, nullptr);
        EXPECT_EQ(sparkle->getLocalZOrder(), 32767);
        Node* shown = display(model, std::string(category) + "_1");
        const Size& s = shown->getContentSize();
        const Vec2 local = std::string(category) == "hair" ? Vec2(s.width / 4, s.height * 2 / 3)
                                                           : Vec2(s.width / 2, s.height / 2);
        const Vec2 at = shown->convertToWorldSpace(local);
        EXPECT_NEAR(sparkle->getPositionX(), at.x, 0.01);
        EXPECT_NEAR(sparkle->getPositionY(), at.y, 0.01);
        sparkle->removeFromParent();
    }
    // A category the model has no bone for changes nothing and sparkles nowhere.
    const size_t before = dress->getContentLayer()->getChildrenCount();
    dress->changeClothes("no_such_part", 1, true);
    EXPECT_EQ(dress->getContentLayer()->getChildrenCount(), before);
}

TEST_F(DressUpSceneTest, ItemTapsLockTheScreenAndPlayOneVoiceLinePerFourSeconds) {
    DressUpScene* dress = openPlaying();
    selectTab(dress, "necklace");
    seconds(0.6);
    const double t0 = now();
    for (double at : {0.0, 2.0, 4.2}) {
        seconds(t0 + at - now());
        tap(cell(dress, 1));
        EXPECT_TRUE(locked()) << at;
        seconds(0.4);
        EXPECT_TRUE(locked()) << at;
        seconds(0.15);
        EXPECT_FALSE(locked()) << at;
    }
    EXPECT_TRUE(shows(dress->getModel(), "necklace_1", "necklace/1"));
    EXPECT_EQ(effects({DressUpScene::kItemSound}).size(), 3u);
    const auto voices = effects(dress->getVoiceFiles());
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_NEAR(voices[0] - t0, 0.5, 3.0 / 60);
    EXPECT_NEAR(voices[1] - t0, 4.7, 3.0 / 60);
}

TEST_F(DressUpSceneTest, LongPressLiftsTheIconAndADropOnTheModelDresses) {
    DressUpScene* dress = openPlaying();
    selectTab(dress, "top");
    seconds(0.6);
    MoveIconSprite* icon = dress->getDragIcon();
    ASSERT_NE(icon, nullptr);
    const Vec2 from = cell(dress, 3);
    down(from);
    seconds(0.3);
    EXPECT_FALSE(icon->isVisible());
    seconds(0.15);
    ASSERT_TRUE(icon->isVisible());
    EXPECT_EQ(dress->getPressedIndex(), 3);
    EXPECT_NEAR(dress->getLiftOrigin().distance(from), 0, 1);
    EXPECT_EQ(icon->getPosition(), dress->getLiftOrigin());
    const Vec2 to = dropArea(dress, "top");
    for (int i = 1; i <= 10; ++i) move(from + (to - from) * (i / 10.0f));
    up(to);
    EXPECT_FALSE(icon->isVisible());
    EXPECT_TRUE(shows(dress->getModel(), "top_1", "top/3"));
    EXPECT_EQ(dress->getItemAdapter()->getChoose(), 3);
    EXPECT_TRUE(effects({DressUpScene::kItemSound}).empty());
    EXPECT_FALSE(locked());

    // Let go elsewhere: the icon flies back to its cell in 0.2 s and nothing changes.
    const Vec2 back = cell(dress, 2);
    down(back);
    seconds(0.45);
    ASSERT_TRUE(icon->isVisible());
    for (int i = 1; i <= 10; ++i) move(back + Vec2(30.0f * i, 0));
    up(back + Vec2(300, 0));
    seconds(0.1);
    EXPECT_TRUE(icon->isVisible());
    seconds(0.15);
    EXPECT_FALSE(icon->isVisible());
    EXPECT_NEAR(icon->getPosition().distance(back), 0, 1);
    EXPECT_TRUE(shows(dress->getModel(), "top_1", "top/3"));
}

TEST_F(DressUpSceneTest, ShortPressIsATapAndAScrollCancelsThePress) {
    DressUpScene* dress = openPlaying();
    selectTab(dress, "earings");
    seconds(0.6);
    MoveIconSprite* icon = dress->getDragIcon();
    // Held 0.3 s: a plain tap.
    down(cell(dress, 1));
    seconds(0.3);
    up(cell(dress, 1));
    EXPECT_FALSE(icon->isVisible());
    EXPECT_TRUE(shows(dress->getModel(), "earings_1", "earings/1"));
    EXPECT_EQ(effects({DressUpScene::kItemSound}).size(), 1u);
    seconds(0.6);
    // A scroll that starts on a locked cell lifts nothing and opens nothing.
    const Vec2 start = cell(dress, 2);
    down(start);
    for (int i = 1; i <= 4; ++i) move(start + Vec2(0, 6.0f * i));
    seconds(0.5);
    up(start + Vec2(0, 24));
    EXPECT_FALSE(icon->isVisible());
    EXPECT_FALSE(studio::PopDialog::isShowing());
    EXPECT_EQ(dress->getChildByTag(RewardingLayer::kTag), nullptr);
}

TEST_F(DressUpSceneTest, LockedItemOpensTheGiftWhenItsGiftIsReadyElseTheDialog) {
    // A new installation: gift 1 (earings 3, cell 2) is ready; gift 6 (accessories 4, cell 3) is not.
    DressUpScene* dress = openPlaying();
    ASSERT_TRUE(RewardingService::getInstance()->needShowReward());
    selectTab(dress, "earings");
    dress->itemClick(dress->getGrid(), 2);
    EXPECT_NE(dress->getChildByTag(RewardingLayer::kTag), nullptr);
    EXPECT_EQ(display(dress->getModel(), "earings_1"), nullptr);
    dress->removeChildByTag(RewardingLayer::kTag);
    RewardingService::getInstance()->removeRewardLayer();

    selectTab(dress, "accessories");
    seconds(0.6);
    down(cell(dress, 3));
    seconds(0.45);
    EXPECT_TRUE(studio::PopDialog::isShowing());
    EXPECT_FALSE(dress->getDragIcon()->isVisible());
    EXPECT_EQ(display(dress->getModel(), "accessories_1"), nullptr);
}

TEST_F(DressUpSceneTest, ClaimWhileAnotherCategoryShowsClearsTheFirstCategorysBadge) {
    DressUpScene* dress = openPlaying();
    selectTab(dress, "earings");
    Node* lockedCell = dress->getGrid()->getItemNode(2);
    ASSERT_NE(lockedCell->getChildByTag(IAPAdapterM::kLockTag), nullptr);
    selectTab(dress, "top");
    RewardingService::getInstance()->getRewardClick();  // gift 1 claimed
    selectTab(dress, "earings");
    EXPECT_EQ(dress->getGrid()->getItemNode(2), lockedCell);  // the cached cell
    EXPECT_EQ(lockedCell->getChildByTag(IAPAdapterM::kLockTag), nullptr);
    seconds(0.6);
    dress->itemClick(dress->getGrid(), 2);
    EXPECT_TRUE(shows(dress->getModel(), "earings_1", "earings/2"));
}

TEST_F(DressUpSceneTest, NextAndBackLeaveBehindTheScreenLock) {
    struct Case {
        const char* what;
        bool back;
        Widget::TouchEventType type;
        const char* target;  // "" stays
    };
    const Case cases[] = {
        {"next ended", false, Widget::TouchEventType::ENDED, "PhotoScene"},
        {"next cancelled", false, Widget::TouchEventType::CANCELED, ""},
        {"back key", true, Widget::TouchEventType::ENDED, "StreetViewScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        traceLines.clear();
        DressUpScene* dress = openPlaying();
        if (c.back) {
            seconds(2);  // the bar's entry is over
            ASSERT_FALSE(dress->getButtonLayer()->isTimelinePlaying());
            EXPECT_TRUE(dress->onBackKeyDown());
            EXPECT_TRUE(dress->getButtonLayer()->isTimelinePlaying());  // its "out"
        } else
            dress->onButtonClick(dress->findViewByName(DressUpScene::kNextButton), c.type);
        EXPECT_EQ(locked(), *c.target != 0);
        seconds(3.5);
        std::string built;
        for (const auto& l : traceOf("scene")) {
            json j = json::parse(l);
            if (j["event"] == "init" && j["name"] != "LoadingScene") built = j["name"];
        }
        EXPECT_EQ(built, *c.target ? c.target : "DressUpScene");
        SceneController::getInstance()->setNextScene(nullptr);
    }
}

}  // namespace
