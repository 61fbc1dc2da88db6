#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SceneController.h"
#include "app/SceneEnterController.h"
#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "common/GameData.h"
#include "common/GameHelper.h"
#include "director/Director.h"
#include "effect/MyLogic.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "pop/PopDialog.h"
#include "render/Texture2D.h"
#include "reward/GameDataAccess.h"
#include "reward/RewardingLayer.h"
#include "reward/RewardingService.h"
#include "scene/SpaScene.h"
#include "screen/CMVisibleRect.h"
#include "support/SceneFixture.h"
#include "tool/OperateLogic.h"
#include "tool/Tool.h"
#include "tool/ToolManager.h"
#include "tool/ToolPageControl.h"

using namespace eng;
using nlohmann::json;
using studio::Tool;

namespace {

class SpaSceneTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        GameData::getInstance()->setModelId(1);
        GameData::getInstance()->setRewardPage(0);
        claimed(10, 60);  // the eye mask (5,2) is free, no gift ready
    }
    void TearDown() override {
        studio::ToolManager::getInstance()->clear(true);
        SceneFixture::TearDown();
        ArmatureDataManager::getInstance()->removeAll();
    }

    // Gifts claimed so far, the last one `agoSeconds` ago; the service is made anew from that.
    void claimed(int count, double agoSeconds) {
        RewardingService::destroyInstance();
        GameDataAccess::getInstance()->setRewardNumber(count);
        GameDataAccess::getInstance()->setRewardMillis(clock.micros() / 1000 -
                                                       static_cast<long long>(agoSeconds * 1000));
    }

    // The spa as the running scene, its entry finished; with `settle` its opening scroll is over too.
    SpaScene* open(bool settle = true) {
        Scene* scene = SpaScene::scene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        spa = dynamic_cast<SpaScene*>(scene->getChildren().front());
        if (Director::getInstance()->getRunningScene()) {
            Director::getInstance()->replaceScene(scene);
            frames(1);
        } else {
            runScene(scene);
        }
        if (settle) seconds(1.6);
        return spa;
    }

    Tool* tool(long page, long position) {
        Tool* t = spa->toolAt(page, position);
        EXPECT_NE(t, nullptr) << page << "," << position;
        spa->getToolPager()->setPage(page);
        return t;
    }
    Bone* bone(const std::string& name) { return spa->getModel()->getBone(name); }
    Node* display(const std::string& name) { return bone(name)->getDisplayRenderNode(); }
    int opacity(const std::string& name) { return display(name)->getOpacity(); }
    std::string picture(const std::string& name) {
        auto* s = dynamic_cast<Sprite*>(display(name));
        return s && s->getTexture() ? packPath(s->getTexture()->getPath()) : "";
    }
    // A texture's path inside the pack.
    static std::string packPath(const std::string& path) {
        const std::string root = std::string(GLIM_ASSET_DIR) + "/";
        return path.rfind(root, 0) == 0 ? path.substr(root.size()) : path;
    }
    static Vec2 centre(const Node* n) {
        return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }
    Vec2 eye(const std::string& name) {
        Rect box = bone(name)->getDisplayWorldBoundingBox();
        return Vec2(box.getMidX(), box.getMidY());
    }

    // Grabs the tool at an offset from its centre, waits for its use to start, drags the use
    // picture to `to`, rubs there and lets go.
    void drag(Tool* t, const Vec2& grab, const Vec2& to, int rubs = 3) {
        const Vec2 from = centre(t) + grab;
        down(from);
        frames(20);
        for (int i = 1; i <= 10; ++i) move(from + (to - from) * (i / 10.0f));
        for (int i = 0; i < rubs; ++i) move(to + Vec2(i % 2 ? 2.0f : -2.0f, 0));
        up(to);
        frames(1);
    }
    // The left or right mask half of eye mask k laid on an eye.
    void layMask(long k, int half, const std::string& eyeBone) {
        Tool* t = tool(5, k);
        drag(t, Vec2(half == 1 ? -20.0f : 20.0f, 0), eye(eyeBone));
    }

    int effects(const std::string& file) const {
        int n = 0;
        for (const auto& l : traceOf("audio")) {
            json j = json::parse(l);
            n += j["op"] == "effect" && j["file"] == file;
        }
        return n;
    }
    int effectsStartingWith(const std::string& prefix) const {
        int n = 0;
        for (const auto& l : traceOf("audio")) {
            json j = json::parse(l);
            n += j["op"] == "effect" && j["file"].get<std::string>().rfind(prefix, 0) == 0;
        }
        return n;
    }
    int analytics(const std::string& op, const std::string& name) const {
        int n = 0;
        for (const auto& l : traceOf("analytics")) {
            json j = json::parse(l);
            n += j["op"] == op && j["name"] == name;
        }
        return n;
    }
    int loadingScenes() const {
        int n = 0;
        for (const auto& l : traceOf("scene")) {
            json j = json::parse(l);
            n += j["event"] == "init" && j["name"] == "LoadingScene";
        }
        return n;
    }
    bool blinking() { return spa->isScheduled(SpaScene::kBlinkSchedule); }

    SpaScene* spa = nullptr;
};

