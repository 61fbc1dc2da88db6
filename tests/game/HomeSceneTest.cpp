#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SceneController.h"
#include "armature/ArmatureAnimation.h"
#include "common/GameData.h"
#include "common/GameHelper.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "node/ProgressTimer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "platform/FileUtils.h"
#include "pop/PopDialog.h"
#include "pop/PopLayer.h"
#include "render/Texture2D.h"
#include "scene/HomeScene.h"
#include "screen/CMVisibleRect.h"
#include "support/SceneFixture.h"
#include "ui/Timeline.h"
#include "ui/Widget.h"

using namespace eng;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Points that only one model's touch rectangle covers once the models stand in place.
const Vec2 kModelPoint[HomeScene::kModelCount] = {{400, 100}, {200, 150}, {80, 500}, {580, 550}};
// The entry at index i belongs to model i + 1, as in kModelPoint. The texts are also the names by
// which the plates are found in the layout.
const char* const kPlates[HomeScene::kModelCount] = {"Brisalune", "Dunemira", "Quindara", "Yevi"};
// The signing box's buttons and a row of points inside its touch frame, low in the writing area.
const Vec2 kOk(485, 345), kDelete(180, 345);
// Spreads the points over x from 150 to 489 and alternates y between 440 and 470, so neighbouring
// points differ. For i = 10, 370 % 340 is 30, which gives (180, 440).
Vec2 inFrame(int i) {
    return Vec2(150 + (i * 37) % 340, 440 + (i % 2) * 30);
}

class HomeSceneTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        GameData::getInstance()->setModelId(0);
    }
    void TearDown() override {
        if (!overlay.empty()) fs::remove_all(overlay);
        SceneFixture::TearDown();
    }

    void start() {
        home = runLayerOf<HomeScene>(HomeScene::createScene());
        ASSERT_NE(home, nullptr);
    }
    void finishIntro() { seconds(2.8); }
    // From the choosing tap: paper 2.0 s, its flight 1.5 s, the pen 1.5 s, the box's pop 0.5 s.
    void chooseAndOpenSigning(int model = 2) {
        finishIntro();
        tap(kModelPoint[model - 1]);
        tap(kModelPoint[model - 1]);
        seconds(5.6);
        ASSERT_NE(home->getWriteLayer(), nullptr);
    }
    void sign(int moves) {
        down(inFrame(0));
        for (int i = 1; i <= moves; ++i) move(inFrame(i));
        up(inFrame(moves));
    }
    std::vector<std::string> shownPlates() const {
        std::vector<std::string> out;
        for (const char* name : kPlates)
            if (home->findViewByName(name)->isVisible()) out.push_back(name);
        return out;
    }
    double firstPlayed(const std::string& file) const {
        for (auto& e : effects())
            if (e.second == file) return e.first;
        return -1;
    }
    double lastPlayed(const std::string& file) const {
        double t = -1;
        for (auto& e : effects())
            if (e.second == file) t = e.first;
        return t;
    }
    ProgressTimer* signature() const {
        return home->getPaperSprite()
                   ? dynamic_cast<ProgressTimer*>(home->getPaperSprite()->getChildByName("signature"))
                   : nullptr;
    }
    // The asset pack under a folder of broken stand-ins, which are found first.
    void overlayPack(const std::vector<std::string>& broken) {
        overlay = fs::path(testing::TempDir()) / ("home_overlay_" + std::to_string(::getpid()));
        fs::remove_all(overlay);
        for (const auto& name : broken) {
            fs::create_directories((overlay / name).parent_path());
            std::ofstream(overlay / name) << "{ broken";
        }
        auto* files = FileUtils::getInstance();
        files->setAssetRoot(overlay.string() + "/");
        std::string pack = GLIM_ASSET_DIR;
        files->setSearchPaths({pack + "/", pack + "/content/", pack + "/studio/ui/"});
    }

    // Not retained: it is good until start() is called again or the scene is replaced.
    HomeScene* home = nullptr;
    fs::path overlay;
};

