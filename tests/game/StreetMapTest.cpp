#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/LoadingScene.h"
#include "app/SceneController.h"
#include "app/SceneEnterController.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "common/GameData.h"
#include "common/GameHelper.h"
#include "common/UIButtonLayer.h"
#include "director/Director.h"
#include "director/Transition.h"
#include "event/Event.h"
#include "node/ProgressTimer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "particle/ParticleSystem.h"
#include "platform/UserDefault.h"
#include "pop/PopDialog.h"
#include "render/Texture2D.h"
#include "reward/GameDataAccess.h"
#include "reward/RewardingLayer.h"
#include "reward/RewardingService.h"
#include "scene/StreetViewScene.h"
#include "screen/CMVisibleRect.h"
#include "support/SceneFixture.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/Widget.h"

using namespace eng;
using nlohmann::json;

namespace {

class StreetMapTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        GameData::getInstance()->setModelId(1);
        GameData::getInstance()->setMapInnerPos(Vec2::ZERO);
        scale = GameHelper::getInstance()->getScale();
    }

    // Runs a new map in place of the running scene, with no fade: its entry has finished when
    // this returns.
    StreetViewScene* openMap() {
        StreetViewScene* map = runLayerOf<StreetViewScene>(StreetViewScene::createScene());
        EXPECT_NE(map, nullptr);
        return map;
    }

    // Gifts claimed so far, the last one `agoSeconds` ago (the store's two keys).
    void claimed(int count, double agoSeconds) {
        // claimed(3, 100) stores three gifts and a time 100,000 ms before the current wall clock.
        // In the tests here that leaves the next gift not ready, while 400 s makes it ready.
        GameDataAccess::getInstance()->setRewardNumber(count);
        GameDataAccess::getInstance()->setRewardMillis(clock.micros() / 1000 -
                                                       static_cast<long long>(agoSeconds * 1000));
    }

    static Vec2 worldCentre(Node* n) {
        return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }
    // Scrolls so that the node stands in the middle of the view, as far as the street allows.
    static void bringIntoView(StreetViewScene* map, Node* n) {
        ui::ScrollView* view = map->getScrollView();
        // Shifts the street by the node's distance from the view's middle, x = 320: a node at
        // world x 900 moves it by -580.
        view->setInnerContainerPosition(view->getInnerContainerPosition() + Vec2(320 - worldCentre(n).x, 0));
    }
    static ui::Button* door(StreetViewScene* map, int index) {
        // Gives null both when no such name is found and when the node is not a button, so callers
        // assert on it first.
        return dynamic_cast<ui::Button*>(
            map->getMapNode()->findDescendantByName(StreetViewScene::doorName(index)));
    }
    static Node* rewardButton(StreetViewScene* map) {
        return map->getButtonLayer()->getRootNode()->findDescendantByName(UIButtonLayer::kRewardButton);
    }

    // Counts matching lines since the trace was last cleared. Lines of the same kind without the
    // field are skipped.
    int count(const std::string& kind, const std::string& field, const std::string& value) const {
        int n = 0;
        for (auto& l : traceOf(kind)) {
            json j = json::parse(l);
            if (j.contains(field) && j[field] == value) ++n;
        }
        return n;
    }
    int sceneLines(const std::string& event, const std::string& name) const {
        int n = 0;
        for (auto& l : traceOf("scene")) {
            json j = json::parse(l);
            n += j["event"] == event && j["name"] == name;
        }
        return n;
    }
    // The -1 for "no such line" is what lets the tests write "< 0" for an event that has not
    // happened and ">= 0" for one that has.
    double firstSceneLine(const std::string& event, const std::string& name) const {
        for (auto& l : traceOf("scene")) {
            json j = json::parse(l);
            if (j["event"] == event && j["name"] == name) return j["t"].get<double>();
        }
        return -1;
    }
    double now() const { return Director::getInstance()->getTotalTime(); }

    float scale = 1;
};

