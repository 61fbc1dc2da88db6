#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SceneController.h"
#include "app/SceneEnterController.h"
#include "armature/Armature.h"
#include "common/GameHelper.h"
#include "common/UIButtonLayer.h"
#include "director/Director.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "pop/PopDialog.h"
#include "pop/PopLayer.h"
#include "render/Texture2D.h"
#include "scene/HIDDScene.h"
#include "screen/CMVisibleRect.h"
#include "support/SceneFixture.h"
#include "ui/Widget.h"

using namespace eng;
using nlohmann::json;

namespace {

constexpr double kFrame = 1.0 / 60.0;
const Vec2 kDoorPoint(350, 400);
// The ring holds its point a quarter up its 240-point height under the finger.
const Vec2 kFingerBelowRing(0, 60);
const char* const kFlashlightSound = "sound/mini1_flashlight.mp3";
const char* const kFindSound = "sound/ui/magic.mp3";
const char* const kRouletteSound = "sound/mini1_objects.mp3";
const char* const kFinishSound = "sound/mini1_finish.mp3";

// The values srand48 and lrand48 give, as the game's generator must reproduce them.
int firstTargetFor(long long clockMillis) {
    srand48(static_cast<long>(clockMillis / 1000));
    return static_cast<int>(lrand48() % 6);
}

class HIDDSceneTest : public testing_support::SceneFixture {
protected:
    void SetUp() override { SceneFixture::SetUp(); }

    void start() {
        game = runLayerOf<HIDDScene>(HIDDScene::createScene());
        ASSERT_NE(game, nullptr);
    }
    double now() const { return Director::getInstance()->getTotalTime(); }
    // The first target of a room made `laterMillis` from now.
    int firstTarget(long long laterMillis) const {
        return firstTargetFor(clock.micros() / 1000 + laterMillis);
    }
    // Taps the guide away and waits until the door view is idle.
    void passGuide() {
        tap(Vec2(320, 700));
        seconds(2.1);
    }
    // Touches the door and waits until it has opened (1.2 s); returns the touch's time.
    // The ring starts 69.6 points from object 2: a search whose targets begin with it finds that
    // one by itself at the first recheck. Tests that count finds skip such seconds.
    double openDoor(bool avoidSelfFind = true) {
        while (avoidSelfFind && (firstTarget(1100) == 2 || firstTarget(1500) == 2)) clock.advance(1.0);
        const double touched = now();
        down(kDoorPoint);
        up(kDoorPoint);
        seconds(1.25);
        return touched;
    }
    // Guide, door, and the flashlight on with its two blinks over.
    void enterRoom() {
        passGuide();
        openDoor();
        seconds(3.0);
    }
    // Drags the ring so that its centre ends on `p`, and lets go.
    void ringTo(const Vec2& p) {
        down(grip());
        move(p - kFingerBelowRing);
        move(p - kFingerBelowRing);
        up(p - kFingerBelowRing);
    }
    Node* currentTarget() const { return game->getRing()->getRectNodeById(0); }
    // Brings the ring onto the current target and waits for its find check; returns the find's time.
    double findCurrent() {
        Node* target = currentTarget();
        EXPECT_NE(target, nullptr);
        if (!target) return -1;
        ringTo(target->getPosition());
        seconds(0.65);
        const std::vector<double> finds = effectTimes(kFindSound);
        return finds.empty() ? -1 : finds.back();
    }
    // The full celebration of a find: flight, check mark, roulette and pop.
    void waitCelebration() { seconds(6.6); }

