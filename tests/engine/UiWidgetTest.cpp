/*
 * Sends simulated touches to widgets built in code and compares the events they raise, in order,
 * with an expected list. Most tests place buttons with the fixture's helper, whose listeners
 * append to one shared list, got, which a test clears between steps. A raw listener from floor
 * shows whether a touch got past the widgets. The scroll view tests extend the same fixture with a
 * view whose content is wider than itself, and check its range, dragging and timed scrolling.
 */
#include <string>
#include <vector>

#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "node/Scene.h"
#include "support/EngineFixture.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"

using namespace eng;
using namespace eng::ui;

namespace {

const char* typeName(Widget::TouchEventType t) {
    switch (t) {
        case Widget::TouchEventType::BEGAN:
            return "began";
        case Widget::TouchEventType::MOVED:
            return "moved";
        case Widget::TouchEventType::ENDED:
            return "ended";
        case Widget::TouchEventType::CANCELED:
            return "canceled";
    }
    return "?";
}

class UiWidgetTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = Scene::create();
        runScene(scene);
    }

    // A 100x100 button centred at `centre`, recording its events as "<name>.<type>".
    Button* button(Node* parent, const std::string& name, Vec2 centre = Vec2(100, 100)) {
        // With the default centre the button covers 50 to 150 on both axes. The listener captures
        // the name by copy because it runs long after this function has returned.
        auto* b = Button::create();
        b->setName(name);
        b->setContentSize(Size(100, 100));
        b->setPosition(centre);
        b->addTouchEventListener(
            [this, name](Ref*, Widget::TouchEventType t) { got.push_back(name + "." + typeName(t)); });
        parent->addChild(b);
        return b;
    }

    // A raw listener on a full-screen node under everything, claiming every touch.
    void floor() {
        // The low z order puts the node behind siblings added with the default order.
        auto* n = Node::create();
        scene->addChild(n, -10);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) {
            got.push_back("floor.began");
            // Returning true claims the touch. Only the beginning is recorded, so a claimed tap
            // leaves a single "floor.began".
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    }

    Scene* scene = nullptr;
    // Holds the events of all listeners in order of arrival, so a test can also check how they
    // interleave.
    std::vector<std::string> got;
};

using Events = std::vector<std::string>;

TEST_F(UiWidgetTest, EndedOnlyForAReleaseInside) {
    auto* b = button(scene, "b");
    // Off the centre but within the button, which reaches from 50 to 150.
    tap(Vec2(120, 80));
    EXPECT_EQ(got, (Events{"b.began", "b.ended"}));

    got.clear();
    down(Vec2(100, 100));
    move(Vec2(300, 300));  // dragged off
    up(Vec2(300, 300));
    EXPECT_EQ(got, (Events{"b.began", "b.moved", "b.canceled"}));
    EXPECT_FALSE(b->isHighlighted());

    // Hidden while pressed, it still reports how the touch ended.
    got.clear();
    down(Vec2(100, 100));
    b->setVisible(false);
    up(Vec2(100, 100));
    EXPECT_EQ(got, (Events{"b.began", "b.ended"}));
}

TEST_F(UiWidgetTest, HitRuleMakesAWidgetDeafAndLetsTheTouchThrough) {
    // One way to make the button miss a tap. The lambdas capture nothing, so they convert to plain
    // function pointers.
    struct Case {
        const char* what;
        void (*spoil)(Layout* parent, Button* b);
    };
    const Case cases[] = {
        {"hidden ancestor", [](Layout* p, Button*) { p->setVisible(false); }},
        {"hidden itself", [](Layout*, Button* b) { b->setVisible(false); }},
        {"disabled", [](Layout*, Button* b) { b->setEnabled(false); }},
        {"touch disabled", [](Layout*, Button* b) { b->setTouchEnabled(false); }},
        {"moved away", [](Layout*, Button* b) { b->setPosition(Vec2(400, 400)); }},
        {"clipped by its panel",
         [](Layout* p, Button* b) {
             p->setClippingEnabled(true);
             p->setContentSize(Size(60, 60));  // the button's centre lies outside the panel
             b->setPosition(Vec2(100, 100));
         }},
    };
    floor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new panel and button for each case, so that what one case spoils does not carry over
        // to the next.
        auto* panel = Layout::create();
        panel->setContentSize(Size(640, 960));
        scene->addChild(panel);
        auto* b = button(panel, "b");
        c.spoil(panel, b);
        got.clear();
        tap(Vec2(100, 100));
        // The single entry proves both halves of the rule: the button stayed silent and the touch
        // reached the listener below.
        EXPECT_EQ(got, (Events{"floor.began"}));
        panel->removeFromParent();
    }
}