TEST_F(StreetMapTest, StreetIsLaidOutInSevenPiecesWithTheStarsBetweenBackAndFront) {
    // The map is only created here, not run, so these checks see the layout before any entry step
    // can move or scale it.
    StreetViewScene* map = StreetViewScene::create();
    ASSERT_NE(map, nullptr);
    Node* mapNode = map->getMapNode();
    const auto& fronts = map->getForegroundPieces();
    ASSERT_EQ(fronts.size(), 7u);
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        Sprite* front = fronts[i - 1];
        EXPECT_EQ(front->getParent(), mapNode);
        // Falls from 15 for the first piece to 9 for the seventh, so each piece overlaps the next
        // one. The stars at 8 stay under all of them and above the backs at 0 to 6.
        EXPECT_EQ(front->getLocalZOrder(), 16 - i);
        EXPECT_EQ(front->getPosition(), Vec2((i - 1) * 996.0f, 0));
        EXPECT_EQ(front->getAnchorPoint(), Vec2(0, 0));
    }
    std::vector<int> backZ;
    for (Node* c : mapNode->getChildren())
        if (c->getLocalZOrder() <= 6) backZ.push_back(c->getLocalZOrder());
    EXPECT_EQ(backZ, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    ASSERT_NE(map->getStarParticle(), nullptr);
    EXPECT_EQ(map->getStarParticle()->getParent(), mapNode);
    EXPECT_EQ(map->getStarParticle()->getLocalZOrder(), 8);
    EXPECT_FLOAT_EQ(map->getScrollView()->getInnerContainerSize().width, 7240 * scale - 10);

    // Loop animations (z 5) ride on pieces 1 to 5, two each on pieces 1 and 2; piece 6's on its
    // sign, which also carries the photo door; piece 7 has none and holds the home door.
    auto loops = [](Node* parent) {
        // Counts direct children only, which is why the animation on piece 6's sign is missed when
        // piece 6 itself is asked.
        return std::count_if(parent->getChildren().begin(), parent->getChildren().end(),
                             [](Node* c) { return c->getLocalZOrder() == 5; });
    };
    EXPECT_EQ(loops(fronts[0]), 2);
    EXPECT_EQ(loops(fronts[1]), 2);
    EXPECT_EQ(loops(fronts[2]), 1);
    EXPECT_EQ(loops(fronts[5]), 0);
    EXPECT_EQ(loops(fronts[6]), 0);
    // Entry 5 is empty because that door hangs on the sign; the loop checks its parent separately.
    const std::vector<Node*> doorParents = {fronts[0], fronts[1], fronts[2], fronts[3],
                                            fronts[4], nullptr,   fronts[6]};
    for (int d = 0; d < 7; ++d) {
        SCOPED_TRACE(d);
        ui::Button* b = door(map, d);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getTag(), d);
        EXPECT_EQ(b->getLocalZOrder(), 50);
        if (d == 5) {
            Node* sign = b->getParent();
            EXPECT_EQ(sign->getParent(), fronts[5]);
            EXPECT_EQ(sign->getAnchorPoint(), Vec2(0.5f, 1));
            EXPECT_EQ(loops(sign), 1);
        } else {
            EXPECT_EQ(b->getParent(), doorParents[d]);
        }
    }
    // Rainbows: on the backgrounds of pieces 3 and 6.
    int rainbows = 0;
    // Looks exactly two levels down, at the children of the map node's children, so a rainbow
    // nested any deeper would not be counted.
    for (Node* c : mapNode->getChildren())
        for (Node* g : c->getChildren()) rainbows += dynamic_cast<ProgressTimer*>(g) != nullptr;
    EXPECT_EQ(rainbows, 2);

    EXPECT_EQ(map->getButtonLayer()->getParent(), map->getUILayer());
    EXPECT_EQ(map->getButtonLayer()->getLocalZOrder(), 100);
    EXPECT_FLOAT_EQ(map->getButtonLayer()->getPositionY(), -30);
}

TEST_F(StreetMapTest, OnlyTheFirstMapOfAProcessStartsZoomedIn) {
    for (bool first : {true, false}) {
        // Set by hand in each round, because creating a map without running it is not relied on to
        // clear the flag.
        StreetViewScene::m_bMapFirstIn = first;
        StreetViewScene* map = StreetViewScene::create();
        ASSERT_NE(map, nullptr);
        EXPECT_FLOAT_EQ(map->getMapNode()->getScale(), first ? 1.5f : scale) << first;
    }
}