    std::vector<double> effectTimes(const std::string& file) const {
        std::vector<double> out;
        for (const auto& l : traceOf("audio")) {
            json j = json::parse(l);
            if (j["op"] == "effect" && j["file"] == file) out.push_back(j["t"].get<double>());
        }
        return out;
    }
    std::vector<std::string> analyticsOf(const std::string& op) const {
        std::vector<std::string> out;
        for (const auto& l : traceOf("analytics")) {
            json j = json::parse(l);
            if (j["op"] != op) continue;
            out.push_back(j["name"].get<std::string>() +
                          (j.contains("value") ? "=" + j["value"].get<std::string>() : ""));
        }
        return out;
    }
    bool sceneBuilt(const std::string& name) const {
        for (const auto& l : traceOf("scene")) {
            json j = json::parse(l);
            if (j["event"] == "init" && j["name"] == name) return true;
        }
        return false;
    }
    bool locked() const {
        return Director::getInstance()->getRunningScene()->getChildByTag(GameHelper::kLockTag) != nullptr;
    }
    bool finishShown() const {
        for (Node* c : game->getUILayer()->getChildren())
            if (dynamic_cast<studio::PopLayer*>(c))
                for (Node* g : c->getChildren())
                    if (dynamic_cast<Armature*>(g)) return true;
        return false;
    }
    // The asset name of the picture a sprite shows (the cache keeps the resolved path).
    static std::string pictureOf(Node* n) {
        auto* s = dynamic_cast<Sprite*>(n);
        const std::string path = s && s->getTexture() ? s->getTexture()->getPath() : "";
        const size_t at = path.find("content/");
        return at == std::string::npos ? path : path.substr(at);
    }
    // A point of the ring's box to take it by, such that the ring, snapped there, is near no object.
    Vec2 grip() const {
        const Vec2 ring = game->getRing()->getPosition();
        for (float dy : {0.f, 100.f, -100.f, 50.f, -50.f})
            for (float dx : {0.f, 100.f, -100.f}) {
                const Vec2 snapped = ring + Vec2(dx, dy) + kFingerBelowRing;
                bool clear = true;
                for (int i = 0; i < HIDDScene::kObjectCount; ++i)
                    clear = clear && snapped.distance(HIDDScene::objectPosition(i)) > 80;
                if (clear) return ring + Vec2(dx, dy);
            }
        return ring;
    }

    HIDDScene* game = nullptr;
};

TEST_F(HIDDSceneTest, TheGuideRunsOnceAndTheFirstTapOnTheDimmedLayerSendsItAway) {
    start();
    const double entered = now();
    EXPECT_EQ(analyticsOf("screen"), std::vector<std::string>{"quellan_minigame_hidd"});
    EXPECT_EQ(analyticsOf("event"), std::vector<std::string>{"minigama1=enter"});
    Node* card = game->getDoorView()->getChildByName(HIDDScene::kGuideName);
    const float cardStart = card->getPositionY();
    seconds(1.55);
    const auto line = effectTimes("sound/model/minigame/mini1_start.mp3");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_NEAR(line[0] - entered, 1.5, 2 * kFrame);
    EXPECT_NEAR(card->getPositionY() - cardStart, 400, 1e-3);

    // The door lies under the dimmed layer: touching it starts the guide's exit, not the door;
    // a second touch changes nothing.
    tap(kDoorPoint);
    tap(kDoorPoint);
    EXPECT_TRUE(effectTimes("sound/mini1_dooropen.mp3").empty());
    EXPECT_FALSE(locked());
    seconds(1.9);
    ASSERT_NE(game->getTeacher(), nullptr);
    // Walked in and out once each, the teacher stands where it started.
    EXPECT_NEAR(game->getTeacher()->getPositionX(), -330, 1e-3);
    EXPECT_FALSE(game->getButtonLayer()->isVisible());
    seconds(0.2);
    EXPECT_EQ(game->getTeacher(), nullptr);
    EXPECT_EQ(game->getDoorView()->getChildByName(HIDDScene::kTeacherName), nullptr);
    EXPECT_NEAR(card->getPositionY(), cardStart, 1e-3);
    EXPECT_FALSE(game->getGuideLayer()->isVisible());
    EXPECT_TRUE(game->getButtonLayer()->isVisible());

    // A later finished entry only sends the screen name.
    game->onEnterTransitionDidFinish();
    EXPECT_EQ(analyticsOf("screen").size(), 2u);
    EXPECT_EQ(analyticsOf("event").size(), 1u);
}

TEST_F(HIDDSceneTest, TheDoorOpensOnTouchBeganAndTheFlashlightComesOnTwoSecondsLater) {
    start();
    passGuide();
    const double touched = now();
    down(kDoorPoint);  // no release: the door acts on the touch's beginning
    EXPECT_TRUE(locked());
    EXPECT_EQ(effectTimes("sound/mini1_dooropen.mp3").size(), 1u);
    up(kDoorPoint);
    seconds(1.2 - 2 * kFrame);
    EXPECT_TRUE(game->getDoorView()->isVisible());
    seconds(2 * kFrame + 1e-6);
    EXPECT_FALSE(game->getDoorView()->isVisible());
    EXPECT_FALSE(game->getButtonLayer()->isVisible());
    EXPECT_FALSE(locked());
    ASSERT_EQ(game->getTargets().size(), 5u);
    EXPECT_FALSE(game->getRing()->isVisible());
    seconds(2.05);
    ASSERT_EQ(effectTimes(kFlashlightSound).size(), 1u);
    EXPECT_NEAR(effectTimes(kFlashlightSound)[0] - touched, 3.2, 2 * kFrame);
    EXPECT_TRUE(game->getRing()->isVisible());
    EXPECT_TRUE(game->getLight()->isVisible());
}

// Targets come from the wall clock's whole second when the room is made: two starts within one
// second pick the same five, and the ring's rectangles follow them in ascending order.
TEST_F(HIDDSceneTest, TheFiveTargetsFollowTheWallClockSecond) {
    // The room is made about 3.4 s after the scene starts (guide 2.1 s, door 1.2 s).
    const long long base = 1767225600000LL;
    long long other = base + 1000;
    while (firstTargetFor(other + 3000) == firstTargetFor(base + 3000)) other += 1000;
    std::vector<std::vector<int>> picked;
    for (long long startMillis : {base, base + 300, other}) {
        SCOPED_TRACE(startMillis);
        clock.setMicros(startMillis * 1000);
        start();
        passGuide();
        openDoor(false);
        const int s = firstTargetFor(startMillis + 3000);
        EXPECT_EQ(game->getTargets(), (std::vector<int>{s, s + 1, s + 2, s + 3, s + 4}));
        for (int id = 0; id < 5; ++id) {
            Node* node = game->getRing()->getRectNodeById(id);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->getPosition(), HIDDScene::objectPosition(s + id));
            EXPECT_EQ(pictureOf(node), "content/hidd/hided/" + std::to_string(s + id) + ".png");
        }
        // The darkness, the ring, the beam and the ten objects.
        EXPECT_EQ(game->getSearchLayer()->getChildrenCount(), 13u);
        picked.push_back(game->getTargets());
    }
    EXPECT_EQ(picked[0], picked[1]);
    EXPECT_NE(picked[0], picked[2]);
}

