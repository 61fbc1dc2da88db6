/*
 * Builds a fixed scene in which each node or listener gives a script something to find, press or
 * read in the log. The nodes come first, then the listeners, because the button's listener is tied
 * to the button node. A touch is offered to the button and to a scene-wide listener, and what they
 * make of it comes out as log lines.
 */
#include "StandInScene.h"

#include "action/ActionInterval.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/Trace.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"
#include "node/Layer.h"

namespace host {

namespace {

// A touch that moved less than this is a tap.
constexpr float kTapSlop = 10;

}  // namespace

StandInScene* StandInScene::create() {
    return eng::createAutoreleased<StandInScene>();
}

bool StandInScene::init() {
    if (!Scene::init()) return false;
    setName("stand-in");

    auto* background = eng::LayerColor::create(eng::Color4B(36, 40, 56, 255));
    background->setName("background");
    addChild(background, -1);

    auto* banner = eng::LayerColor::create(eng::Color4B(70, 80, 120, 255), 560, 120);
    banner->setName("banner");
    banner->setPosition(40, 780);
    addChild(banner);

    auto* button = eng::LayerColor::create(eng::Color4B(90, 160, 90, 255), 240, 96);
    button->setName("button");
    button->setPosition(200, 432);  // centred on (320, 480)
    addChild(button, 1);

    // Hidden, above the real button and of the same name: `tap-node button` must not pick it.
    auto* overlay = eng::Node::create();
    overlay->setName("overlay");
    overlay->setVisible(false);
    addChild(overlay, 5);
    // The name matches the real button and the decoy is visible itself; only its hidden parent
    // rules it out, so this tests the ancestry check.
    auto* decoy = eng::LayerColor::create(eng::Color4B(160, 60, 60, 255), 100, 100);
    decoy->setName("button");
    decoy->setPosition(40, 40);
    overlay->addChild(decoy);

    auto* spinner = eng::LayerColor::create(eng::Color4B(230, 200, 80, 255), 80, 80);
    spinner->setName("spinner");
    // With the anchor ignored, the position would place the lower left corner; now (320, 240) is
    // the centre, and the layer turns about it.
    spinner->setIgnoreAnchorPointForPosition(false);
    spinner->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    spinner->setPosition(320, 240);
    addChild(spinner, 2);
    // One full turn every 2 seconds, repeated without end.
    spinner->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0, 360)));

    addListeners(button);
    traceInit();
    // Shows in the trace that the run's seed reached the generator.
    eng::log("stand-in: first random number %ld", eng::Random::next31());
    return true;
}

void StandInScene::addListeners(eng::Node* button) {
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();

    auto* onButton = eng::EventListenerTouchOneByOne::create();
    // A touch the button claims goes no further, so a press is not logged as a tap as well.
    onButton->setSwallowTouches(true);
    // The bounding box is in the parent's coordinates, so the touch is converted to the parent's
    // space, not the button's.
    auto inside = [button](eng::Touch* t) {
        return button->getBoundingBox().containsPoint(
            button->getParent()->convertToNodeSpace(t->getLocation()));
    };
    onButton->onTouchBegan = [inside](eng::Touch* t, eng::Event*) { return inside(t); };
    // A release counts only if it is still inside, so sliding off the button cancels the press.
    onButton->onTouchEnded = [this, inside](eng::Touch* t, eng::Event*) {
        if (inside(t)) eng::log("stand-in: button pressed (%d)", ++_presses);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(onButton, button);

    auto* anywhere = eng::EventListenerTouchOneByOne::create();
    // A listener gets the end of a touch only if it claimed its beginning.
    anywhere->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    anywhere->onTouchEnded = [](eng::Touch* t, eng::Event*) {
        // Only the two end points matter, not the path between them. From (100, 100) to (106, 108)
        // is exactly 10, which is not below the slop, so it logs as a drag.
        eng::Vec2 from = t->getStartLocation(), to = t->getLocation();
        if (from.distance(to) < kTapSlop)
            eng::log("stand-in: tap at (%.0f, %.0f)", to.x, to.y);
        else
            eng::log("stand-in: drag from (%.0f, %.0f) to (%.0f, %.0f)", from.x, from.y, to.x, to.y);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(anywhere, this);

    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::Back) eng::log("stand-in: back");
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
}

}  // namespace host