TEST_F(StreetMapTest, StarsKeepTheirPlaceInTheViewWhileTheStreetScrolls) {
    StreetViewScene* map = openMap();
    for (float x : {-1000.0f, -3000.0f, 0.0f}) {
        map->getScrollView()->setInnerContainerPosition(Vec2(x, 0));
        // Dividing turns a scroll offset into map units; at a scale of 1, an offset of -3000 would
        // put the stars at 3320. The expected value uses the helper's scale even though a first
        // map starts out at 1.5.
        EXPECT_FLOAT_EQ(map->getStarParticle()->getPositionX(), 320 - x / scale) << x;
    }
}

TEST_F(StreetMapTest, FirstVisitZoomsOutToursTheStreetAndComesBack) {
    StreetViewScene* map = openMap();
    ui::ScrollView* view = map->getScrollView();
    // View width less street width. It is negative, as the container moves left to show the
    // street's right end.
    const float rightEnd = 640 - (7240 * scale - 10);
    EXPECT_FALSE(StreetViewScene::m_bMapFirstIn);
    // One greeting: the later-visit step is checked before the first-visit step clears the flag,
    // and it stays pending on this map object.
    EXPECT_EQ(count("audio", "file", "sound/model/map/model1.mp3"), 1);
    EXPECT_TRUE(map->isEnterPending());
    EXPECT_EQ(count("audio", "file", "sound/bg/home_bgm.mp3"), 1);
    EXPECT_EQ(count("analytics", "name", "quellan_street"), 1);

    // Checks at 2.0, 4.5, 7.1, 7.4 and 23.4 s after the entry: zoom done with the street still at
    // its left end, halfway, right end, on the way back, home again.
    seconds(2.0);
    EXPECT_FLOAT_EQ(map->getMapNode()->getScale(), scale);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0);
    seconds(2.5);
    EXPECT_NEAR(view->getInnerContainerPosition().x, rightEnd / 2, 30);  // no easing: halfway
    seconds(2.6);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, rightEnd);
    seconds(0.3);  // 7.4 s after the entry: the way back has begun
    // Offsets are negative, so a greater x means the street is already moving back towards 0.
    EXPECT_GT(view->getInnerContainerPosition().x, rightEnd);
    seconds(16.0);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0);
}

TEST_F(StreetMapTest, TouchingTheMapBeforeTheTourEndsKeepsTheStreetAtTheRightEnd) {
    StreetViewScene* map = openMap();
    // The touch comes while the zoom is still running, well before the tour reaches the right end.
    seconds(1.0);
    tap(Vec2(320, 600));  // on the street, not on a door or the bar
    EXPECT_TRUE(map->isMapTouched());
    // Goes past the 23.4 s by which an untouched street is back at 0. Resting at the right end
    // therefore means the outward trip was completed and the return left out.
    seconds(25.0);
    EXPECT_FLOAT_EQ(map->getScrollView()->getInnerContainerPosition().x, 640 - (7240 * scale - 10));
}