TEST_F(HIDDSceneTest, AFindRunsItsChainOfHoldFlightCheckMarkRouletteAndPop) {
    start();
    enterRoom();
    const int first = game->getTargets()[0];
    Node* target = currentTarget();
    ASSERT_NE(target, nullptr);
    ringTo(target->getPosition());
    const double near = now() - kFrame;  // the second move brought the ring onto it
    seconds(0.55);
    EXPECT_TRUE(effectTimes(kFindSound).empty()) << "found before its 0.6 s";
    seconds(0.1);
    ASSERT_EQ(effectTimes(kFindSound).size(), 1u);
    const double found = effectTimes(kFindSound)[0];
    EXPECT_NEAR(found - near, 0.6, 2 * kFrame);
    EXPECT_EQ(game->getFoundCount(), 1);
    EXPECT_FALSE(game->isMayCheck());
    Node* flying = game->getUILayer()->getChildByName(HIDDScene::kFlyingName);
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(pictureOf(flying), "content/hidd/finded/" + std::to_string(first) + ".png");
    EXPECT_EQ(game->getSearchLayer()->getChildByName("hided" + std::to_string(first)), nullptr)
        << "the target stays in the room";
    EXPECT_EQ(game->getRing()->getResponseRects().size(), 4u);

    seconds(1.9 - (now() - found) + 2 * kFrame);
    EXPECT_EQ(game->getUILayer()->getChildByName(HIDDScene::kFlyingName), nullptr);
    const auto praise = effectTimes("sound/model/minigame/mini1_welldone.mp3").size() +
                        effectTimes("sound/model/minigame/mini1_goodjob.mp3").size();
    EXPECT_EQ(praise, 1u);
    Node* mark = game->getHintIcon()->getChildByName(HIDDScene::kCheckMarkName);
    EXPECT_TRUE(mark->isVisible());

    seconds(2.5 + 0.02);
    const auto roulette = effectTimes(kRouletteSound);
    ASSERT_EQ(roulette.size(), 2u);
    EXPECT_NEAR(roulette[1] - found, 1.9 + 2.5, 2 * kFrame);
    EXPECT_FALSE(mark->isVisible());
    EXPECT_FALSE(game->isMayCheck());
    seconds(roulette[1] + 1.5 - 2 * kFrame - now());
    EXPECT_FALSE(game->isMayCheck()) << "checks came back before the roulette's end";
    seconds(4 * kFrame);
    EXPECT_TRUE(game->isMayCheck());
    EXPECT_EQ(pictureOf(game->getHintIcon()), "content/hidd/icon/" + std::to_string(first + 1) + ".png");
    EXPECT_GT(game->getHintIcon()->getScaleX(), 1.0f);
    seconds(0.6);
    EXPECT_FLOAT_EQ(game->getHintIcon()->getScaleX(), 1.0f);
}