TEST_F(HomeSceneTest, BuildsFourModelsOffScreenAndStartsANewGame) {
    // Both values are set to the opposite of what is expected, so that the scene has to change
    // them itself.
    GameData::getInstance()->setModelId(3);
    HomeScene::firstHomeEntry = true;
    start();
    EXPECT_EQ(GameData::getInstance()->getModelId(), 0);
    EXPECT_FALSE(HomeScene::firstHomeEntry);
    // The visible area is 640 wide, so each x here lies well outside it, to the right for models 1
    // and 4 and to the left for 2 and 3.
    const Vec2 starts[] = {{1250, 105}, {-570, -20}, {-670, 230}, {1330, 270}};
    const auto& models = home->getModels();
    ASSERT_EQ(models.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_NE(models[i], nullptr);
        EXPECT_EQ(models[i]->getTag(), i + 1);
        // Model 1 gets 9 and model 4 gets 6, so lower numbers stand in front, and the four stay
        // above the door at 5.
        EXPECT_EQ(models[i]->getLocalZOrder(), 9 - i);
        EXPECT_EQ(models[i]->getParent(), home->getContentLayer());
        EXPECT_EQ(models[i]->getPosition(), starts[i]);
        EXPECT_EQ(models[i]->getAnimation()->getCurrentMovementID(), "1");
    }
    EXPECT_TRUE(shownPlates().empty());
    ASSERT_NE(home->getDoorSprite(), nullptr);
    EXPECT_EQ(home->getDoorSprite()->getLocalZOrder(), 5);
    ASSERT_FALSE(traceOf("audio").empty());
    EXPECT_NE(traceOf("audio").front().find("sound/bg/home_bgm.mp3"), std::string::npos);
    EXPECT_NE(traceOf("analytics").front().find("quellan_character"), std::string::npos);
}

TEST_F(HomeSceneTest, IntroSlidesTheModelsInThenPlaysInAndStandby) {
    start();
    const auto& m = home->getModels();
    seconds(1.0);
    // Models 3 and 4 stand in place after one second, while 1 and 2 are checked 0.7 s later.
    EXPECT_EQ(m[2]->getPosition(), Vec2(130, 230));
    EXPECT_EQ(m[3]->getPosition(), Vec2(530, 270));
    EXPECT_EQ(home->getTimeline()->getCurrentAnimationName(), "in");
    seconds(0.7);
    EXPECT_EQ(m[0]->getPosition(), Vec2(450, 105));
    EXPECT_EQ(m[1]->getPosition(), Vec2(230, -20));
    seconds(1.0);
    // The clock is at 2.7 s. Together with the check four frames on, this pins the end of the
    // intro to a window of about 0.07 s.
    EXPECT_FALSE(home->isChoiceEnabled());
    frames(4);
    EXPECT_TRUE(home->isChoiceEnabled());
    EXPECT_EQ(home->getTimeline()->getCurrentAnimationName(), "standby");
    const double frame = 1.0 / 60;
    const double title = firstPlayed("sound/model/home/title.mp3");
    ASSERT_GE(title, 0);
    // Times are taken relative to the title sound, so it does not matter when the scene started.
    // Half a frame, about 0.008 s, is the room allowed.
    EXPECT_NEAR(firstPlayed("sound/bg/ring_shine.mp3") - title, 1.0, frame / 2);
    EXPECT_NEAR(firstPlayed("sound/bg/ding.mp3") - title, 2.75, frame / 2);
}

TEST_F(HomeSceneTest, ASecondTapChoosesOnlyOnceTheIntroHasFinished) {
    start();
    seconds(1.1);  // model 3 has arrived; the intro runs on
    tap(kModelPoint[2]);
    EXPECT_EQ(shownPlates(), std::vector<std::string>{"Quindara"});
    EXPECT_EQ(home->getModels()[2]->getData(), "ready");
    EXPECT_EQ(home->getModels()[2]->getAnimation()->getCurrentMovementID(), "2");
    // The second tap comes while the intro is running: the model does not speak again and nothing
    // is chosen.
    tap(kModelPoint[2]);
    EXPECT_EQ(played("sound/model/home/model3.mp3"), 1);
    EXPECT_EQ(GameData::getInstance()->getModelId(), 0);

    seconds(1.8);
    ASSERT_TRUE(home->isChoiceEnabled());
    // The model is still marked as ready from before, so this one tap is enough. It chooses
    // without playing the voice a second time.
    tap(kModelPoint[2]);
    EXPECT_EQ(GameData::getInstance()->getModelId(), 3);
    EXPECT_EQ(played("sound/model/home/model3.mp3"), 1);
    // The screen is locked while the models leave, so further taps cannot interfere.
    EXPECT_NE(Director::getInstance()->getRunningScene()->getChildByTag(GameHelper::kLockTag), nullptr);
    EXPECT_EQ(home->getTimeline()->getCurrentAnimationName(), "out");
    EXPECT_TRUE(shownPlates().empty());

    seconds(2.75);  // models 1 and 2 leave 0.7 s late
    const Vec2 starts[] = {{1250, 105}, {-570, -20}, {-670, 230}, {1330, 270}};
    // The models go back to the very places they came from.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(home->getModels()[i]->getPosition(), starts[i]) << i + 1;
    EXPECT_NE(home->getDoorSprite()->getTexture()->getPath().find("content/home/door4.png"),
              std::string::npos);
    EXPECT_NE(home->getPaperSprite(), nullptr);
}