TEST_F(StreetMapTest, LaterMapsComeBackWhereTheLastOneWasLeftWithoutZoomOrTour) {
    claimed(3, 100);  // no gift ready, so no popup covers the later map
    StreetViewScene* first = openMap();
    seconds(1.0);
    tap(Vec2(320, 600));
    seconds(7.0);  // the tour rests at the right end
    // A place that is neither end of the street, so finding it again later cannot be mistaken for
    // a default or for the end of a tour.
    first->getScrollView()->setInnerContainerPosition(Vec2(-2345, 0));
    SceneEnterController::getInstance()->enterSpaScene();
    seconds(4.5);
    EXPECT_EQ(GameData::getInstance()->getMapInnerPos(), Vec2(-2345, 0));

    // Without this the search below would find the first map's own "enter" line and stop before
    // the new map exists.
    traceLines.clear();
    SceneEnterController::getInstance()->enterMapScene();
    while (firstSceneLine("enter", "StreetViewScene") < 0 && now() < 60) frames(1);
    // During the fade the running scene is the transition, so the new map has to be fetched
    // through the incoming scene it holds.
    auto* fade = dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    auto* later = dynamic_cast<StreetViewScene*>(fade->getInScene()->getChildren().front());
    ASSERT_NE(later, nullptr);
    // While it fades in the street shows from its left end; it jumps once the fade is over.
    seconds(0.5);
    EXPECT_EQ(later->getScrollView()->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_TRUE(later->isEnterPending());
    // Brings the total to 1.1 s after the map entered, just past the one-second fade.
    seconds(0.6);
    EXPECT_FALSE(later->isEnterPending());
    EXPECT_FLOAT_EQ(later->getMapNode()->getScale(), scale);
    EXPECT_EQ(later->getScrollView()->getInnerContainerPosition(), Vec2(-2345, 0));
    // Long enough for a whole tour there and back, so an unchanged position and scale show that
    // none was started.
    seconds(25.0);
    EXPECT_EQ(later->getScrollView()->getInnerContainerPosition(), Vec2(-2345, 0));
    EXPECT_FLOAT_EQ(later->getMapNode()->getScale(), scale);
}

TEST_F(StreetMapTest, TheChosenModelGreetsThePlayer) {
    // Has to precede openMap(), because the voice file and the figure are picked while the map is
    // built and entered.
    GameData::getInstance()->setModelId(3);
    StreetViewScene* map = openMap();
    EXPECT_EQ(count("audio", "file", "sound/model/map/model3.mp3"), 1);
    Armature* model = nullptr;
    for (Node* c : map->getContentLayer()->getChildren())
        if (auto* a = dynamic_cast<Armature*>(c)) model = a;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getLocalZOrder(), 50);
    EXPECT_EQ(model->getTag(), 0);
    EXPECT_EQ(model->getPosition(), studio::CMVisibleRect::getPosition(150, 100));
    EXPECT_EQ(model->getAnimation()->getCurrentMovementID(), "2");
    // The greeting movement "2" has to give way to "1" within this time.
    seconds(4.0);
    EXPECT_EQ(model->getAnimation()->getCurrentMovementID(), "1");
}

TEST_F(StreetMapTest, AMapReachedWithNoChosenModelGoesOnWithoutAGreetingFigure) {
    GameData::getInstance()->setModelId(0);
    StreetViewScene* map = openMap();
    ASSERT_NE(map, nullptr);
    for (Node* c : map->getContentLayer()->getChildren()) EXPECT_EQ(dynamic_cast<Armature*>(c), nullptr);
    // The path carries the id 0 set above, which shows that the figure was looked for and the
    // failure only logged.
    EXPECT_TRUE(logged("studio/animation/home/model_0/Velloran_model0.ExportJson"));
    // The gift check after the greeting still runs: gift 1 is ready on a new installation.
    seconds(0.5);
    EXPECT_GT(rewardButton(map)->getScale(), 1.01f);
}