// A ring left resting near the next target is reported by the recheck after the icon's pop.
TEST_F(HIDDSceneTest, ARingRestingNearTheNextTargetFindsItAfterTheRecheck) {
    start();
    enterRoom();
    const double found = findCurrent();
    seconds(0.5);
    ringTo(currentTarget()->getPosition());  // during the celebration: no check yet
    seconds(6.5 + 0.6 - (now() - found) + 2 * kFrame);
    const auto finds = effectTimes(kFindSound);
    ASSERT_EQ(finds.size(), 2u);
    EXPECT_NEAR(finds[1] - found, 1.9 + 2.5 + 1.5 + 0.6 + 0.6, 3 * kFrame);
}

// Leaving the target before 0.6 s cancels the find; coming back waits the whole 0.6 s again.
TEST_F(HIDDSceneTest, LeavingTheTargetEarlyCancelsTheFind) {
    start();
    enterRoom();
    const Vec2 target = currentTarget()->getPosition();
    ringTo(target);
    seconds(0.4);
    ringTo(target + Vec2(0, 200));
    seconds(0.5);
    EXPECT_TRUE(effectTimes(kFindSound).empty());
    ringTo(target);
    const double back = now() - kFrame;
    seconds(0.7);
    const auto finds = effectTimes(kFindSound);
    ASSERT_EQ(finds.size(), 1u);
    EXPECT_NEAR(finds[0] - back, 0.6, 2 * kFrame);
}

