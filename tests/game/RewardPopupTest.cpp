#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/SceneController.h"
#include "app/SceneEnterController.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "bridge/AdsManager.h"
#include "common/GameData.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "particle/ParticleSystem.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "render/TextureCache.h"
#include "reward/GameDataAccess.h"
#include "reward/RewardingLayer.h"
#include "reward/RewardingService.h"
#include "reward/UtilSet.h"
#include "support/EngineFixture.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Text.h"

using namespace eng;
using nlohmann::json;

namespace {

// Resting place of the list once it has flown in, and its starting point too when no origin node
// is given.
const Vec2 kCentre(320, 480);
const Vec2 kEmptySpot(20, 20);  // covered by no widget of the popup

// The large picture, used by the detail window; the small icons of the list come from the
// reward_icon folder instead.
std::string giftPicture(int gift) {
    return "studio/rewardui/studio_ui/reward/reward/" + std::to_string(gift) + ".png";
}

class RewardPopupTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        useAssetPack();
        // Tests run as parallel processes: each needs its own store file.
        storePath = (std::filesystem::path(testing::TempDir()) /
                     ("reward_popup_" + std::to_string(getpid()) + "_" +
                      testing::UnitTest::GetInstance()->current_test_info()->name() + ".json"))
                        .string();
        std::filesystem::remove(storePath);
        UserDefault::getInstance()->setFilePath(storePath);
        SceneController::getInstance()->setNextScene(nullptr);
        studio::AdsManager::reset();
        GameData::getInstance()->setRewardPage(-1);

        auto* scene = Scene::create();
        below = Layer::create();
        below->setName("PlainLayer");
        scene->addChild(below);
        // Stands for whatever the scene offers beneath the popup (a map door).
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++touchesBelow;
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                              below);
        runScene(scene);
    }
    void TearDown() override {
        UserDefault::getInstance()->setFilePath("");
        std::filesystem::remove(storePath);
        EngineFixture::TearDown();
    }

    // The stored keys a launch finds; `agoMillis` 0 means never claimed.
    void storeClaims(int number, long long agoMillis) {
        // The count is stored as an integer and the time as a string of milliseconds. For example,
        // storeClaims(1, 290000) leaves 10 of the 300 seconds to wait.
        auto* store = UserDefault::getInstance();
        store->setIntegerForKey(GameDataAccess::kRewardNumberKey, number);
        store->setStringForKey(GameDataAccess::kRewardMillisKey,
                               agoMillis ? std::to_string(nowMillis() - agoMillis) : "0");
        store->flush();
        // Drops the live service, so the next getInstance builds its state from the keys just
        // written.
        RewardingService::destroyInstance();
    }
    long long nowMillis() { return UtilSet::getInstance()->currentTimeMillis(); }
    RewardingService* service() { return RewardingService::getInstance(); }

    // Gives null while `below` already holds a popup, so a case has to remove its popup before the
    // next one opens.
    RewardingLayer* open(bool withList, Node* origin = nullptr) {
        return RewardingLayer::showInNode(below, origin, withList);
    }
    // One second is more than the opening takes: 0.5 s of flight and 0.2 s of fade.
    RewardingLayer* openAndSettle(bool withList = true) {
        RewardingLayer* popup = open(withList);
        seconds(1.0);
        return popup;
    }
    bool isOpen() const { return below->getChildByTag(RewardingLayer::kTag) != nullptr; }

    // Measures from the node's own corner, so the result holds for any anchor point. It is true
    // only for the moment of the call; a node in flight has moved on by the next frame.
    static Vec2 centreOf(Node* node) {
        const Size& s = node->getContentSize();
        return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    // A null node fails the test, but the ASSERT leaves only this helper; the caller's next lines
    // still run.
    void tapNode(Node* node) {
        ASSERT_NE(node, nullptr);
        tap(centreOf(node));
    }
    // The bounding box is in the coordinates of the armature's parent, so the parent converts it;
    // going through the armature would apply its own transform twice.
    void tapPresent(RewardingLayer* popup) {
        Armature* present = popup->getGiftArmature();
        ASSERT_NE(present, nullptr);
        Rect box = present->getBoundingBox();
        tap(present->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY())));
    }
    // Gives null for a null root, a missing name and a widget of another type alike, so a wrong T
    // looks the same as a missing widget.
    template <class T = Node>
    static T* find(Node* root, const std::string& name) {
        return dynamic_cast<T*>(root ? root->findDescendantByName(name) : nullptr);
    }
    std::string label(RewardingLayer* popup) { return popup->getTimeText()->getString(); }

    int effects(const std::string& file) const {
        int n = 0;
        for (auto& l : traceOf("audio")) {
            json j = json::parse(l);
            if (j["op"] == "effect" && j["file"] == file) ++n;
        }
        return n;
    }
    // The banner requests in order, true for shown, so back() is the state last asked for.
    std::vector<bool> banner() const {
        std::vector<bool> out;
        for (auto& l : traceOf("ads")) out.push_back(json::parse(l)["visible"].get<bool>());
        return out;
    }
    // The loop overwrites earlier finds, so the last value written wins. It comes back as JSON
    // text: the integer 1 gives 1, while a string keeps its quotation marks. Lines without a value
    // are passed over.
    std::string storedValue(const std::string& key) const {
        std::string value;
        for (auto& l : traceOf("store")) {
            json j = json::parse(l);
            if (j.value("key", "") == key && j.contains("value")) value = j["value"].dump();
        }
        return value;
    }
    // Compares pointers, which relies on the cache handing out the same texture object for the
    // same path.
    static bool shows(Texture2D* texture, const std::string& file) {
        return texture && texture == TextureCache::getInstance()->addImage(file);
    }

    std::string storePath;
    // Owned by the scene made in SetUp, so it is valid only while that scene lives.
    Layer* below = nullptr;
    int touchesBelow = 0;
};