// When the map opens the gift popup by itself, and when it only makes the reward button pulse.
TEST_F(StreetMapTest, GiftPromptFollowsTheStoredFlagAndTheActivityScenes) {
    // The rows amount to one rule: with a gift ready, the stored flag or an entered activity scene
    // opens the popup, and with neither the button only pulses. With no gift ready, or all sixteen
    // claimed, nothing happens.
    struct Case {
        const char* what;
        int claimedGifts;
        double lastClaimAgo;  // seconds; with no gifts claimed the first is ready at once
        bool storedFlag;
        bool activityEntered;
        bool popup, pulse;
    };
    const std::vector<Case> cases = {
        {"first launch, gift ready", 0, 0, false, false, false, true},
        {"after an activity scene", 0, 0, false, true, true, false},
        {"flag stored on an earlier launch", 3, 400, true, false, true, false},
        {"flag stored and an activity scene", 3, 400, true, true, true, false},
        {"no gift ready", 3, 100, false, true, false, false},
        {"no gift ready, flag stored", 3, 100, true, true, false, false},
        {"all sixteen claimed", 16, 400, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserDefault::getInstance()->setFilePath("");
        RewardingService::destroyInstance();
        // With no claims the two keys are left unwritten, as on a new installation, instead of
        // being stored as zero.
        if (c.claimedGifts > 0) claimed(c.claimedGifts, c.lastClaimAgo);
        if (c.storedFlag) UserDefault::getInstance()->setBoolForKey(StreetViewScene::kFirstDisplayKey, true);
        SceneEnterController::s_bRewardable = c.activityEntered;
        // Cleared after the flag is stored above; otherwise that preparing write would be counted
        // below as one made by the map.
        traceLines.clear();

        StreetViewScene* map = openMap();
        ASSERT_NE(map, nullptr);
        auto* popup = dynamic_cast<RewardingLayer*>(map->getChildByTag(RewardingLayer::kTag));
        EXPECT_EQ(popup != nullptr, c.popup);
        if (popup) {
            EXPECT_EQ(popup->getPosition(), Vec2(0, 0));
            EXPECT_TRUE(popup->isShowList());
        }
        EXPECT_EQ(UserDefault::getInstance()->getBoolForKey(StreetViewScene::kFirstDisplayKey),
                  c.storedFlag || c.popup);
        const int flagWrites = count("store", "key", StreetViewScene::kFirstDisplayKey);
        // Only the row "after an activity scene" expects a write: the other popups find the flag
        // already stored and must not store it again.
        EXPECT_EQ(flagWrites, c.popup && !c.storedFlag ? 1 : 0);
        // The pulse is an animation, so the scale is read half a second in, when it should stand
        // clearly above its resting size.
        seconds(0.5);
        EXPECT_EQ(rewardButton(map)->getScale() > 1.01f, c.pulse);
    }
}

TEST_F(StreetMapTest, RewardButtonOfTheBarOpensThePopupOnce) {
    claimed(3, 100);  // no gift ready: the map does not open it by itself
    StreetViewScene* map = openMap();
    seconds(1.0);  // the bar's entry animation is over
    ASSERT_EQ(map->getChildByTag(RewardingLayer::kTag), nullptr);
    Node* reward = rewardButton(map);
    tap(worldCentre(reward));
    auto* popup = dynamic_cast<RewardingLayer*>(map->getChildByTag(RewardingLayer::kTag));
    ASSERT_NE(popup, nullptr);
    // Opening the popup by hand stores the flag as well, even though no gift is ready.
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey(StreetViewScene::kFirstDisplayKey));
    // The popup swallows what lies beneath, and a second one would not open anyway.
    tap(worldCentre(reward));
    int popups = 0;
    for (Node* c : map->getChildren()) popups += c->getTag() == RewardingLayer::kTag;
    EXPECT_EQ(popups, 1);
}

