#include <cctype>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SceneController.h"
#include "bridge/HostBridge.h"
#include "common/UIButtonLayer.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "layer/CFLayer.h"
#include "node/Scene.h"
#include "platform/UserDefault.h"
#include "pop/PopDialog.h"
#include "sound/CMAudioUtil.h"
#include "support/EngineFixture.h"
#include "ui/Timeline.h"

namespace fs = std::filesystem;
using eng::ui::CheckBox;
using eng::ui::Widget;
using studio::CMAudioUtil;

namespace {

// What the bar asks of the host.
class RecordingBridge final : public studio::HostBridge {
public:
    void rateUs() override { ++rates; }
    void showMoreGames(int type) override { moreGames.push_back(type); }
    int rates = 0;
    std::vector<int> moreGames;
};

// The scene beneath the bar: takes the back key and counts it.
class OwnerLayer final : public studio::CFLayer {
public:
    bool onBackKeyDown() override {
        ++backKeys;
        // True means the key is taken here, as a real scene would do.
        return true;
    }
    int backKeys = 0;
};

// A bar that counts the back keys offered to it.
class SpyBar final : public UIButtonLayer {
public:
    bool onBackKeyDown() override {
        ++asked;
        // The bar's own answer is passed on, so counting does not change who gets the key.
        return UIButtonLayer::onBackKeyDown();
    }
    int asked = 0;
};

// The centre is worked out in the node's own space and then converted, so the position and scale
// of its parents are included. The result can go straight to tap.
eng::Vec2 centreOf(eng::Node* n) {
    const eng::Size& s = n->getContentSize();
    return n->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

class ButtonBarFixture : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        useAssetPack();
        dir = makeTempDir("buttonbar");
        // The store gets its file before the audio switches are loaded, because they are read from
        // it. In the other order they would come from the previous store.
        eng::UserDefault::getInstance()->setFilePath((dir / "store.json").string());
        CMAudioUtil::loadAudioConfig();
        studio::HostBridge::install(&bridge);
        // A scene still waiting from an earlier test would look like the effect of a tap in this
        // one.
        SceneController::getInstance()->setNextScene(nullptr);
    }
    void TearDown() override {
        studio::PopDialog::clearDialog();
        SceneController::getInstance()->setNextScene(nullptr);
        // The bridge is a member of this fixture, so the pointer must be withdrawn before the
        // object is destroyed.
        studio::HostBridge::install(nullptr);
        // Back to an in-memory store with every switch at its default.
        eng::UserDefault::getInstance()->setFilePath("");
        CMAudioUtil::loadAudioConfig();
        EngineFixture::TearDown();
    }

    // A running scene whose owner layer holds the bar in its interface layer, as the scenes do.
    template <class Bar = UIButtonLayer>
    Bar* runBar(const std::string& layout) {
        auto* scene = eng::Scene::create();
        owner = eng::createAutoreleased<OwnerLayer>();
        scene->addChild(owner);
        Bar* made = eng::createAutoreleased<Bar>(layout, false);
        // An ASSERT cannot be used in a function that returns a value. On failure the scene still
        // runs, bar is null and so is the result, and widget must not be called.
        EXPECT_NE(made, nullptr) << layout;
        if (made) owner->addToUILayer(made, 100);
        runScene(scene);
        bar = made;
        return made;
    }
    Widget* widget(const std::string& name) { return bar->findViewByName(name); }
    // The list's hidden buttons come out with "open".
    void openList() {
        tap(centreOf(widget(UIButtonLayer::kListCheckBox)));
        // The controls have to move out before they can be hit, so the animation gets 0.4 s.
        seconds(0.4);
    }
    // What a new process does: read the store file again, then the switches.
    void restartStore() {
        eng::UserDefault::getInstance()->reload();
        CMAudioUtil::loadAudioConfig();
    }
    bool tracedEffect(const std::string& file) const {
        for (const auto& l : traceOf("audio")) {
            auto j = nlohmann::json::parse(l);
            if (j["op"] == "effect" && j["file"] == file) return true;
        }
        return false;
    }
    // Lists the scenes in the order in which they were built, taken from the "init" events of the
    // trace.
    std::vector<std::string> scenesBuilt() const {
        std::vector<std::string> names;
        for (const auto& l : traceOf("scene")) {
            auto j = nlohmann::json::parse(l);
            if (j["event"] == "init") names.push_back(j["name"]);
        }
        return names;
    }