TEST_F(SpaSceneTest, EachModelWearsHerOwnPicturesAndDarkCircleTarget) {
    struct Case {
        int model;
        const char* eye1;
        const char* darkCircles;
    };
    const Case cases[] = {
        {1, "content/makeup/h_eye/1.png", "spa/dark_circles.png"},
        {2, "content/makeup/h_eye/2.png", "spa/dark_circles.png"},
        {3, "content/makeup/h_eye_b/1.png", "spa/dark_circles.png"},
        {4, "content/makeup/h_eye_b/2.png", "spa/dark_circles1.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        GameData::getInstance()->setModelId(c.model);
        open(false);
        const std::string folder = "studio/animation/spa/model" + std::to_string(c.model) + "/";
        EXPECT_EQ(picture("h_eye_1"), c.eye1);
        EXPECT_EQ(picture("h_eye_2"), folder + "eye.png");
        const std::pair<const char*, const char*> own[] = {{"towel_on_hair1", "towel_on_hair"},
                                                           {"h_close_eye", "h_close_eye"},
                                                           {"brow", "brow"},
                                                           {"h_model1", "h_model"},
                                                           {"fur_1", "brow_1"},
                                                           {"fur_2", "brow_2"}};
        for (const auto& [b, name] : own) EXPECT_EQ(picture(b), folder + name + ".png") << b;
        EXPECT_EQ(spa->toolAt(6, 1)->getToolBean().getTargetPath(), c.darkCircles);
        EXPECT_EQ(spa->toolAt(6, 1)->getLogic()->getToolBean().getTargetPath(), c.darkCircles);
        // "dark_circles_1" and "facial_scrub" have become the painting tools' clear canvases by now.
        for (const char* hidden : {"h_eye", "eye_mask_1", "eye_mask_2", "facial_mask", "cream",
                                   "facial_dullness", "dry_hair1", "wet_hair", "water_drop", "h_close_eye"})
            EXPECT_EQ(opacity(hidden), 0) << hidden;
        for (const char* shown : {"red_eye1", "red_eye2", "h_eyelash", "h_model1"})
            EXPECT_EQ(opacity(shown), 255) << shown;
    }
}

TEST_F(SpaSceneTest, ThePagerOpensOnPageSevenAndScrollsToTheStoredPageUnderTheTouchLock) {
    for (int stored : {0, 5}) {
        SCOPED_TRACE(stored);
        // As on the road of play, the scene left has gone before the stored page is read.
        if (spa) {
            Director::getInstance()->replaceScene(Scene::create());
            frames(1);
        }
        GameData::getInstance()->setRewardPage(stored);
        const int before = analytics("event", "spa");
        open(false);
        studio::ToolPageControl* pager = spa->getToolPager();
        ASSERT_NE(pager, nullptr);
        EXPECT_EQ(pager->getPageCount(), 7);
        EXPECT_EQ(pager->getCurrentPage(), 7);
        EXPECT_TRUE(pager->isTouchLock());
        EXPECT_TRUE(spa->getRootNode()->isVisible());
        EXPECT_EQ(analytics("event", "spa"), before + 1);
        seconds(0.45);
        EXPECT_EQ(pager->getCurrentPage(), 7) << "the scroll waits half a second";
        seconds(0.1);
        EXPECT_TRUE(pager->isScrolling());
        seconds(1.0);
        EXPECT_FALSE(pager->isScrolling());
        EXPECT_FALSE(pager->isTouchLock());
        EXPECT_EQ(pager->getCurrentPage(), stored ? stored : 1);
        EXPECT_EQ(spa->getCurrentPage(), 1) << "the recorded page stays the first";
    }
    // Leaving clears the stored page; a second entry end sends the screen name alone.
    GameData::getInstance()->setRewardPage(5);
    const int screens = analytics("screen", SpaScene::kScreenName);
    spa->onEnterTransitionDidFinish();
    EXPECT_EQ(analytics("screen", SpaScene::kScreenName), screens + 1);
    EXPECT_EQ(analytics("event", "spa"), 2);
    EXPECT_EQ(effects("sound/model/spa/spa_start.mp3"), 2);
    Director::getInstance()->replaceScene(Scene::create());
    frames(1);
    EXPECT_EQ(GameData::getInstance()->getRewardPage(), 0);
}

TEST_F(SpaSceneTest, TheGiftLockOfTheSecondEyeMask) {
    struct Case {
        int claimed;
        double agoSeconds;
        bool locked;
        bool popup;  // gift 10 is the ready one
    };
    const Case cases[] = {
        {9, 400, true, true},     // gift 10 ready
        {9, 100, true, false},    // gift 10 counting down
        {8, 400, true, false},    // gift 9 ready
        {10, 400, false, false},  // claimed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claimed);
        studio::PopDialog::clearDialog();
        claimed(c.claimed, c.agoSeconds);
        open();
        Tool* mask2 = tool(5, 2);
        Node* mark = mask2->getChildByTag(SpaScene::kLockMarkTag);
        EXPECT_EQ(mark != nullptr && mark->isVisible(), c.locked);
        EXPECT_EQ(spa->touchTool(mask2), !c.locked);
        EXPECT_EQ(spa->toolAt(5, 1)->getChildByTag(SpaScene::kLockMarkTag), nullptr);
        tap(centre(mask2));
        frames(2);
        Node* popup = spa->getChildByTag(RewardingLayer::kTag);
        EXPECT_EQ(popup != nullptr, c.popup);
        EXPECT_EQ(studio::PopDialog::isShowing(), c.locked && !c.popup);
        if (popup) popup->removeFromParent();
    }
    // Claimed while the scene is shown: the mark hides at once and the tool takes touches.
    claimed(9, 400);
    open();
    Tool* mask2 = tool(5, 2);
    RewardingService::getInstance()->getRewardClick();
    EXPECT_FALSE(mask2->getChildByTag(SpaScene::kLockMarkTag)->isVisible());
    EXPECT_TRUE(spa->touchTool(mask2));
}

TEST_F(SpaSceneTest, MasksLaidOnBothEyesComeOffTwoSecondsLaterAndAllHalvesReturn) {
    open();
    layMask(2, 1, "eye_mask_1");
    EXPECT_EQ(opacity("eye_mask_1"), 255);
    EXPECT_EQ(display("eye_mask_1")->getTag(), 1);
    EXPECT_EQ(picture("eye_mask_1"), "content/spa/eye_mask2_f.png");
    EXPECT_FALSE(spa->toolAt(5, 2)->getChildByTag(1)->isVisible());
    EXPECT_EQ(opacity("h_close_eye"), 255) << "a mask on an eye keeps it shut";
    EXPECT_FALSE(blinking());
    EXPECT_EQ(effects("sound/tool/Popping.mp3"), 1);

    // Over the covered eye nothing changes and nothing sounds.
    layMask(1, 1, "eye_mask_1");
    EXPECT_EQ(spa->getLeftMaskNumber(), 2);
    EXPECT_EQ(effects("sound/tool/Popping.mp3"), 1);
    EXPECT_EQ(spa->toolAt(5, 1)->getChildByTag(1)->getOpacity(), 255);

    layMask(2, 2, "eye_mask_2");
    EXPECT_EQ(spa->getLeftMaskNumber(), 2);
    EXPECT_EQ(spa->getRightMaskNumber(), 2);
    EXPECT_EQ(display("eye_mask_2")->getTag(), 2);
    EXPECT_EQ(effects("sound/tool/Popping.mp3"), 2);
    seconds(1.9);
    EXPECT_EQ(opacity("eye_mask_1"), 255);
    seconds(0.35);
    EXPECT_GT(opacity("eye_mask_2"), 0);
    EXPECT_LT(opacity("eye_mask_2"), 255) << "fading for half a second";
    seconds(0.4);
    EXPECT_EQ(opacity("eye_mask_1"), 0);
    EXPECT_EQ(opacity("eye_mask_2"), 0);
    EXPECT_EQ(opacity("h_close_eye"), 0);
    EXPECT_FALSE(blinking()) << "the reset does not restart the blink";
    for (long k = 1; k <= 4; ++k)
        for (int half : {1, 2}) {
            Node* h = spa->toolAt(5, k)->getChildByTag(half);
            EXPECT_TRUE(h->isVisible() && h->getOpacity() == 255) << k << "," << half;
        }
}

TEST_F(SpaSceneTest, AUsedUpMaskOverTheBareEyeTakesItsNumberButPopsNothing) {
    open();
    Tool* mask1 = tool(5, 1);
    const Vec2 from = centre(mask1) + Vec2(-20, 0);
    down(from);
    frames(20);
    for (int i = 1; i <= 10; ++i) move(from + (eye("eye_mask_1") - from) * (i / 10.0f));
    move(eye("eye_mask_1"));
    frames(15);  // the use picture has faded out
    for (int i = 1; i <= 5; ++i)
        move(eye("eye_mask_1") + (eye("eye_mask_2") - eye("eye_mask_1")) * (i / 5.0f));
    move(eye("eye_mask_2"));
    up(eye("eye_mask_2"));
    frames(1);
    EXPECT_EQ(opacity("eye_mask_1"), 255);
    EXPECT_EQ(opacity("eye_mask_2"), 0);
    EXPECT_EQ(spa->getRightMaskNumber(), 1);
    EXPECT_EQ(effects("sound/tool/Popping.mp3"), 1);
}

TEST_F(SpaSceneTest, TappingAMaskedEyeSendsTheHalfBackAndClearsTheRedEyeOfThatHalf) {
    open();
    layMask(3, 2, "eye_mask_1");  // mask 3's right half on the left eye
    ASSERT_EQ(display("eye_mask_1")->getTag(), 2);
    Node* half = spa->toolAt(5, 3)->getChildByTag(2);
    tap(eye("eye_mask_1"));
    frames(1);
    Sprite* flying = nullptr;
    for (Node* n : spa->getUILayer()->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(n);
            s && s->getTexture() && packPath(s->getTexture()->getPath()) == "content/spa/eye_mask3_u.png")
            flying = s;
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(flying->getLocalZOrder(), 32767);
    EXPECT_EQ(opacity("eye_mask_1"), 0);
    EXPECT_EQ(opacity("red_eye2"), 0);
    EXPECT_EQ(opacity("red_eye1"), 255);
    seconds(0.4);
    EXPECT_TRUE(half->isVisible());
    EXPECT_LT(half->getOpacity(), 255);
    EXPECT_TRUE(blinking()) << "neither eye wears a mask: the eyes open and blink again";
    EXPECT_EQ(opacity("h_close_eye"), 0);
    seconds(0.35);
    EXPECT_EQ(half->getOpacity(), 255);
}

TEST_F(SpaSceneTest, APageChangeResetsTheMasksAndLeavingTheFirstPageFadesTheDullness) {
    open();
    spa->showBone("facial_dullness");
    layMask(1, 1, "eye_mask_1");
    ASSERT_EQ(opacity("eye_mask_1"), 255);
    studio::ToolPageControl* pager = spa->getToolPager();
    pager->setPage(1);
    auto swipe = [&](float fromX, float toX) {
        down(pager->convertToWorldSpace({fromX, 10}));
        move(pager->convertToWorldSpace({(fromX + toX) / 2, 10}));
        up(pager->convertToWorldSpace({toX, 10}));
    };
    swipe(500, 200);  // to page 2
    EXPECT_EQ(spa->getCurrentPage(), 2);
    seconds(0.6);
    EXPECT_EQ(opacity("eye_mask_1"), 0);
    EXPECT_EQ(opacity("facial_dullness"), 0);
    EXPECT_TRUE(spa->toolAt(5, 1)->getChildByTag(1)->isVisible());

    spa->showBone("facial_dullness");
    swipe(200, 500);  // back to page 1
    seconds(0.6);
    EXPECT_EQ(spa->getCurrentPage(), 1);
    EXPECT_EQ(opacity("facial_dullness"), 255);
}

TEST_F(SpaSceneTest, MaskAndPimpleLinesShareOneCooldown) {
    open();
    Tool* mask1 = spa->toolAt(5, 1);
    // Uses at 0 s and 1 s give one line; at 4.1 s the first raise has come.
    spa->toolBegin(mask1);
    seconds(1.0);
    spa->toolBegin(mask1);
    seconds(3.1);
    spa->toolBegin(mask1);
    EXPECT_EQ(effectsStartingWith("sound/model/spa/spa_eyemask"), 2);
    // The use at 1 s raises it at 5 s: the pimple's first report then plays.
    Tool* pimples = spa->toolAt(3, 1);
    studio::OperateLogic::sendLogicEvent("logic_done", pimples, "doudou_1");
    EXPECT_EQ(effects("sound/model/spa/spa_pimple.mp3"), 0);
    seconds(1.0);
    studio::OperateLogic::sendLogicEvent("logic_done", pimples, "doudou_2");
    EXPECT_EQ(effects("sound/model/spa/spa_pimple.mp3"), 1);
    EXPECT_FALSE(spa->isVoiceAllowed());
    seconds(2.6);
    EXPECT_TRUE(spa->isVoiceAllowed());
}

TEST_F(SpaSceneTest, APimplePopsOnceAndLeavesItsMarkOnEveryReport) {
    open();
    Tool* pimples = spa->toolAt(3, 1);
    auto pops = [this] {
        int n = 0;
        for (Node* c : spa->getUILayer()->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(c);
                s && s->getTexture() &&
                packPath(s->getTexture()->getPath()).rfind("content/spa/pus_", 0) == 0)
                ++n;
        return n;
    };
    studio::OperateLogic::sendLogicEvent("logic_done", pimples, "doudou_1");
    frames(1);
    EXPECT_EQ(pops(), 1);
    EXPECT_EQ(opacity("pimple_marks_1"), 255);
    spa->hideBone("pimple_marks_1");
    studio::OperateLogic::sendLogicEvent("logic_done", pimples, "doudou_1");
    frames(1);
    EXPECT_EQ(pops(), 1);
    EXPECT_EQ(opacity("pimple_marks_1"), 255);
    seconds(1.3);
    EXPECT_EQ(pops(), 0) << "grows, waits, fades and goes in 1.25 s";
    studio::OperateLogic::sendLogicEvent("logic_done", pimples, "doudou");
    EXPECT_TRUE(logged("痘痘和痘印骨骼的名称可能有问题"));
}

TEST_F(SpaSceneTest, BubbleMakersHandTheirBubblesToTheWasher) {
    open();
    Tool* soap = tool(1, 1);
    drag(soap, Vec2(), centre(display("h_model1")), 12);
    auto* washer = dynamic_cast<MyLogic_2*>(spa->toolAt(1, 4)->getLogic());
    ASSERT_NE(washer, nullptr);
    const size_t made = washer->getLogicResults().size();
    EXPECT_GT(made, 5u);
    EXPECT_TRUE(soap->getLogic()->getLogicResults().empty()) << "moved, so the maker may make more";
    EXPECT_EQ(effects("sound/tool/pick_box7.mp3"), 1);
    // A stroke that makes none hands over an empty list.
    studio::OperateLogic::sendLogicEvent("logic_done", spa->toolAt(1, 3), "h_model1");
    EXPECT_EQ(washer->getLogicResults().size(), made);
}

TEST_F(SpaSceneTest, TheSprayerUsedTwiceWithinFourSecondsKeepsOneFadeAtATime) {
    open();
    Tool* sprayer = spa->toolAt(1, 5);
    spa->toolEnd(sprayer);
    seconds(1.0);
    EXPECT_EQ(opacity("water_drop"), 255);
    seconds(2.5);  // the first fade-out has run half a second
    const int low = opacity("water_drop");
    EXPECT_LT(low, 255);
    spa->toolEnd(sprayer);
    int last = low;
    for (int f = 0; f < 60; ++f) {
        frames(1);
        EXPECT_GE(opacity("water_drop"), last) << "frame " << f << ": the new fade-in stopped the fade-out";
        last = opacity("water_drop");
    }
    EXPECT_EQ(last, 255);
    seconds(2.1);
    EXPECT_LT(opacity("water_drop"), 255) << "the second use's fade-out, 3 s after it";
    seconds(1.0);
    EXPECT_EQ(opacity("water_drop"), 0);
    EXPECT_EQ(effects("sound/model/spa/spa_sprayer.mp3"), 2);
}

TEST_F(SpaSceneTest, EyesShutWhileAToolIsInUseAndTheBlinkIsDrawnAnewAtEachRestart) {
    open();
    EXPECT_TRUE(blinking());
    Tool* tweezers = spa->toolAt(6, 2);
    spa->toolBegin(tweezers);
    EXPECT_FALSE(blinking());
    EXPECT_EQ(opacity("h_close_eye"), 255);
    EXPECT_EQ(effects("sound/model/spa/spa_brow.mp3"), 1);
    spa->toolEnd(tweezers);
    EXPECT_TRUE(blinking());
    EXPECT_EQ(opacity("h_close_eye"), 0);
    std::vector<float> drawn;
    for (int i = 0; i < 12; ++i) {
        spa->toolEnd(tweezers);
        drawn.push_back(spa->getBlinkInterval());
        EXPECT_GE(drawn.back(), 5);
        EXPECT_LE(drawn.back(), 8);
    }
    EXPECT_NE(std::adjacent_find(drawn.begin(), drawn.end(), std::not_equal_to<>()), drawn.end());
}

TEST_F(SpaSceneTest, TheNextToolLeavesForMakeupOnceAndTheBackKeyDuringTheLeaveIsIgnored) {
    open();
    Tool* next = tool(7, 3);
    tap(centre(next));
    frames(1);
    EXPECT_TRUE(spa->isLeaving());
    EXPECT_EQ(effects("sound/ui/button_next.mp3"), 1);
    EXPECT_NE(Director::getInstance()->getRunningScene()->getChildByTag(GameHelper::kLockTag), nullptr);
    EXPECT_FALSE(spa->onBackKeyDown());
    seconds(0.95);
    EXPECT_EQ(loadingScenes(), 0);
    seconds(0.1);
    EXPECT_EQ(loadingScenes(), 1);
    seconds(2.0);
    EXPECT_EQ(loadingScenes(), 1) << "the back key started no second route";
}

TEST_F(SpaSceneTest, NothingTheSceneStartedOutlivesIt) {
    open();
    spa->retain();
    spa->toolEnd(spa->toolAt(1, 5));
    seconds(1.1);
    layMask(1, 1, "eye_mask_1");
    layMask(3, 2, "eye_mask_2");
    ASSERT_EQ(opacity("eye_mask_2"), 255);
    spa->toolBegin(spa->toolAt(5, 1));
    spa->onBackKeyDown();
    Director::getInstance()->replaceScene(Scene::create());
    frames(1);
    EXPECT_FALSE(blinking());
    seconds(5.0);
    EXPECT_FALSE(spa->isVoiceAllowed()) << "the raise died with the scene";
    EXPECT_EQ(loadingScenes(), 0) << "the route delay died with the scene";
    EXPECT_EQ(opacity("eye_mask_1"), 255) << "the mask reset died with the scene";
    EXPECT_EQ(opacity("water_drop"), 255) << "the drops' fade-out died with the scene";
    spa->release();
}

}  // namespace