TEST_F(HomeSceneTest, TappingAnotherModelMovesTheReadyMark) {
    start();
    finishIntro();
    tap(kModelPoint[1]);
    tap(kModelPoint[2]);
    EXPECT_EQ(shownPlates(), std::vector<std::string>{"Quindara"});
    // Losing the mark clears the data string and returns the animation from "2" to "1".
    EXPECT_EQ(home->getModels()[1]->getData(), "");
    EXPECT_EQ(home->getModels()[1]->getAnimation()->getCurrentMovementID(), "1");
    // Model 2 lost her mark: this is a first tap again.
    tap(kModelPoint[1]);
    EXPECT_EQ(shownPlates(), std::vector<std::string>{"Dunemira"});
    // Each first tap makes the model speak, so two of them make two plays, and still no model is
    // chosen.
    EXPECT_EQ(played("sound/model/home/model2.mp3"), 2);
    EXPECT_EQ(GameData::getInstance()->getModelId(), 0);
}

TEST_F(HomeSceneTest, TouchesFollowTheRectanglesAndTheFrontModel) {
    struct Case {
        const char* what;
        // Press and release may differ, since a tap counts only if the finger is lifted inside the
        // rectangle too.
        Vec2 from, to;
        std::vector<std::string> plates;
    };
    // The case at x = 349 and the one at y = 435 fix the borders: 349 is outside, and a touch
    // exactly on the top edge is inside. At (480, 350) model 1 wins over model 4 because its order
    // is higher.
    const std::vector<Case> cases = {
        {"a tap on model 1", kModelPoint[0], kModelPoint[0], {"Brisalune"}},
        {"released outside her rectangle", kModelPoint[0], Vec2(400, 600), {}},
        {"where models 1 and 4 overlap, the front one", Vec2(480, 350), Vec2(480, 350), {"Brisalune"}},
        {"one point left of model 1's rectangle", Vec2(349, 100), Vec2(349, 100), {}},
        {"the top edge of model 1's rectangle", Vec2(430, 435), Vec2(430, 435), {"Brisalune"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so that a plate shown in the case before does not stay
        // visible.
        start();
        finishIntro();
        down(c.from);
        if (c.to != c.from) move(c.to);
        up(c.to);
        EXPECT_EQ(shownPlates(), c.plates);
    }
}

TEST_F(HomeSceneTest, TheBackKeyOffersToLeaveTheGame) {
    start();
    auto press = [this] {
        // Press and release are queued together and handled within the one frame that follows.
        Director::getInstance()->queueKey(KeyCode::Back, true);
        Director::getInstance()->queueKey(KeyCode::Back, false);
        frames(1);
    };
    // Looks the dialog up afresh at each call, because the one from the first press is gone after
    // "no" and a pointer to it must not be kept.
    auto tapButton = [this](const char* name) {
        auto* dialog = studio::PopDialog::getCurrent();
        ASSERT_NE(dialog, nullptr);
        Node* button = dialog->getLayoutRoot()->findDescendantByName(name);
        ASSERT_NE(button, nullptr);
        Size s = button->getContentSize();
        tap(button->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
    };
    press();
    ASSERT_TRUE(studio::PopDialog::isShowing());
    Node* root = studio::PopDialog::getCurrent()->getLayoutRoot();
    // The layout contains both texts, and the scene picks the one that asks about leaving.
    EXPECT_TRUE(root->findDescendantByName("text2")->isVisible());
    EXPECT_FALSE(root->findDescendantByName("text1")->isVisible());
    tapButton("popup_btn_no");
    EXPECT_FALSE(studio::PopDialog::isShowing());
    EXPECT_FALSE(Director::getInstance()->isEnded());

    press();
    tapButton("popup_btn_ok");
    EXPECT_TRUE(Director::getInstance()->isEnded());
    auto analytics = traceOf("analytics");
    // The closing analytics line has to be the last one written.
    EXPECT_NE(analytics.back().find("\"op\":\"end\""), std::string::npos);
}

TEST_F(HomeSceneTest, FewMovesRevealTheModelsOwnSignatureAndMoreTheDrawing) {
    // The two sides of the limit: 5 moves give the prepared signature, 6 give the player's own
    // drawing.
    for (int moves : {5, 6}) {
        SCOPED_TRACE(moves);
        start();
        chooseAndOpenSigning(2);
        sign(moves);
        EXPECT_EQ(home->getWriteMoves(), moves);
        EventListener* listener = home->getWriteListener();
        ASSERT_NE(listener, nullptr);
        // Kept alive so that the pointer can still be looked up after the box has dropped its
        // listener.
        listener->retain();
        tap(kOk);
        // The box and everything the signing listener looked at are gone, and so is the listener.
        EXPECT_EQ(home->getWriteLayer(), nullptr);
        EXPECT_EQ(home->getWriteListener(), nullptr);
        EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isRegistered(listener));
        listener->release();
        tap(inFrame(1));  // nothing left to sign on

        ProgressTimer* timer = signature();
        ASSERT_NE(timer, nullptr);
        Texture2D* picture = timer->getSprite()->getTexture();
        ASSERT_NE(picture, nullptr);
        // Both kinds of picture have the same size, so the timer needs no separate placing for
        // either.
        EXPECT_EQ(picture->getPixelsWide(), 120);
        EXPECT_EQ(picture->getPixelsHigh(), 60);
        EXPECT_EQ(timer->getPosition(), Vec2(480, 280));
        if (moves == 5) {
            EXPECT_NE(picture->getPath().find("content/home/2.png"), std::string::npos);
            EXPECT_TRUE(logged("5 moves signed; the paper shows content/home/2.png"));
        } else {
            // The render keeps its rows bottom-up, so the sprite has to be flipped to show the
            // drawing upright.
            EXPECT_TRUE(timer->getSprite()->isFlippedY());
            // Ink in the lower rows of the render (rows are kept bottom-up), below the area's label.
            const auto& px = picture->getPixels();
            int ink = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 120; ++x) {
                    // Four bytes per pixel: row 1, column 2 starts at byte (120 + 2) * 4 = 488. A
                    // pixel counts as ink when it is nearly opaque and dark in its three colours.
                    const uint8_t* p = &px[(static_cast<size_t>(y) * 120 + x) * 4];
                    ink += p[3] > 200 && p[0] < 80 && p[1] < 80 && p[2] < 80;
                }
            EXPECT_GT(ink, 20);
        }
        seconds(1.0);
        // One second on, the reveal is about half done.
        EXPECT_NEAR(timer->getPercentage(), 50, 2);
    }
}

TEST_F(HomeSceneTest, OnlyMovesInsideTheFrameSignAndDeleteStartsOver) {
    start();
    chooseAndOpenSigning(1);
    down(inFrame(0));
    move(inFrame(1));
    move(Vec2(320, 700));  // left the frame: neither painted nor counted
    move(inFrame(2));
    up(inFrame(2));
    // Three moves were made and the middle one was outside, which leaves two. Coming back into the
    // frame goes on with the same touch.
    EXPECT_EQ(home->getWriteMoves(), 2);
    // A touch that begins outside the frame is not taken.
    down(Vec2(600, 800));
    move(inFrame(3));
    up(inFrame(3));
    EXPECT_EQ(home->getWriteMoves(), 2);

    // Brings the count well over the limit. If delete did not reset it, the three moves that
    // follow would end in a drawing instead of the prepared picture 1.png.
    sign(9);
    EventListener* before = home->getWriteListener();
    // While it is held, its address cannot be given to the new listener, so the two checks below
    // really look at different objects.
    before->retain();
    tap(kDelete);
    EXPECT_EQ(home->getWriteMoves(), 0);
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isRegistered(before));
    before->release();
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isRegistered(home->getWriteListener()));
    sign(3);
    tap(kOk);
    ProgressTimer* timer = signature();
    ASSERT_NE(timer, nullptr);
    EXPECT_NE(timer->getSprite()->getTexture()->getPath().find("content/home/1.png"), std::string::npos);
}