    fs::path dir;
    RecordingBridge bridge;
    OwnerLayer* owner = nullptr;
    UIButtonLayer* bar = nullptr;
};

// The effects a bar control can have, written out so a mismatch reads plainly.
struct Row {
    const char* widget;
    bool inList;  // hidden until the list opens
    // Space-separated, in the order in which immediateEffects tests for them, with the scenes at
    // the end. Empty means that the bar itself does nothing.
    const char* effects;
    const char* delegated;  // what the delegate saw
};

// The list and music controls have effects but no delegate call, while the reward button is the
// reverse: the bar does nothing and leaves it to the delegate.
const Row kRows[] = {
    {"public_btn_home", false, "dialog", "public_btn_home"},
    {"public_btn_more", true, "more-games:2", "public_btn_more"},
    {"public_btn_rate", true, "rate", "public_btn_rate"},
    {"public_btn_map", false, "route:LoadingScene route:StreetViewScene", "public_btn_map"},
    {"public_btn_reward", false, "", "public_btn_reward"},
    {"public_btn_list", false, "list-open", ""},
    {"public_btn_music", true, "sound-off", ""},
};

class ButtonBarEffectTest : public ButtonBarFixture,
                            public testing::WithParamInterface<std::tuple<const char*, Row>> {
protected:
    // The effects seen so far that need no running time.
    std::string immediateEffects() {
        // Effects are added in a fixed order, not in order of time, so the text can be compared
        // with a table row.
        std::string out;
        auto add = [&out](const std::string& e) { out += (out.empty() ? "" : " ") + e; };
        if (studio::PopDialog::isShowing()) add("dialog");
        for (int type : bridge.moreGames) add("more-games:" + std::to_string(type));
        if (bridge.rates) add("rate");
        // Both the animation and its sound are required. For controls inside the list the
        // animation is still "open" from openList, but its sound has been cleared from the trace,
        // so opening the list is not counted as their effect.
        if (bar->getTimeline()->getCurrentAnimationName() == "open" &&
            tracedEffect(UIButtonLayer::kListSound))
            add("list-open");
        // The running state and the stored one must both be off. The default of true keeps a
        // missing key from passing as off.
        if (!CMAudioUtil::getAudioState() &&
            !eng::UserDefault::getInstance()->getBoolForKey(CMAudioUtil::kKeyAll, true))
            add("sound-off");
        return out;
    }
};