// Walks one session through all seven doors: tap, 2.5 s of burst under a lock, loading screen,
// target scene, then back to a new map for the next door. The home door comes last because the
// loop ends there without returning to the map.
TEST_F(StreetMapTest, EachDoorLeadsThroughItsLoadingScreenToItsScene) {
    struct Case {
        int door;
        const char* voice;
        const char* loading;  // the named picture under the general strip
        const char* target;
        bool rewardable;
    };
    const std::vector<Case> cases = {
        {0, "sound/model/map/spa.mp3", "loading_spa.jpg", "SpaScene", true},
        {1, "sound/model/map/makeup.mp3", "loading_make.jpg", "MakeUpScene", true},
        {2, "sound/model/map/dressup.mp3", "loading_dress.jpg", "DressUpScene", true},
        {3, "sound/model/map/mini1.mp3", "loading_general.jpg", "HIDDScene", true},
        {4, "sound/model/map/mini2.mp3", "loading_general.jpg", "DesignCrownScene", true},
        {5, "sound/model/map/photo.mp3", "loading_photo.jpg", "PhotoScene", true},
        {6, "sound/model/map/.mp3", "loading_general.jpg", "HomeScene", false},
    };
    claimed(3, 100);  // no gift ready, so no popup covers the maps in between
    // Avoids the opening zoom and tour, which would move the doors away from the points being
    // tapped.
    StreetViewScene::m_bMapFirstIn = false;
    StreetViewScene* map = openMap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.door);
        // An activity route sets this flag and going back to the map leaves it set, so without the
        // reset the home door would inherit true from the door before it.
        SceneEnterController::s_bRewardable = false;
        ASSERT_NE(map, nullptr);
        traceLines.clear();
        ui::Button* d = door(map, c.door);
        ASSERT_NE(d, nullptr);
        bringIntoView(map, d);
        const Vec2 at = worldCentre(d);
        // Doors near the ends of the street cannot be centred, so the point is checked to be
        // inside the 640-wide view before it is tapped.
        ASSERT_GT(at.x, 0);
        ASSERT_LT(at.x, 640);
        tap(at);
        const double tapped = now();
        EXPECT_TRUE(map->isMapTouched());
        Scene* running = Director::getInstance()->getRunningScene();
        EXPECT_NE(running->getChildByTag(GameHelper::kLockTag), nullptr);
        // Checked before the route starts, because the loading screen plays the same chime and
        // would raise the count.
        EXPECT_EQ(count("audio", "file", "sound/ui/magic.mp3"), 1);
        EXPECT_EQ(count("audio", "file", c.voice), 1);
        ParticleSystem* burst = nullptr;
        for (Node* n : d->getParent()->getChildren())
            if (auto* p = dynamic_cast<ParticleSystem*>(n)) burst = p;
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->getLocalZOrder(), 20);
        // Positions can be compared directly since the burst is added to the door's own parent.
        EXPECT_EQ(burst->getPosition(), d->getPosition());
        // The same 2.5 s that pass between the tap and the route, as measured below.
        EXPECT_FLOAT_EQ(burst->getDuration(), 2.5f);

        // A second tap meets the lock: one route only.
        tap(at);
        // Brackets the moment of departure: nothing yet at about 2.4 s, a loading scene by about
        // 2.6 s. The trace time then narrows it to within two frames of 2.5 s.
        seconds(2.4);
        EXPECT_LT(firstSceneLine("init", "LoadingScene"), 0);
        seconds(0.2);
        const double routed = firstSceneLine("init", "LoadingScene");
        EXPECT_NEAR(routed - tapped, 2.5, 2.0 / 60);
        EXPECT_EQ(SceneEnterController::s_bRewardable, c.rewardable);
        // Outlasts the one-second fade, so the running scene is the loading scene itself and not
        // the transition, which would fail the cast.
        seconds(1.1);
        auto* loading = dynamic_cast<LoadingScene*>(Director::getInstance()->getRunningScene());
        ASSERT_NE(loading, nullptr);
        Node* layer = loading->getChildren().front();
        // The first child is the lowest picture, at z 15; the general strip lies over it.
        auto* named = dynamic_cast<Sprite*>(layer->getChildren().front());
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->getLocalZOrder(), 15);
        EXPECT_NE(named->getTexture()->getPath().find(c.loading), std::string::npos)
            << named->getTexture()->getPath();
        seconds(2.5);
        EXPECT_GE(firstSceneLine("init", c.target), 0);
        // The trace has not been cleared since before the first tap, so a route started by the
        // second tap would make this 2.
        EXPECT_EQ(sceneLines("init", "LoadingScene"), 1);

        if (c.door == 6) break;
        SceneEnterController::getInstance()->enterMapScene();
        // Covers the fade out, the minimum loading time and the fade in, roughly 3.3 s. Any
        // shorter and the running scene could still be a transition, leaving the map null for the
        // next round.
        seconds(3.5);
        map =
            dynamic_cast<StreetViewScene*>(Director::getInstance()->getRunningScene()->getChildren().front());
    }
    // The home door's voice has no base name: the audio layer says so once and plays nothing.
    EXPECT_EQ(countLogged("\"sound/model/map/.mp3\""), 1);
}

TEST_F(StreetMapTest, BackKeyOffersTheHomeSceneAndNeverLeavesByItself) {
    StreetViewScene::m_bMapFirstIn = false;
    StreetViewScene* map = openMap();
    // Press and release are both queued before the frame that delivers them, as one full stroke of
    // the key.
    Director::getInstance()->queueKey(KeyCode::Back, true);
    Director::getInstance()->queueKey(KeyCode::Back, false);
    frames(1);
    ASSERT_TRUE(studio::PopDialog::isShowing());
    // Time enough for an unasked departure to show; the map must still be running and no loading
    // scene may have been created.
    seconds(3.0);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getChildren().front(), map);
    EXPECT_LT(firstSceneLine("init", "LoadingScene"), 0);

    auto* ok = dynamic_cast<ui::Widget*>(
        studio::PopDialog::getCurrent()->findDescendantByName(studio::PopDialog::kConfirmButton));
    ASSERT_NE(ok, nullptr);
    tap(worldCentre(ok));
    // Confirming goes to the home scene by the usual route, so the wait has to cover the fade and
    // the loading time before "init" appears.
    seconds(4.5);
    EXPECT_GE(firstSceneLine("init", "HomeScene"), 0);
}

}  // namespace