TEST_F(HomeSceneTest, TheMapRouteStartsTwoSecondsAfterOk) {
    start();
    chooseAndOpenSigning(4);
    // The lock from the choosing tap must be gone by now, or the player could not sign.
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getChildByTag(GameHelper::kLockTag), nullptr);
    sign(20);
    tap(kOk);
    // The click sound marks the moment of OK in the trace. It is read before the second tap, which
    // would show up as a later route if it started the wait again.
    const double ok = lastPlayed("sound/ui/button_common2.mp3");
    tap(kOk);  // touches after OK change nothing
    seconds(2.1);
    double route = -1;
    for (const auto& l : traceOf("scene")) {
        json j = json::parse(l);
        if (j["event"] == "init" && j["name"] == "LoadingScene") route = j["t"];
    }
    // Allows one and a half frames, or 0.025 s, around the two seconds.
    EXPECT_NEAR(route - ok, 2.0, 1.5 / 60);
}

TEST_F(HomeSceneTest, LeavingWhileSigningTakesTheListenerAlong) {
    start();
    chooseAndOpenSigning(2);
    EventListener* listener = home->getWriteListener();
    // Held by the test so that the lookup after the scene is gone does not use a dead pointer.
    listener->retain();
    Director::getInstance()->replaceScene(Scene::create());
    frames(2);
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isRegistered(listener));
    listener->release();
    // Nothing is left to receive this touch; the test passes if it does no harm.
    tap(inFrame(1));
}