TEST_P(ButtonBarEffectTest, EachControlDoesItsOwnJobThenTellsTheDelegate) {
    const auto& [layout, row] = GetParam();
    runBar(layout);
    std::string delegated, effectsAtDelegate;
    bar->setDelegate([&](eng::Ref* sender, Widget::TouchEventType type) {
        auto* node = dynamic_cast<eng::Node*>(sender);
        delegated += (delegated.empty() ? "" : " ") + (node ? node->getName() : std::string("?"));
        // A phase other than ENDED is added to the name, so a plain name in the table also means
        // that the delegate saw one finished touch and nothing else.
        if (type != Widget::TouchEventType::ENDED) delegated += ":" + std::to_string(static_cast<int>(type));
        // A snapshot taken inside the call; comparing it with the effects after the tap shows that
        // the bar's own work was complete by then.
        effectsAtDelegate = immediateEffects();
        return true;
    });
    if (row.inList) openList();
    // From here on the trace holds what the tap itself causes, without launching the scene or
    // opening the list.
    traceLines.clear();

    Widget* target = widget(row.widget);
    ASSERT_NE(target, nullptr) << layout << " lacks " << row.widget;
    tap(centreOf(target));
    std::string effects = immediateEffects();
    EXPECT_EQ(delegated, row.delegated);
    if (!delegated.empty()) {
        EXPECT_EQ(effectsAtDelegate, effects) << "the bar acts before its delegate";
    }

    // Changing scenes takes running time: the map button goes through LoadingScene before
    // StreetViewScene is built, and both must be in the trace by now.
    seconds(4.0);
    for (const auto& name : scenesBuilt()) effects += (effects.empty() ? "" : " ") + ("route:" + name);
    EXPECT_EQ(effects, row.effects);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ButtonBarEffectTest,
                         testing::Combine(testing::Values("btn_1.csb", "btn_2.csb"),
                                          testing::ValuesIn(kRows)),
                         [](const auto& info) {
                             // Test names may hold letters, digits and underscores, so
                             // "btn_1.csb_public_btn_home" becomes "btn_1_csb_public_btn_home".
                             // The cast matters because isalnum is undefined for negative values.
                             std::string name =
                                 std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).widget;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

class ButtonBarTest : public ButtonBarFixture {};

TEST_F(ButtonBarTest, OnlyAFinishedTouchCountsAndTheLastDelegateGetsIt) {
    runBar("btn_2.csb");
    std::vector<std::string> first, second;
    bar->setDelegate([&](eng::Ref*, Widget::TouchEventType) {
        first.push_back("called");
        return false;
    });
    bar->setDelegate([&](eng::Ref* sender, Widget::TouchEventType type) {
        second.push_back(dynamic_cast<eng::Node*>(sender)->getName() + ":" +
                         std::to_string(static_cast<int>(type)));
        return false;
    });

    // Dragged off the map button before lifting: a cancel, which does nothing.
    Widget* map = widget(UIButtonLayer::kMapButton);
    down(centreOf(map));
    move(eng::Vec2(320, 480));
    up(eng::Vec2(320, 480));
    // As long as the table test waits for its scene changes, so a delayed one would be noticed.
    seconds(4.0);
    EXPECT_FALSE(SceneController::getInstance()->hasNextScene());
    EXPECT_TRUE(scenesBuilt().empty());
    EXPECT_TRUE(second.empty());

    // Handlers receive every touch phase; only the end of a tap reaches the delegate.
    bar->onButtonClick(map, Widget::TouchEventType::BEGAN);
    bar->onButtonClick(map, Widget::TouchEventType::MOVED);
    bar->onButtonClick(map, Widget::TouchEventType::CANCELED);
    EXPECT_FALSE(SceneController::getInstance()->hasNextScene());
    tap(centreOf(widget(UIButtonLayer::kRewardButton)));
    // The 2 is the number of ENDED. A single entry also shows that the three phases passed in by
    // hand above did not reach the delegate.
    EXPECT_EQ(second, std::vector<std::string>{"public_btn_reward:2"});
    EXPECT_TRUE(first.empty()) << "a later delegate replaces the earlier one";
}

TEST_F(ButtonBarTest, MusicSwitchFollowsTheStoredStateAcrossARestart) {
    CMAudioUtil::switchAllAudio();
    // Reading the file again proves that the switch was written and not merely held in memory.
    restartStore();
    ASSERT_FALSE(CMAudioUtil::getAudioState());
    runBar("btn_2.csb");
    auto* music = bar->findViewByName<CheckBox>(bar->getRootNode(), UIButtonLayer::kMusicCheckBox);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isSelected()) << "sound off at creation: the box starts selected";

    // The box is hidden until the list is out, so a tap before this would not reach it.
    openList();
    tap(centreOf(music));
    EXPECT_TRUE(CMAudioUtil::getAudioState());
    EXPECT_FALSE(music->isSelected());
    restartStore();
    EXPECT_TRUE(CMAudioUtil::getAudioState()) << "sound on was stored";

    tap(centreOf(music));
    EXPECT_FALSE(CMAudioUtil::getAudioState());
    EXPECT_TRUE(music->isSelected());
    restartStore();
    EXPECT_FALSE(CMAudioUtil::getAudioState()) << "sound off was stored";
    auto* next = UIButtonLayer::create("btn_2.csb");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(
        next->findViewByName<CheckBox>(next->getRootNode(), UIButtonLayer::kMusicCheckBox)->isSelected());
}