TEST_F(UiWidgetTest, SwallowingDecidesWhetherTheListenerBelowGetsTheTouch) {
    floor();
    auto* b = button(scene, "b");
    tap(Vec2(100, 100));
    EXPECT_EQ(got, (Events{"b.began", "b.ended"}));

    got.clear();
    b->setSwallowTouches(false);
    tap(Vec2(100, 100));
    // The button is served before the floor, and it still gets its release although the floor has
    // claimed the touch too.
    EXPECT_EQ(got, (Events{"b.began", "floor.began", "b.ended"}));
}

TEST_F(UiWidgetTest, FrontMostWidgetTakesAnOverlappingTouchAndListenersReplace) {
    auto* back = button(scene, "back");
    auto* front = button(scene, "front", Vec2(150, 150));
    // The buttons cover 50 to 150 and 100 to 200, so this point lies in both.
    tap(Vec2(120, 120));
    EXPECT_EQ(got, (Events{"front.began", "front.ended"}));

    got.clear();
    // Records the release only. Were the first listener still attached, "front.began" would turn
    // up in the last check.
    front->addTouchEventListener([this](Ref* sender, Widget::TouchEventType t) {
        if (t == Widget::TouchEventType::ENDED)
            got.push_back(static_cast<Node*>(sender)->getName() + ".second");
    });
    front->setLocalZOrder(-1);  // now below its sibling
    tap(Vec2(120, 120));
    EXPECT_EQ(got, (Events{"back.began", "back.ended"}));
    back->setVisible(false);
    got.clear();
    tap(Vec2(120, 120));
    EXPECT_EQ(got, (Events{"front.second"}));
}

// Kinds that react to touch start out enabled; those that only show or group things start
// disabled, so they do not get in the way until asked to. A button also swallows from the start,
// on which the swallowing test relies.
TEST_F(UiWidgetTest, DefaultTouchFlagsByKind) {
    EXPECT_TRUE(Button::create()->isTouchEnabled());
    EXPECT_TRUE(CheckBox::create()->isTouchEnabled());
    EXPECT_TRUE(ScrollView::create()->isTouchEnabled());
    EXPECT_FALSE(ImageView::create()->isTouchEnabled());
    EXPECT_FALSE(Text::create()->isTouchEnabled());
    EXPECT_FALSE(Layout::create()->isTouchEnabled());
    EXPECT_FALSE(Widget::create()->isTouchEnabled());
    EXPECT_TRUE(Button::create()->isSwallowTouches());
}

TEST_F(UiWidgetTest, CheckBoxTogglesOnATapAndCodeSendsNothing) {
    auto* box = CheckBox::create();
    box->setContentSize(Size(80, 80));
    box->setPosition(Vec2(100, 100));
    scene->addChild(box);
    // Replaced by the next call, so "first" must not appear in the list.
    box->addEventListener([this](Ref*, CheckBox::EventType) { got.push_back("first"); });
    box->addEventListener([this, box](Ref*, CheckBox::EventType t) {
        // The suffix reads the state from inside the callback, which shows that the box has
        // already changed when the event arrives.
        got.push_back(std::string(t == CheckBox::EventType::SELECTED ? "selected" : "unselected") +
                      (box->isSelected() ? "/on" : "/off"));
    });
    box->setSelected(true);
    box->setSelected(false);
    EXPECT_TRUE(got.empty());

    tap(Vec2(100, 100));
    tap(Vec2(100, 100));
    down(Vec2(100, 100));
    up(Vec2(400, 400));  // released outside: no toggle
    EXPECT_EQ(got, (Events{"selected/on", "unselected/off"}));
    EXPECT_FALSE(box->isSelected());
}

