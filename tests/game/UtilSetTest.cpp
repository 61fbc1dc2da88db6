/*
 * Checks the UtilSet singleton by topic: finding and wiring widgets by name, touch listeners on
 * plain nodes, delayed calls, random draws, date and text helpers, screen capture and armature
 * bones. The base fixture supplies the singleton and a callback that does nothing. Two fixtures
 * derived from it add a running scene with a touchable node, or an armature loaded from a file
 * written for the test. Counters kept outside a test, such as listeners and delayed calls, are
 * compared with a value read first.
 */
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "node/Layer.h"
#include "node/Node.h"
#include "node/Scene.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "render/RenderTexture.h"
#include "reward/UtilSet.h"
#include "support/EngineFixture.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Text.h"

namespace {

using eng::Node;
using eng::Vec2;
using Type = UtilSet::TouchType;

// Widgets that tell whether a touch handler was attached.
class ProbeButton final : public eng::ui::Button {
public:
    // Reads the inherited callback directly, so a test can see the wiring without sending a touch.
    // The cast is needed because a function object converts to bool only explicitly.
    bool hasCallback() const { return static_cast<bool>(_touchCallback); }
};
class ProbeText final : public eng::ui::Text {
public:
    bool hasCallback() const { return static_cast<bool>(_touchCallback); }
};

// Creates a named child and returns a pointer that does not own it: the node lives as long as its
// parent holds it.
template <class T>
T* add(Node* parent, const std::string& name) {
    T* n = eng::createAutoreleased<T>();
    n->setName(name);
    parent->addChild(n);
    return n;
}

class UtilSetTest : public testing_support::EngineFixture {
protected:
    // Set when the fixture is constructed, before any SetUp runs, so derived fixtures can rely on
    // it. The instance is shared between tests and so is the state it keeps.
    UtilSet* util = UtilSet::getInstance();
    // Does nothing but is not empty, and that is the difference the lookups go by when they decide
    // whether to attach it.
    UtilSet::WidgetEventCallback widgetCallback = [](eng::Ref*, Type) {};
};

TEST_F(UtilSetTest, FindViewByNameAttachesOnlyToWidgetsAndCastsTheResult) {
    Node* root = Node::create();
    auto* title = add<ProbeText>(root, "title");
    Node* plain = add<Node>(root, "plain");
    auto* ok = add<ProbeButton>(plain, "ok");
    auto* inner = add<ProbeButton>(ok, "inner");
    add<ProbeButton>(root, "title");  // a later namesake: depth first finds the text

    EXPECT_EQ(util->findViewByName(root, "title"), title);
    EXPECT_EQ(util->findViewByName<eng::ui::Text*>(root, "title"), title);
    EXPECT_EQ(util->findViewByName<Node*>(root, "ok"), ok);
    EXPECT_EQ(util->findViewByName<eng::ui::Button*>(root, "inner"), inner);
    EXPECT_EQ(util->findViewByName(root, "missing", widgetCallback), nullptr);
    EXPECT_EQ(util->findViewByName(nullptr, "title", widgetCallback), nullptr);
    EXPECT_FALSE(title->hasCallback());  // empty callbacks attach nothing

    // The name is found, but a plain Node is no widget, so the cast gives null and no handler is
    // attached.
    EXPECT_EQ(util->findViewByName(root, "plain", widgetCallback), nullptr);
    // The match is a text, so the cast to a button gives null, yet the handler is attached all the
    // same, as the next check shows. A null result does not mean that nothing was changed.
    EXPECT_EQ(util->findViewByName<eng::ui::Button*>(root, "title", widgetCallback), nullptr);
    EXPECT_TRUE(title->hasCallback());
    EXPECT_FALSE(ok->hasCallback());
}

TEST_F(UtilSetTest, ButtonAndWidgetEventsStopAtTheFirstMatchOnEachBranch) {
    // Three branches: a button inside a button, a button below two plain nodes, and a button
    // inside a text. They show where a search stops and where it goes deeper.
    struct Tree {
        Node* root;
        ProbeButton *top, *insideTop, *deep, *underText;
        ProbeText* text;
    };
    auto build = [] {
        Tree t;
        t.root = Node::create();
        t.top = add<ProbeButton>(t.root, "top");
        t.insideTop = add<ProbeButton>(t.top, "insideTop");
        t.deep = add<ProbeButton>(add<Node>(add<Node>(t.root, "a"), "b"), "deep");
        t.text = add<ProbeText>(t.root, "text");
        t.underText = add<ProbeButton>(t.text, "underText");
        return t;
    };

    // A text is no match when looking for buttons, so the search goes through it and reaches
    // underText. insideTop stays bare because its parent already matched.
    Tree b = build();
    util->setButtonsEvent(b.root, widgetCallback);
    EXPECT_TRUE(b.top->hasCallback());
    EXPECT_FALSE(b.insideTop->hasCallback());
    EXPECT_TRUE(b.deep->hasCallback());
    EXPECT_FALSE(b.text->hasCallback());
    EXPECT_TRUE(b.underText->hasCallback());

    // A fresh tree, since the handlers attached above would still be there. Now the text matches
    // as a widget and ends its branch, which leaves underText without a handler.
    Tree w = build();
    util->setWidgetsEvent(w.root, widgetCallback);
    EXPECT_TRUE(w.top->hasCallback());
    EXPECT_FALSE(w.insideTop->hasCallback());
    EXPECT_TRUE(w.deep->hasCallback());
    EXPECT_TRUE(w.text->hasCallback());
    EXPECT_FALSE(w.underText->hasCallback());

    // A null root must be accepted; the test passes by getting beyond this call.
    util->setButtonsEvent(nullptr, widgetCallback);
}

TEST_F(UtilSetTest, TheGiftPopupLayoutsLoadWithTheWidgetsThePopupLooksUp) {
    useAssetPack();
    using namespace eng::ui;
    Widget* gift = util->loadWidgetFromJson("studio/rewardui/reward_pop1.json");
    Widget* list = util->loadWidgetFromJson("studio/rewardui/reward_pop2.json");
    Widget* detail = util->loadWidgetFromJson("studio/rewardui/reward_pop3.json");
    // The lookups below search in all three layouts, so a failed load ends the test here.
    ASSERT_TRUE(gift && list && detail);
    EXPECT_NE(util->findViewByName<Button*>(gift, "btn_get"), nullptr);
    EXPECT_NE(util->findViewByName<Text*>(list, "time_text"), nullptr);
    EXPECT_NE(util->findViewByName<Button*>(list, "btn_reward1"), nullptr);
    EXPECT_NE(util->findViewByName<ImageView*>(list, "reward"), nullptr);
    // The names are the bare numbers "1" to "16" for the check boxes and "icon_1" to "icon_16" for
    // the buttons.
    for (int i = 1; i <= 16; ++i) {
        EXPECT_NE(util->findViewByName<CheckBox*>(list, std::to_string(i)), nullptr) << i;
        EXPECT_NE(util->findViewByName<Button*>(list, "icon_" + std::to_string(i)), nullptr) << i;
    }
    EXPECT_NE(util->findViewByName<Button*>(detail, "btn_try"), nullptr);
    EXPECT_NE(util->findViewByName<Button*>(detail, "btn_later"), nullptr);
    EXPECT_NE(util->findViewByName<ImageView*>(detail, "reward"), nullptr);
    EXPECT_EQ(util->loadWidgetFromJson("studio/rewardui/missing.json"), nullptr);
}

class UtilSetTouchTest : public UtilSetTest {
protected:
    // The target covers x 200..300 and y 300..400, so (250, 350) is its middle and (50, 50) is
    // well outside.
    void SetUp() override {
        UtilSetTest::SetUp();
        scene = eng::Scene::create();
        runScene(scene);
        target = add<Node>(scene, "target");
        target->setContentSize(eng::Size(100, 100));
        target->setPosition(Vec2(200, 300));
    }
    // The callback keeps a pointer to the fixture and appends to its list, so tests clear `events`
    // between two rounds.
    UtilSet::NodeEventCallback record() {
        return [this](Node* n, Type t) {
            EXPECT_EQ(n, target);
            events.push_back(t);
        };
    }
    eng::EventDispatcher* dispatcher() { return eng::Director::getInstance()->getEventDispatcher(); }