TEST_F(ButtonBarTest, BackKeyPassesThroughTheBarToTheSceneBeneath) {
    SpyBar* spy = runBar<SpyBar>("btn_2.csb");
    ASSERT_NE(spy, nullptr);
    // Press and release are both queued, and the next frame delivers them; the owner still counts
    // one back key.
    eng::Director::getInstance()->queueKey(eng::KeyCode::Back, true);
    eng::Director::getInstance()->queueKey(eng::KeyCode::Back, false);
    frames(1);
    EXPECT_EQ(spy->asked, 1) << "the bar, the newest layer, is asked first";
    EXPECT_EQ(owner->backKeys, 1);

    // Nor does the full-screen bar take touches that miss its controls.
    int beneath = 0;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    // Returning true claims the touch, and the count goes up before that. The listener hangs on
    // the layer beneath, so it hears of the touch only if the bar lets it through.
    listener->onTouchBegan = [&](eng::Touch*, eng::Event*) { return ++beneath, true; };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, owner->getContentLayer());
    tap(eng::Vec2(320, 480));
    EXPECT_EQ(beneath, 1);
}

TEST_F(ButtonBarTest, EnterActionClosesTheListSixTenthsOfASecondAfterEachEntry) {
    runBar("btn_2.csb");
    auto current = [&] { return bar->getTimeline()->getCurrentAnimationName(); };
    bar->playEnterAction();
    EXPECT_EQ(current(), "in");
    seconds(0.3);
    // A second entry at 0.3 s does not put off the first closing: at 0.55 s "in" still plays, and
    // at 0.65 s the list has closed.
    bar->playEnterAction();
    seconds(0.25);
    EXPECT_EQ(current(), "in");
    seconds(0.1);  // 0.65 s after the first entry
    EXPECT_EQ(current(), "close");
    // Opened by hand so that the second closing can be seen. It is due at 0.3 + 0.6 = 0.9 s: at
    // 0.85 s the list is still open, at 0.95 s it is closed.
    bar->playUIAction("open", false);
    seconds(0.2);
    EXPECT_EQ(current(), "open");
    seconds(0.1);  // 0.65 s after the second entry
    EXPECT_EQ(current(), "close");
}

TEST_F(ButtonBarTest, RewardButtonWigglesTwiceAndRestsUpright) {
    runBar("btn_1.csb");
    Widget* reward = widget(UIButtonLayer::kRewardButton);
    bar->playRewardBtnAnimate();
    struct Sample {
        double at;
        float degrees;
    };
    // One wiggle lasts a second: 10 degrees one way at 0.3, 10 the other way at 0.8, upright at
    // 1.0. The last three samples are the same a second later.
    const Sample samples[] = {{0.3, 10}, {0.8, -10}, {1.0, 0}, {1.3, 10}, {1.8, -10}, {2.0, 0}};
    double elapsed = 0;
    for (const Sample& s : samples) {
        // Sample times count from the start, so the step is the difference, such as 0.8 - 0.3 =
        // 0.5 s.
        seconds(s.at - elapsed);
        elapsed = s.at;
        // A whole degree of tolerance, since frames need not fall exactly on the sample times.
        EXPECT_NEAR(reward->getRotation(), s.degrees, 1.0f) << "at " << s.at << " s";
    }
    // Two more frames let the action finish and be removed, after which the angle must be exactly
    // 0.
    frames(2);
    EXPECT_EQ(reward->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(reward->getRotation(), 0);

    // Without a reward button the call does nothing.
    reward->removeFromParent();
    ASSERT_EQ(bar->findViewByName(UIButtonLayer::kRewardButton), nullptr);
    bar->playRewardBtnAnimate();
    frames(1);
}

TEST_F(ButtonBarTest, AMissingLayoutGivesNoBar) {
    // A layout that cannot be loaded gives a null pointer and at least one log line, so callers
    // have to check the result.
    EXPECT_EQ(UIButtonLayer::create("btn_none.csb"), nullptr);
    EXPECT_FALSE(logLines.empty());
}

}  // namespace