TEST_F(RewardPopupTest, OneGiftPopupAParentThatFliesInFromItsOrigin) {
    EXPECT_EQ(RewardingLayer::showInNode(nullptr, nullptr, true), nullptr);
    EXPECT_EQ(countLogged("no parent"), 1);

    struct Case {
        const char* name;
        bool withOrigin;
        // Where the list starts. The button's corner is at (100, 800) and it measures 40 by 40, so
        // its middle is (120, 820).
        Vec2 from;
    } cases[] = {
        {"from the middle of the screen", false, kCentre},
        {"from the touched button", true, Vec2(120, 820)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traceLines.clear();
        Node* button = Node::create();
        button->setContentSize(Size(40, 40));
        button->setPosition(100, 800);
        below->addChild(button);

        RewardingLayer* popup = open(true, c.withOrigin ? button : nullptr);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getTag(), 62);
        EXPECT_EQ(popup->getLocalZOrder(), 65535);
        EXPECT_EQ(open(true), nullptr) << "a second popup on the same parent";
        // The refused second call must leave no trace: there is still one analytics event and one
        // request to hide the banner.
        EXPECT_EQ(traceOf("analytics").size(), 1u);
        EXPECT_NE(traceOf("analytics")[0].find("\"rewardingGift\""), std::string::npos);
        EXPECT_EQ(banner(), std::vector<bool>{false});

        ui::Widget* list = popup->getListWidget();
        Node* panel = find(list, "reward_panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(list->getPosition(), c.from);
        EXPECT_EQ(list->getScale(), 0.0f);
        EXPECT_EQ(panel->getOpacity(), 0);
        frames(24);  // the scale ends at 0.4 s, the flight at 0.5 s, then 0.2 s of fade
        EXPECT_FLOAT_EQ(list->getScale(), 1.0f);
        // The scale is done after 24 frames but the flight needs 30, so the list is still on its
        // way. Without an origin it starts in the centre and there is no movement to see.
        if (c.withOrigin) {
            EXPECT_NE(list->getPosition(), kCentre);
        }
        // Frame 30 ends the flight with the panel still transparent; the fade takes 12 more
        // frames, to frame 42.
        frames(6);
        EXPECT_EQ(list->getPosition(), kCentre);
        EXPECT_EQ(panel->getOpacity(), 0);
        frames(12);
        EXPECT_EQ(panel->getOpacity(), 255);

        popup->removeFromParent();
        button->removeFromParent();
    }
}

TEST_F(RewardPopupTest, ReadyGiftIsOpenedOnceClaimedAndStartsTheCountdown) {
    RewardingLayer* popup = open(true);  // a new installation: gift 1 is ready
    ui::Widget* gift = popup->getRewardingWidget();
    Node* get = find(gift, "btn_get");
    EXPECT_TRUE(gift->isVisible());
    EXPECT_TRUE(popup->getGiftArmature()->isVisible());
    EXPECT_FALSE(find(gift, "reward_0")->isVisible());
    EXPECT_FALSE(get->isVisible());
    EXPECT_EQ(effects("sound/ui/button1.mp3"), 1) << "the present plays its entry once";
    // The entry movement ends within this second, and the present then waits in its idle movement
    // for a tap.
    seconds(1.0);
    EXPECT_EQ(popup->getGiftArmature()->getAnimation()->getCurrentMovementID(), "reward_stand by");

    tapPresent(popup);
    // The second tap must change nothing: both sounds below are counted once.
    tapPresent(popup);
    EXPECT_TRUE(popup->isGiftTapped());
    EXPECT_EQ(effects("sound/ui/got.mp3"), 1);
    EXPECT_EQ(effects("sound/ui/magic.mp3"), 1);
    EXPECT_EQ(popup->getGiftArmature()->getAnimation()->getCurrentMovementID(), "reward_down");
    EXPECT_FALSE(get->isVisible()) << "the get button waits for the present to open";
    // The burst is a particle system added straight to the gift panel, so counting children of
    // that type shows whether it has started.
    auto bombs = [&] {
        int n = 0;
        for (Node* c : gift->getChildren()) n += dynamic_cast<ParticleSystem*>(c) != nullptr;
        return n;
    };
    EXPECT_EQ(bombs(), 0);
    frames(18);  // 0.3 s after the first tap
    EXPECT_EQ(bombs(), 1);
    // Six more frames make 0.4 s since the tap, when the get button has to be there.
    frames(6);
    EXPECT_TRUE(get->isVisible());

    tapNode(get);
    long long claimedAt = nowMillis();
    EXPECT_EQ(storedValue("key_rewarding_num"), "1");
    std::string millis = storedValue("key_rewarding_millis");
    // Guards the subtraction below: with fewer than two characters the unsigned length would wrap
    // round.
    ASSERT_GE(millis.size(), 2u);
    // The stored text is still quoted, so its first and last characters are cut off before the
    // number is read. The margin is in milliseconds.
    EXPECT_NEAR(std::stoll(millis.substr(1, millis.size() - 2)), claimedAt, 20);
    // The claim itself sets the first label, 300 seconds shown as 5 minutes, without waiting for a
    // tick.
    EXPECT_EQ(label(popup), "00   :   05    :   00");
    EXPECT_FALSE(gift->isVisible()) << "with the list, only the gift panel goes";
    EXPECT_TRUE(popup->getListWidget()->isVisible());
    EXPECT_EQ(service()->getRewardLayer(), popup);
    EXPECT_TRUE(find<ui::Button>(popup->getListWidget(), "icon_1")->isEnabled());
    EXPECT_TRUE(find(popup->getListWidget(), "light_1")->isVisible());
    EXPECT_EQ(effects("sound/ui/button_common2.mp3"), 1);
    seconds(1.0);
    EXPECT_EQ(label(popup), "00   :   04    :   59");
}

TEST_F(RewardPopupTest, ListShowsTheClaimedGiftsAndTheNextOne) {
    struct Case {
        int claimed;
        // Picture of the gift after the last claimed one. Gifts 4 and 16 are kept secret, so 3 or
        // 15 claimed gives the question picture; with all 16 claimed there is no next gift and the
        // last one's picture stays.
        const char* next;
    } cases[] = {
        {0, "studio/rewardui/studio_ui/reward/reward/1.png"},
        {3, "content/rewarding/question_2.png"},
        {15, "content/rewarding/question_2.png"},
        {16, "studio/rewardui/studio_ui/reward/reward/16.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claimed);
        // A claim one second ago starts a wait of 299 s, so the gift panel stays away; with
        // nothing claimed gift 1 is ready and the panel shows.
        storeClaims(c.claimed, c.claimed ? 1000 : 0);
        RewardingLayer* popup = open(true);
        ui::Widget* list = popup->getListWidget();
        EXPECT_TRUE(shows(find<ui::ImageView>(list, "reward")->getTexture(), c.next));
        for (int i = 1; i <= 16; ++i) {
            SCOPED_TRACE(i);
            auto* icon = find<ui::Button>(list, "icon_" + std::to_string(i));
            auto* box = find<ui::CheckBox>(list, std::to_string(i));
            bool claimed = i <= c.claimed;
            EXPECT_EQ(icon->isEnabled(), claimed);
            EXPECT_EQ(box->isEnabled(), claimed);
            EXPECT_EQ(box->isSelected(), claimed);
            EXPECT_EQ(icon->getColor(), claimed ? Color3B(255, 255, 255) : Color3B(125, 125, 125));
            // Only the newest claimed gift is lit, so with nothing claimed no light shows.
            EXPECT_EQ(find(list, "light_" + std::to_string(i))->isVisible(), i == c.claimed);
            // Each fourth gift hides behind the question picture until it is claimed. With 3
            // claimed, gift 4 shows the question and gift 5 its own icon, greyed; with 15 claimed,
            // only gift 16 is still hidden.
            std::string picture = i % 4 == 0 && !claimed ? "content/rewarding/question.png"
                                                         : "studio/rewardui/studio_ui/reward/reward_icon/" +
                                                               std::to_string(i) + ".png";
            EXPECT_TRUE(shows(icon->getTextureNormal(), picture));
        }
        bool done = c.claimed == 16;
        EXPECT_EQ(popup->getRewardingWidget()->isVisible(), c.claimed == 0);
        if (done) {
            // The finished label has single spaces round its colons, unlike the running one, so
            // the two texts can't be swapped.
            EXPECT_EQ(label(popup), "00 : 00 : 00");
        } else if (c.claimed) {
            EXPECT_EQ(label(popup), "00   :   04    :   59") << "the running countdown shows at once";
        }
        popup->removeFromParent();
    }
}

TEST_F(RewardPopupTest, ClosingFadesThenFliesBackAndRemovesThePopup) {
    struct Case {
        const char* name;
        bool withList;
        bool bannerBack;
    } cases[] = {
        {"the close button of the list", true, true},
        {"a claim without the list", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list case needs a gift that isn't ready, so the gift panel doesn't cover the close
        // button; the other case needs gift 1 ready to claim.
        storeClaims(c.withList ? 2 : 0, c.withList ? 1000 : 0);
        traceLines.clear();
        Node* item = Node::create();
        item->setContentSize(Size(40, 40));
        item->setPosition(400, 100);
        below->addChild(item);
        RewardingLayer* popup = open(c.withList, item);
        seconds(1.0);
        ui::Widget* flying = c.withList ? popup->getListWidget() : popup->getRewardingWidget();
        EXPECT_EQ(popup->getListWidget()->isVisible(), c.withList);
        if (c.withList) {
            tapNode(find(popup->getListWidget(), "btn_reward1"));
        } else {
            tapPresent(popup);
            // The get button appears 0.4 s after the present is tapped, so half a second is
            // enough.
            seconds(0.5);
            tapNode(find(popup->getRewardingWidget(), "btn_get"));
            EXPECT_EQ(service()->getLockedNum(), 1);
        }
        EXPECT_TRUE(popup->isClosing());
        EXPECT_EQ(service()->getRewardLayer(), nullptr);
        // The popup is taken off its parent below; this extra reference keeps it and its widgets
        // readable afterwards.
        RefGuard keep(popup);
        frames(12);
        EXPECT_EQ(find(popup->getListWidget(), "reward_panel")->getOpacity(), 0);
        EXPECT_FLOAT_EQ(flying->getScale(), 1.0f) << "the flight follows the fade";
        // A fade of 12 frames and a flight of 24 make 36. At frame 35 the popup is still there but
        // has nearly shrunk away, and the next frame removes it.
        frames(23);
        EXPECT_LT(flying->getScale(), 0.3f);
        EXPECT_TRUE(isOpen());
        frames(1);
        EXPECT_FALSE(isOpen()) << "gone 0.6 s after the close";
        // The middle of the item: its corner (400, 100) plus half of its 40 by 40 size.
        EXPECT_EQ(flying->getPosition(), Vec2(420, 120));
        EXPECT_EQ(banner().back(), c.bannerBack);
        item->removeFromParent();
    }
}

TEST_F(RewardPopupTest, TryButtonStoresTheToolPageAndEntersTheGiftsScene) {
    struct Case {
        int gift;
        // Page expected in GameData after the tap. The scene alone doesn't settle it: gifts 3 and
        // 11 enter the same scene with different pages.
        int page;
        const char* scene;
    } cases[] = {
        {10, 5, "SpaScene"},
        {3, 6, "MakeUpScene"},
        {11, 10, "MakeUpScene"},
        {2, 0, "DressUpScene"},
    };
    // With all 16 claimed, the icon of each gift in the table is enabled and can be tapped.
    storeClaims(16, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gift);
        traceLines.clear();
        GameData::getInstance()->setRewardPage(-1);
        // The try button replaces the scene, so from the second case on the layer made in SetUp is
        // out of use; the popup goes on whichever scene is running.
        RewardingLayer* popup =
            RewardingLayer::showInNode(Director::getInstance()->getRunningScene(), nullptr, true);
        ASSERT_NE(popup, nullptr);
        seconds(1.0);
        tapNode(find(popup->getListWidget(), "icon_" + std::to_string(c.gift)));
        ui::Widget* detail = popup->getDetailWidget();
        EXPECT_TRUE(detail->isVisible());
        EXPECT_EQ(popup->getDetailGift(), c.gift);
        EXPECT_TRUE(shows(find<ui::ImageView>(detail, "reward")->getTexture(), giftPicture(c.gift)));
        EXPECT_EQ(effects("sound/ui/Popping.mp3"), 1);

        tapNode(find(detail, "btn_try"));
        EXPECT_FALSE(detail->isVisible());
        EXPECT_EQ(GameData::getInstance()->getRewardPage(), c.page);
        EXPECT_EQ(service()->getRewardLayer(), popup) << "still on screen while the scene fades";
        seconds(3.5);
        bool entered = false;
        for (auto& l : traceOf("scene")) {
            json j = json::parse(l);
            // Other scene events may be traced too, so one matching init among them is enough.
            entered |= j["event"] == "init" && j["name"] == c.scene;
        }
        EXPECT_TRUE(entered);
        EXPECT_EQ(service()->getRewardLayer(), nullptr) << "the popup left with its scene";
    }
}

TEST_F(RewardPopupTest, OnlyAPopupOnScreenIsToldOfTheNextGift) {
    struct Case {
        const char* name;
        bool leaves;
    } cases[] = {
        {"the popup stays", false},
        {"its scene is left", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeClaims(1, 290000);  // the next gift in 10 s
        RewardingLayer* popup =
            RewardingLayer::showInNode(Director::getInstance()->getRunningScene(), nullptr, true);
        ASSERT_NE(popup, nullptr);
        // Leaving the scene drops the scene's hold on the popup; the guard lets the test read its
        // label and widgets afterwards.
        RefGuard keep(popup);
        EXPECT_EQ(label(popup), "00   :   00    :   10");
        EXPECT_FALSE(popup->getRewardingWidget()->isVisible());
        if (c.leaves) SceneEnterController::getInstance()->enterMapScene();
        seconds(1.5);
        EXPECT_EQ(service()->getRewardLayer() == popup, !c.leaves);
        std::string leftAt = label(popup);
        // Only sounds made when the gift comes due should count, not those of the opening.
        traceLines.clear();
        seconds(10.0);
        // The countdown belongs to the service, so the gift comes due after 10 s with or without a
        // popup to tell; 11.5 s have passed here.
        EXPECT_TRUE(service()->needShowReward());
        EXPECT_EQ(popup->getRewardingWidget()->isVisible(), !c.leaves);
        EXPECT_EQ(effects("sound/ui/button1.mp3"), c.leaves ? 0 : 1);
        if (c.leaves) {
            EXPECT_EQ(label(popup), leftAt) << "no ticks reach a popup off screen";
        } else {
            EXPECT_EQ(popup->getGiftArmature()->getAnimation()->getCurrentMovementID(), "reward_stand by");
        }
        popup->removeFromParent();
        seconds(0.1);
    }
}

TEST_F(RewardPopupTest, NothingBelowTheOpenPopupTakesATouch) {
    storeClaims(1, 1000);  // no gift panel over the list's close button
    RewardingLayer* popup = open(true);
    frames(2);
    tap(kEmptySpot);  // mid-flight: the list panel is still small
    seconds(1.0);
    tap(kEmptySpot);
    tap(centreOf(find(popup->getListWidget(), "reward_panel")));
    EXPECT_EQ(touchesBelow, 0);
    tapNode(find(popup->getListWidget(), "btn_reward1"));
    seconds(1.0);
    ASSERT_FALSE(isOpen());
    // The same tap now gets through, which shows that the zero above came from the popup and not
    // from a dead listener.
    tap(kEmptySpot);
    EXPECT_EQ(touchesBelow, 1);
}

TEST_F(RewardPopupTest, ReopeningTheDetailKeepsTheLightAtOneTurnIn2point8Seconds) {
    storeClaims(3, 1000);
    RewardingLayer* popup = openAndSettle();
    Node* light = find(popup->getDetailWidget(), "light_1");
    // If each opening added another spin to the light, three openings would turn it 540 degrees in
    // the measured time instead of 180.
    for (int gift : {1, 2, 3}) {
        tapNode(find(popup->getListWidget(), "icon_" + std::to_string(gift)));
        EXPECT_EQ(popup->getDetailGift(), gift);
        tapNode(find(popup->getDetailWidget(), "btn_later"));
        EXPECT_FALSE(popup->getDetailWidget()->isVisible());
    }
    // The spin goes on while the detail window is hidden, so it can be measured after the last
    // close. 1.4 s is half a turn.
    float before = light->getRotation();
    seconds(1.4);
    EXPECT_NEAR(light->getRotation() - before, 180.0f, 1.0f);
}

// An asset root whose three popup layouts read well but hold nothing but their root, with
// `broken` (when given) cut short.
std::filesystem::path bareLayouts(const std::string& tag, const std::string& broken = "") {
    auto root =
        std::filesystem::path(testing::TempDir()) / ("reward_popup_" + tag + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "studio/rewardui");
    for (const char* layout :
         {RewardingLayer::kGiftLayout, RewardingLayer::kListLayout, RewardingLayer::kDetailLayout}) {
        std::string text = R"({"widgets": [{"name": "root", "kind": "panel"}]})";
        if (layout == broken) text.resize(text.size() / 2);
        std::ofstream(root / layout) << text;
    }
    FileUtils::getInstance()->setAssetRoot(root.string());
    return root;
}

TEST_F(RewardPopupTest, APopupWithoutItsWidgetsLogsAndStillOpensAndCloses) {
    auto empty = bareLayouts("empty_");

    RewardingLayer* popup = open(false);  // a gift is ready, but nothing can show it
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(countLogged("no widget \"time_text\""), 1);
    EXPECT_EQ(countLogged("no widget \"btn_get\""), 1);
    EXPECT_EQ(popup->getGiftArmature(), nullptr);
    popup->showRewadWidget(1);
    popup->showRewadWidget(17);
    EXPECT_EQ(countLogged("no gift number 17"), 1);
    popup->updateTimeLbl(90);
    popup->clearTimeLabel();
    popup->initData();
    popup->showDetailWidget(4);
    popup->showDetailWidget(0);
    seconds(1.0);
    tap(kEmptySpot);
    EXPECT_EQ(touchesBelow, 0);
    popup->hideReward();
    popup->hideReward();
    seconds(1.0);
    EXPECT_FALSE(isOpen());
    std::filesystem::remove_all(empty);
}

TEST_F(RewardPopupTest, APopupWhoseLayoutCannotBeReadNeverOpensAndBlocksNothing) {
    for (const char* broken :
         {RewardingLayer::kGiftLayout, RewardingLayer::kListLayout, RewardingLayer::kDetailLayout}) {
        SCOPED_TRACE(broken);
        auto root = bareLayouts("broken_", broken);
        logLines.clear();
        touchesBelow = 0;
        bool bannerBefore = studio::AdsManager::isBannerVisible();
        for (bool withList : {true, false}) EXPECT_EQ(open(withList), nullptr);
        EXPECT_EQ(countLogged("the popup does not open"), 2);
        EXPECT_EQ(countLogged(broken), 2) << "the reader names the broken layout";
        EXPECT_EQ(logLines.size(), 4u);
        EXPECT_FALSE(isOpen());
        EXPECT_EQ(service()->getRewardLayer(), nullptr);
        EXPECT_EQ(studio::AdsManager::isBannerVisible(), bannerBefore) << "the banner is left as it was";
        tap(kCentre);
        EXPECT_EQ(touchesBelow, 1) << "the scene beneath keeps its touches";
        std::filesystem::remove_all(root);
    }
}

TEST_F(RewardPopupTest, WithoutAReadyGiftTheListIsShownRatherThanAnEmptyScreen) {
    storeClaims(1, 1000);
    // The last claim was a second ago, so there is no gift to show; the popup falls back to the
    // list, though it wasn't asked for, and logs why.
    RewardingLayer* popup = open(false);
    EXPECT_TRUE(popup->getListWidget()->isVisible());
    EXPECT_TRUE(popup->isShowList());
    EXPECT_EQ(countLogged("no gift is ready"), 1);
}

}  // namespace