    eng::Scene* scene = nullptr;
    Node* target = nullptr;
    std::vector<Type> events;
};

TEST_F(UtilSetTouchTest, NodeEventsHitTheBoundingBoxOfVisibleNodesOnly) {
    util->addNodeEvent(target, dispatcher(), record());
    tap(Vec2(50, 50));
    EXPECT_TRUE(events.empty());
    tap(Vec2(250, 350));
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));

    events.clear();
    down(Vec2(250, 350));
    move(Vec2(280, 330));
    up(Vec2(280, 330));
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::MOVED, Type::ENDED}));
    EXPECT_EQ(target->getPosition(), Vec2(200, 300));  // no drag

    events.clear();
    // The target itself stays visible; hiding its parent is enough to stop the events.
    scene->setVisible(false);
    tap(Vec2(250, 350));
    EXPECT_TRUE(events.empty());
}

// The deltas add up: (30, -20) and (10, 10) move the node from (200, 300) to (240, 290). It keeps
// its offset from the finger and does not jump to it.
TEST_F(UtilSetTouchTest, MoveEventsDragTheNodeByTheTouchDelta) {
    util->addNodeMoveEvent(target, dispatcher(), record());
    down(Vec2(250, 350));
    move(Vec2(280, 330));
    move(Vec2(290, 340));
    up(Vec2(290, 340));
    EXPECT_EQ(target->getPosition(), Vec2(240, 290));
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::MOVED, Type::MOVED, Type::ENDED}));
}