// A player who is stuck gets help: the pulse 6 to 11 s after the start (a touch ends it and
// sets both scales back), and the arrow 10 s after a find without any touch.
TEST_F(HIDDSceneTest, ThePulseAndTheArrowHelpAStuckPlayer) {
    start();
    passGuide();
    openDoor();
    const double started = effectTimes(kRouletteSound).at(0);  // the search's start
    double pulsed = -1;
    while (now() - started < 11.5 && pulsed < 0) {
        frames(1);
        if (game->getRing()->getScaleX() < 1) pulsed = now() - started;
    }
    EXPECT_GE(pulsed, 6.0 - 2 * kFrame);
    EXPECT_LE(pulsed, 11.0 + 3 * kFrame);
    seconds(0.3);
    ASSERT_LT(game->getCircle()->getScaleX(), 1.0f);
    down(grip());
    EXPECT_FLOAT_EQ(game->getRing()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(game->getCircle()->getScaleX(), 1.0f);
    seconds(1.0);
    EXPECT_FLOAT_EQ(game->getRing()->getScaleX(), 1.0f);
    up(grip());

    const double found = findCurrent();
    seconds(10 - (now() - found) - 3 * kFrame);
    EXPECT_FALSE(game->getArrow()->isVisible());
    EXPECT_FALSE(game->isArrowMode());
    seconds(5 * kFrame + 1.2);
    EXPECT_TRUE(game->isArrowMode());
    EXPECT_TRUE(game->getArrow()->isVisible());
}

struct Turn {
    Vec2 offset;  // of the circle from the light (or from the target, for the arrow)
    float rotation;
};

TEST_F(HIDDSceneTest, TheBeamAndTheArrowTurnTowardsTheRing) {
    start();
    enterRoom();
    const Vec2 lightAt = game->getLight()->getPosition();
    EXPECT_EQ(lightAt, Vec2(320, -30));
    const Turn beam[] = {{{100, 100}, 45}, {{0, 300}, 0}, {{-200, 200}, -45}, {{300, 173.205f}, 60}};
    for (const Turn& t : beam) {
        ringTo(lightAt + t.offset);
        EXPECT_EQ(game->getCircle()->getPosition(), lightAt + t.offset);
        EXPECT_NEAR(game->getLight()->getRotation(), t.rotation, 1e-2) << t.offset.x << "," << t.offset.y;
    }
    // Held 5 s without a find, the arrow comes; it then follows the current target.
    down(grip());
    seconds(5.05);
    EXPECT_TRUE(game->isArrowMode());
    const Vec2 target = currentTarget()->getPosition();
    const Turn arrow[] = {{{40, 120}, 18.435f}, {{0, 150}, 0}, {{-40, 120}, -18.435f}};
    for (const Turn& t : arrow) {
        move(target + t.offset - kFingerBelowRing);
        move(target + t.offset - kFingerBelowRing);
        EXPECT_NEAR(game->getArrow()->getRotation(), t.rotation, 1e-2) << t.offset.x << "," << t.offset.y;
    }
    up(target + Vec2(-40, 120) - kFingerBelowRing);
    EXPECT_FALSE(game->getArrow()->isVisible());
}

TEST_F(HIDDSceneTest, ARingTouchDuringTheOpeningBlinksLeavesTheHoleShown) {
    start();
    passGuide();
    openDoor();
    seconds(2.0 + 0.3);  // the flashlight is on and the hole blinks
    tap(grip());
    for (int i = 0; i < 90; ++i) {
        frames(1);
        ASSERT_TRUE(game->getCircle()->isVisible()) << "frame " << i;
    }
}

// The map button at each moment of a search: it ends the search, no finish starts, nothing of
// the old search reaches the new one.
struct MapPress {
    const char* name;
    int findsBefore;   // complete finds before the one pressed into
    bool intoFind;     // pressed during a find's celebration, else within 2 s of the door
    double afterFind;  // seconds after the find (or after the door opened)
};

class HIDDMapButtonTest : public HIDDSceneTest, public ::testing::WithParamInterface<MapPress> {};

TEST_P(HIDDMapButtonTest, EndsTheSearchCleanly) {
    const MapPress& p = GetParam();
    start();
    passGuide();
    openDoor();
    if (p.intoFind) {
        seconds(3.0);
        for (int i = 0; i < p.findsBefore; ++i) {
            findCurrent();
            waitCelebration();
        }
        const double found = findCurrent();
        ASSERT_EQ(game->getFoundCount(), p.findsBefore + 1);
        seconds(p.afterFind - (now() - found));
    } else {
        seconds(p.afterFind);
    }
    const auto flashlightsBefore = effectTimes(kFlashlightSound).size();
    const auto findsBefore = effectTimes(kFindSound).size();
    const auto roulettesBefore = effectTimes(kRouletteSound).size();

    Node* map = game->getUILayer()->getChildByName(HIDDScene::kMapButtonName);
    ASSERT_NE(map, nullptr);
    const Vec2 at =
        map->convertToWorldSpace(Vec2(map->getContentSize().width / 2, map->getContentSize().height / 2));
    tap(at);
    EXPECT_EQ(effectTimes("sound/ui/button_shop_close.mp3").size(), 1u);
    EXPECT_EQ(game->getSearchLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(game->getRing(), nullptr);
    EXPECT_EQ(game->getUILayer()->getChildByName(HIDDScene::kFlyingName), nullptr);
    EXPECT_TRUE(game->getDoorView()->isVisible());
    EXPECT_TRUE(locked());
    seconds(1.25);
    EXPECT_FALSE(locked());
    EXPECT_TRUE(game->getButtonLayer()->isVisible());
    EXPECT_EQ(pictureOf(game->getDoorView()->getChildByName(HIDDScene::kDoorName)), "content/hidd/door1.jpg");

    // Long enough for every step of the old search to have come due.
    seconds(12);
    EXPECT_EQ(effectTimes(kFlashlightSound).size(), flashlightsBefore);
    EXPECT_EQ(effectTimes(kFindSound).size(), findsBefore);
    EXPECT_EQ(effectTimes(kRouletteSound).size(), roulettesBefore);
    EXPECT_TRUE(effectTimes(kFinishSound).empty());
    EXPECT_FALSE(finishShown());
    EXPECT_FALSE(game->getHintIcon()->getChildByName(HIDDScene::kCheckMarkName)->isVisible());
    EXPECT_FALSE(studio::PopDialog::isShowing());

    // A new search: fresh counts, one roulette, one flashlight, no old step on the way.
    const double touched = openDoor();
    EXPECT_EQ(game->getFoundCount(), 0);
    EXPECT_TRUE(game->isMayCheck());
    EXPECT_FALSE(game->isArrowMode());
    EXPECT_EQ(game->getRing()->getResponseRects().size(), 5u);
    EXPECT_FLOAT_EQ(game->getHintIcon()->getScaleX(), 1.0f);
    seconds(8);
    EXPECT_EQ(effectTimes(kRouletteSound).size(), roulettesBefore + 1);
    const auto lights = effectTimes(kFlashlightSound);
    ASSERT_EQ(lights.size(), flashlightsBefore + 1);
    EXPECT_NEAR(lights.back() - touched, 3.2, 2 * kFrame);
    EXPECT_EQ(effectTimes(kFindSound).size(), findsBefore);
    EXPECT_FALSE(game->getHintIcon()->getChildByName(HIDDScene::kCheckMarkName)->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, HIDDMapButtonTest,
    ::testing::Values(MapPress{"BeforeTheFlashlight", 0, false, 1.0}, MapPress{"FirstFlight", 0, true, 1.0},
                      MapPress{"FirstCheckMark", 0, true, 3.0}, MapPress{"FirstRoulette", 0, true, 5.0},
                      MapPress{"FifthFlight", 4, true, 1.0}, MapPress{"FifthCheckMark", 4, true, 4.2}),
    [](const ::testing::TestParamInfo<MapPress>& info) { return std::string(info.param.name); });

TEST_F(HIDDSceneTest, FiveFindsFinishWithTheArmatureAndTheDialogLeadsOn) {
    start();
    enterRoom();
    const std::vector<int> targets = game->getTargets();
    double found = 0;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(pictureOf(currentTarget()), "content/hidd/hided/" + std::to_string(targets[i]) + ".png");
        found = findCurrent();
        if (i < 4) waitCelebration();
    }
    seconds(1.9 + 2.5 - (now() - found) + 2 * kFrame);
    EXPECT_TRUE(finishShown());
    const auto finish = effectTimes(kFinishSound);
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_NEAR(finish[0] - found, 4.4, 2 * kFrame);
    EXPECT_EQ(effectTimes("sound/model/minigame/mini1_congrates.mp3"), finish);
    EXPECT_FALSE(studio::PopDialog::isShowing());
    seconds(1.1);  // the finish movement plays once, 60 frames
    ASSERT_TRUE(studio::PopDialog::isShowing());

    Node* other = studio::PopDialog::getCurrent()->getLayoutRoot()->findDescendantByName("popup_btn_no");
    ASSERT_NE(other, nullptr);
    tap(other->convertToWorldSpace(
        Vec2(other->getContentSize().width / 2, other->getContentSize().height / 2)));
    EXPECT_EQ(analyticsOf("event").back(), "minigame1End=enterMinigame2");
    EXPECT_TRUE(SceneEnterController::s_bRewardable);
    seconds(5);
    EXPECT_TRUE(sceneBuilt("DesignCrownScene"));
}

TEST_F(HIDDSceneTest, TheBackKeyDuringTheSearchLeadsToTheMap) {
    start();
    enterRoom();
    EXPECT_FALSE(game->getButtonLayer()->isVisible());
    EXPECT_TRUE(game->onBackKeyDown());
    seconds(5);
    EXPECT_TRUE(sceneBuilt("StreetViewScene"));
}

}  // namespace