// Content 1200 wide in a view 400 wide gives the container a range from 0, at the left end, to 400
// - 1200 = -800, at the right end.
class UiScrollViewTest : public UiWidgetTest {
protected:
    void SetUp() override {
        UiWidgetTest::SetUp();
        view = ScrollView::create();
        view->setDirection(ScrollView::Direction::HORIZONTAL);
        view->setContentSize(Size(400, 300));
        view->setInnerContainerSize(Size(1200, 300));
        view->setPosition(Vec2(0, 0));
        view->addEventListener([this](Ref*, ScrollView::EventType t) {
            if (t == ScrollView::EventType::CONTAINER_MOVED) ++moved;
        });
        scene->addChild(view);
    }
    float x() const { return view->getInnerContainerPosition().x; }

    ScrollView* view = nullptr;
    int moved = 0;
};

TEST_F(UiScrollViewTest, PositionSetByCodeRaisesTheEventAndStaysInRange) {
    view->setInnerContainerPosition(Vec2(-300, 0));
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(x(), -300);
    view->setInnerContainerPosition(Vec2(-300, 0));  // no change, no event
    EXPECT_EQ(moved, 1);
    // Far beyond the range, so it stops at -800; as the position did change, one more event is
    // due.
    view->setInnerContainerPosition(Vec2(-5000, 0));
    EXPECT_EQ(x(), -800);
    EXPECT_EQ(moved, 2);

    view->setInnerContainerSize(Size(100, 100));  // smaller than the view: taken as the view
    // With the content as large as the view there is nowhere left to scroll, so the position
    // returns from -800 to 0.
    EXPECT_EQ(view->getInnerContainerSize(), Size(400, 300));
    EXPECT_EQ(x(), 0);
}

TEST_F(UiScrollViewTest, DragOnAButtonInsideScrollsAndCancelsItBeyondTenPoints) {
    auto* b = button(view, "door", Vec2(200, 150));
    // A child added to the view ends up in its inner container, and so moves with the content.
    ASSERT_EQ(b->getParent(), view->getInnerContainer());

    // A small wobble is still a tap.
    down(Vec2(200, 150));
    // Eight points, within the ten that still count as a tap: the button hears the move and the
    // view stays put.
    move(Vec2(208, 150));
    up(Vec2(208, 150));
    EXPECT_EQ(got, (Events{"door.began", "door.moved", "door.ended"}));
    EXPECT_EQ(x(), 0);

    got.clear();
    down(Vec2(200, 150));
    // Twenty points take the touch from the button, which gets a cancel in place of a move and
    // nothing after that.
    move(Vec2(180, 150));
    move(Vec2(150, 150));
    up(Vec2(150, 150));
    EXPECT_EQ(got, (Events{"door.began", "door.canceled"}));
    // The distance counts from where the touch began, 150 - 200 = -50, with the first twenty
    // points included.
    EXPECT_EQ(x(), -50);
    EXPECT_GE(moved, 2);
}

TEST_F(UiScrollViewTest, TimedScrollRunsOnTheViewsUpdateAndUnscheduleFreezesIt) {
    view->scrollToRight(1.0f, true);
    seconds(0.5);
    float half = x();
    // An even pace would be at exactly -400 after half the time.
    EXPECT_LT(half, -400);  // attenuated: more than half the way at half the time
    EXPECT_GT(half, -800);
    // Brings the total to 1.1 seconds, past the end of the one-second scroll.
    seconds(0.6);
    EXPECT_EQ(x(), -800);
    EXPECT_FALSE(view->isAutoScrolling());

    view->scrollToLeft(1.0f, false);
    seconds(0.25);
    float stopped = x();
    view->unscheduleUpdate();
    // Long enough for the scroll to have finished had it still been running.
    seconds(2);
    EXPECT_EQ(x(), stopped);
    // Shows that the scroll had left -800 before it was stopped; otherwise standing still would
    // prove nothing.
    EXPECT_GT(stopped, -800);
}

}  // namespace