TEST_F(UtilSetTouchTest, ANodeEventWithoutCallbackRegistersNothing) {
    size_t before = dispatcher()->listenerCount();
    // Each of the three calls lacks one thing, the callback, the dispatcher or the node, and each
    // must return without adding a listener.
    util->setNodeEvent(target, dispatcher(), Vec2(0, 0), true, nullptr);
    util->addNodeEvent(target, nullptr, record());
    util->addNodeEvent(nullptr, dispatcher(), record());
    EXPECT_EQ(dispatcher()->listenerCount(), before);
}

TEST_F(UtilSetTouchTest, EachLockAddsALayerThatSwallowsTouchesBelowIt) {
    util->addNodeEvent(target, dispatcher(), record());
    util->lockScreen();
    util->lockScreen();
    int locks = 0;
    for (Node* child : scene->getChildren()) {
        // The target is a child of the scene as well, so locks are told apart by their tag.
        if (child->getTag() != UtilSet::kLockTag) continue;
        ++locks;
        // The highest possible order puts the lock above siblings of any lower order, and the full
        // visible size leaves no gap at the sides.
        EXPECT_EQ(child->getLocalZOrder(), INT_MAX);
        EXPECT_EQ(child->getContentSize(), eng::Director::getInstance()->getVisibleSize());
        EXPECT_EQ(child->getPosition(), Vec2(0, 0));
    }
    EXPECT_EQ(locks, 2);
    tap(Vec2(250, 350));
    EXPECT_TRUE(events.empty());

    // One unlock for each lock, as two layers were added.
    util->unlockScreen();
    util->unlockScreen();
    // The frame makes the test hold even if a layer is taken down no sooner than the next frame.
    frames(1);
    tap(Vec2(250, 350));
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(UtilSetTest, AncestorsVisibility) {
    Node* top = Node::create();
    Node* middle = add<Node>(top, "middle");
    Node* leaf = add<Node>(middle, "leaf");
    // One hidden node at any level gives false, and that includes the leaf itself, as the second
    // row shows.
    struct Case {
        bool top, middle, leaf, expected;
    } cases[] = {
        {true, true, true, true},
        {true, true, false, false},
        {true, false, true, false},
        {false, true, true, false},
    };
    for (const Case& c : cases) {
        top->setVisible(c.top);
        middle->setVisible(c.middle);
        leaf->setVisible(c.leaf);
        EXPECT_EQ(util->isAncestorsVisible(leaf), c.expected) << c.top << c.middle << c.leaf;
    }
    // With no node there is nothing hidden along the way, so the answer is true.
    EXPECT_TRUE(util->isAncestorsVisible(nullptr));
}

TEST_F(UtilSetTest, DelayedCallsRunOnceAfterTheirDelayEachUnderItsOwnKey) {
    // The counter is static and goes on from test to test, so the check is on the growth.
    long first = UtilSet::delayInvokedCount();
    std::vector<int> runs(3, 0);
    // Three calls with the same delay at the same moment show that none replaces another. `i` is
    // copied because the loop variable is gone by the time they run.
    for (int i = 0; i < 3; ++i) util->delayInvoked(0.3f, [&runs, i](float) { ++runs[i]; });
    EXPECT_EQ(UtilSet::delayInvokedCount(), first + 3);

    seconds(0.25);
    EXPECT_EQ(runs, (std::vector<int>{0, 0, 0}));
    // 0.35 s in total, past the delay of 0.3 s. The 2 s after that would show a timer that
    // repeats.
    seconds(0.1);
    EXPECT_EQ(runs, (std::vector<int>{1, 1, 1}));
    seconds(2);
    EXPECT_EQ(runs, (std::vector<int>{1, 1, 1}));
    // A call that has run must also take its timer away.
    EXPECT_EQ(eng::Director::getInstance()->getScheduler()->timerCount(), 0u);
}

TEST_F(UtilSetTest, ACallMadeWhilePausedDoesNotHoldBackLaterCalls) {
    auto* director = eng::Director::getInstance();
    int early = 0, late = 0;
    director->pause();
    util->delayInvoked(0.1f, [&](float) { ++early; });
    // Resumed before the second call, so the two differ only in the state the director was in when
    // they were made.
    director->resume();
    util->delayInvoked(0.1f, [&](float) { ++late; });
    seconds(1);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(early, 0);  // it was made paused, and stays so
}

TEST_F(UtilSetTest, BadRandomBoundsLogAndGiveTheLowerBound) {
    EXPECT_EQ(util->random(5, 3), 5);
    EXPECT_FLOAT_EQ(util->randomF(10.0f, 5.0f, 2), 10.0f);
    // One line from each of the two functions. The name in the message, checked below, tells which
    // one complained.
    EXPECT_EQ(countLogged("Assert failed: 最小值大于最大值错误"), 2);
    EXPECT_TRUE(logged("function:random line:"));
    EXPECT_TRUE(logged("function:randomF line:"));
}

TEST_F(UtilSetTest, RandomDrawsStayWithinTheirBoundsAndSteps) {
    std::set<int> ints;
    // Both bounds can be drawn. With 300 draws over three values, the chance that one never comes
    // up is practically zero.
    for (int i = 0; i < 300; ++i) ints.insert(util->random(1, 3));
    EXPECT_EQ(ints, (std::set<int>{1, 2, 3}));
    for (int i = 0; i < 100; ++i) {
        // The full range holds 2^32 values, more than an int can count, so the width of the
        // interval has to be worked out in a larger type.
        int wide = util->random(INT_MIN, INT_MAX);
        EXPECT_GE(wide, INT_MIN);
    }
    for (int i = 0; i < 2000; ++i) {
        float f = util->randomF(5, 10, 2);
        ASSERT_GE(f, 5.0f);
        ASSERT_LE(f, 10.0f);
        // The third argument is the number of decimals: a draw such as 7.25 times 100 must be
        // whole. The tolerance absorbs float rounding.
        EXPECT_NEAR(f * 100, std::round(f * 100), 1e-3);
    }
    for (int i = 0; i < 50; ++i) {
        // The argument is a share from 0 to 1, not a number out of a hundred: 0 never happens and
        // 1 always does.
        EXPECT_FALSE(util->percentToDo(0));
        EXPECT_TRUE(util->percentToDo(1));
    }
}

TEST_F(UtilSetTest, DecimalTextRoundTrips) {
    // Leading blanks are skipped and reading stops at the first character that is no digit, so
    // "12abc" gives 12. Text without a number gives 0, and so does a number too large for long
    // long, which is not clamped to the maximum.
    struct Case {
        const char* text;
        long long value;
    } cases[] = {
        {"0", 0}, {"1767225600000", 1767225600000LL}, {"-7", -7}, {"  42", 42}, {"12abc", 12}, {"abc", 0},
        {"", 0},  {"99999999999999999999", 0}};
    for (const Case& c : cases) EXPECT_EQ(UtilSet::stoa<long long>(c.text), c.value) << c.text;
    // Mind the direction: atos turns a number into text, stoa turns text into a number.
    EXPECT_EQ(UtilSet::atos<long long>(1767225600000LL), "1767225600000");
    EXPECT_EQ(UtilSet::atos<long long>(-3), "-3");
}

TEST_F(UtilSetTest, WallClockMillisComeFromTheEngineClock) {
    clock.setMicros(1767225600123999LL);
    // The clock is in microseconds and the remainder is cut off, not rounded: 123999 gives 123 ms.
    EXPECT_EQ(util->currentTimeMillis(), 1767225600123LL);
    EXPECT_EQ(util->currentTimeMillisString(), "1767225600123");
    // The instant is midnight UTC, so the formatted time is eight hours ahead of UTC.
    EXPECT_EQ(util->getCurrentTimeFormat("%04d-%02d-%02d %02d:%02d:%02d"), "2026-01-01 08:00:00");
}

TEST_F(UtilSetTest, CivilDatesOfInstants) {
    // `hours` is the offset from UTC that is added before the date is split up.
    struct Case {
        long long millis;
        int hours;
        int y, mo, d, h, mi, s;
    } cases[] = {
        {0, 0, 1970, 1, 1, 0, 0, 0},
        {1767225600000LL, 8, 2026, 1, 1, 8, 0, 0},
        {-1, 0, 1969, 12, 31, 23, 59, 59},
        {951782400000LL, 0, 2000, 2, 29, 0, 0, 0},
        {951782399999LL, 0, 2000, 2, 28, 23, 59, 59},
        {-62135596800000LL, 0, 1, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.millis);
        UtilSet::kDate d = util->convertToDate(c.millis, c.hours);
        EXPECT_EQ(d.year, c.y);
        EXPECT_EQ(d.month, c.mo);
        EXPECT_EQ(d.day, c.d);
        EXPECT_EQ(d.hour, c.h);
        EXPECT_EQ(d.minute, c.mi);
        EXPECT_EQ(d.second, c.s);
        // Keeps the instant as it was passed in, without the hour offset.
        EXPECT_EQ(d.millis, c.millis);
    }
}

TEST_F(UtilSetTest, DateFormatsTakeOnlyTheSixDateNumbers) {
    UtilSet::kDate d = util->convertToDate(1767225600000LL, 8);
    // A format may use fewer than the six numbers, and %% takes none. Long output is cut to 63
    // characters. The last four are refused with an empty result, because they would read an int
    // as something else or ask for more arguments than there are.
    struct Case {
        std::string format, expected;
    } cases[] = {
        {"%04d/%02d/%02d", "2026/01/01"},
        {"%d%%", "2026%"},
        {std::string(70, 'x'), std::string(63, 'x')},
        {"%s", ""},
        {"%ld", ""},
        {"%*d", ""},
        {"%d%d%d%d%d%d%d", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(util->convertToDateFormat(d, c.format), c.expected) << c.format;
    // One line for each refused format; cutting long output is not logged.
    EXPECT_EQ(countLogged("date format"), 4);
}

TEST_F(UtilSetTest, AbsoluteDayNumbers) {
    // Day 0 is 1 January of year 1, so 1970-01-01 is day 719162. The last two dates lie after 29
    // February of a leap year and catch a missing leap day.
    struct Case {
        int y, m, d, days;
    } cases[] = {{1, 1, 1, 0}, {1970, 1, 1, 719162}, {2000, 3, 1, 730179}, {2024, 12, 31, 739250}};
    for (const Case& c : cases) {
        UtilSet::kDate date;
        date.year = c.y;
        date.month = c.m;
        date.day = c.d;
        EXPECT_EQ(util->absDay(date), c.days) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST_F(UtilSetTest, SplitKeepsEmptyAndLastPieces) {
    using V = std::vector<std::string>;
    // A text with n separators gives n + 1 pieces: "a,b,,c" has three commas and four pieces, one
    // of them empty. A longer separator is matched as a whole.
    struct Case {
        std::string text, separator;
        V pieces;
    } cases[] = {
        {"a,b,,c", ",", {"a", "b", "", "c"}}, {"a,", ",", {"a", ""}}, {"", ",", {""}},
        {"a::b", "::", {"a", "b"}},           {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) EXPECT_EQ(util->split(c.text, c.separator), c.pieces) << c.text;
}

TEST_F(UtilSetTest, CaptureScreenCentresAndScalesThenRestoresEveryNode) {
    auto* red = eng::LayerColor::create(eng::Color4B(255, 0, 0, 255), 100, 100);
    // Scale, anchor, position and the ignore flag get unusual values, so that one that is not put
    // back after the capture shows up.
    red->setScale(2.0f, 3.0f);
    red->setAnchorPoint(Vec2(0.2f, 0.7f));
    red->setPosition(Vec2(33, 44));
    red->setIgnoreAnchorPointForPosition(true);

    // Scale = max(64/640, 96/960) = 0.1: a 10x10 square in the middle of the picture.
    eng::RenderTexture* rt = util->captureScreen({red}, eng::Size(64.9f, 96.5f));
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(red->getScaleX(), 2.0f);
    EXPECT_EQ(red->getScaleY(), 3.0f);
    EXPECT_EQ(red->getAnchorPoint(), Vec2(0.2f, 0.7f));
    EXPECT_EQ(red->getPosition(), Vec2(33, 44));
    EXPECT_TRUE(red->isIgnoreAnchorPointForPosition());

    eng::Image* image = rt->newImage();
    ASSERT_NE(image, nullptr);
    // The fractions of the requested size are dropped: 64.9 x 96.5 gives 64x96.
    EXPECT_EQ(image->getWidth(), 64);
    EXPECT_EQ(image->getHeight(), 96);
    // The square covers about x 27..37 and y 43..53. The centre is opaque red, while 7 pixels to
    // the side, at x 25 or y 55, the picture is still transparent.
    EXPECT_EQ(image->getPixel(32, 48), 0xFF0000FFu);
    EXPECT_EQ(image->getPixel(32 - 7, 48), 0u);
    EXPECT_EQ(image->getPixel(32, 48 + 7), 0u);
    // The caller owns the image from newImage() and has to release it.
    image->release();

    // A zero width gives null, and the node must be left as it was on this path too.
    EXPECT_EQ(util->captureScreen({red}, eng::Size(0, 10)), nullptr);
    EXPECT_EQ(red->getPosition(), Vec2(33, 44));
}

class UtilSetArmatureTest : public UtilSetTest {
protected:
    void SetUp() override {
        UtilSetTest::SetUp();
        // The process id keeps test runs that go on at the same time out of each other's
        // directory.
        dir = std::filesystem::path(testing::TempDir()) / ("utilset_armature_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // The lid has a scale in x but none in y, so a test can tell the two axes apart.
        std::ofstream(dir / "gift.ExportJson") << R"({"version": 1, "frameRate": 60, "armatures": [{
            "name": "gift", "bones": [
              {"name": "box", "displays": [{"size": [100, 100]}]},
              {"name": "lid", "x": 10, "y": 120, "scaleX": 2, "displays": [{"size": [40, 20]}]}]}]})";
        // Saved before the change, so that TearDown can put it back for later tests.
        oldRoot = eng::FileUtils::getInstance()->getAssetRoot();
        eng::FileUtils::getInstance()->setAssetRoot(dir.string());
        // Must come before Armature::create, which finds the data by the name "gift".
        ASSERT_TRUE(eng::ArmatureDataManager::getInstance()->addArmatureFileInfo("gift.ExportJson"));
        scene = eng::Scene::create();
        runScene(scene);
        armature = eng::Armature::create("gift");
        ASSERT_NE(armature, nullptr);
        scene->addChild(armature);
    }
    // Undoes SetUp in reverse and leaves the base fixture for last. GoogleTest runs it even after
    // a failed assertion in SetUp.
    void TearDown() override {
        eng::ArmatureDataManager::getInstance()->removeArmatureFileInfo("gift.ExportJson");
        eng::FileUtils::getInstance()->setAssetRoot(oldRoot);
        std::filesystem::remove_all(dir);
        UtilSetTest::TearDown();
    }

    std::filesystem::path dir;
    std::string oldRoot;
    eng::Armature* armature = nullptr;
    eng::Scene* scene = nullptr;
};

TEST_F(UtilSetArmatureTest, EveryBoneGetsThePremultipliedBlend) {
    util->setBonesBlendFuncAlpha(armature);
    for (const auto& [name, bone] : armature->getBoneDic())
        EXPECT_EQ(bone->getBlendFunc(), eng::BlendFunc::ALPHA_PREMULTIPLIED) << name;
    // A null armature must be accepted without a crash.
    util->setBonesBlendFuncAlpha(nullptr);
}

TEST_F(UtilSetArmatureTest, BoneEventsFitTheDisplayToTheBoneScaleAndReportAMissingBone) {
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    size_t listeners = dispatcher->listenerCount();
    util->addBoneEvent(armature, "lid", dispatcher, [](Node*, Type) {});
    // The display is 40x20 and the bone scale (2, 1). The result is 0.7 times size times scale:
    // 0.7 * 40 * 2 = 56 and 0.7 * 20 * 1 = 14.
    EXPECT_EQ(armature->getBone("lid")->getDisplayRenderNode()->getContentSize(), eng::Size(56, 14));
    EXPECT_EQ(dispatcher->listenerCount(), listeners + 1);

    // No bone has this name, so the call logs and returns before it adds a listener.
    util->addBoneEvent(armature, "hinge", dispatcher, [](Node*, Type) {});
    EXPECT_TRUE(logged("Assert failed: The Bone is nullptr"));
    EXPECT_EQ(dispatcher->listenerCount(), listeners + 1);
}

}  // namespace