TEST_F(HomeSceneTest, PiecesThatCannotBeMadeAreLeftOutAndPlayGoesOn) {
    overlayPack({"studio/animation/home/model_4/Velloran_model4.ExportJson", "content/home/door1.png",
                 "content/home/paper.png", "content/home/box1.png"});
    start();
    // The slot stays in the list as null, so the other models keep their indexes.
    EXPECT_EQ(home->getModels()[3], nullptr);
    EXPECT_EQ(home->getDoorSprite(), nullptr);
    EXPECT_TRUE(logged("HomeScene: model 4 cannot be made"));
    // The intro keeps its timing without model 4, whose slide-in it waited on.
    seconds(2.8);
    EXPECT_TRUE(home->isChoiceEnabled());
    tap(kModelPoint[1]);
    tap(kModelPoint[1]);
    EXPECT_EQ(GameData::getInstance()->getModelId(), 2);
    // No paper and no writing area: the box still opens, and OK still routes to the map.
    seconds(5.6);
    ASSERT_NE(home->getWriteLayer(), nullptr);
    EXPECT_EQ(home->getPaperSprite(), nullptr);
    // There is no area to write on, and the touches must simply have no effect.
    sign(8);
    tap(kOk);
    // Drops the earlier lines, so that only a scene event after OK can count as the route.
    traceLines.clear();
    seconds(2.1);
    bool routed = false;
    for (const auto& l : traceOf("scene")) routed |= l.find("\"LoadingScene\"") != std::string::npos;
    EXPECT_TRUE(routed);
}

TEST_F(HomeSceneTest, AMissingLayoutMakesTheSceneFail) {
    // With no names given, no file is written and the asset root points to a folder that was not
    // created. Emptying the search paths then takes the real pack away as well.
    overlayPack({});
    FileUtils::getInstance()->setSearchPaths({});
    EXPECT_EQ(HomeScene::create(), nullptr);
    // A failed scene layer must also make the wrapper fail, instead of giving back a scene with
    // nothing in it.
    EXPECT_EQ(HomeScene::createScene(), nullptr);
    EXPECT_TRUE(logged("HomeScene: the layout \"home.csb\" cannot be loaded"));
}

}  // namespace
