/*
 * Draws a labelled square, optionally pulsing, and turns a touch that begins and ends inside it
 * into a call of the stored click function. Creation sets up the children and the touch listener;
 * showButton then attaches the button to a parent and makes it visible.
 */
#include "bridge/KVRMoreGameButton.h"

#include "action/ActionInterval.h"
#include "base/Log.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"
#include "node/Layer.h"
#include "ui/Text.h"

namespace studio {

KVRMoreGameButton::KVRMoreGameButton() {
    _anchorPoint = eng::Vec2::ANCHOR_MIDDLE;
}

KVRMoreGameButton::~KVRMoreGameButton() {
    if (!_listener) return;
    if (auto* d = eng::Director::getInstance()->getEventDispatcher()) d->removeEventListener(_listener);
    // Both handlers capture a raw this pointer; clearing them keeps a listener that is still
    // retained elsewhere from calling into a destroyed button.
    _listener->onTouchBegan = nullptr;
    _listener->onTouchEnded = nullptr;
    eng::safeRelease(_listener);
}

KVRMoreGameButton* KVRMoreGameButton::create(bool pulsing) {
    return eng::createAutoreleased<KVRMoreGameButton>(pulsing);
}

bool KVRMoreGameButton::init(bool pulsing) {
    if (!Node::init()) return false;
    setName("KVRMoreGameButton");
    setContentSize(eng::Size(kSide, kSide));
    setCascadeOpacityEnabled(true);
    if (auto* square = eng::LayerColor::create(eng::Color4B(38, 120, 200, 255), kSide, kSide))
        addChild(square);
    if (auto* label = eng::ui::Text::create("More", 24)) {
        label->setPosition(kSide / 2, kSide / 2);
        addChild(label);
    }
    if (pulsing)
        runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::ScaleTo::create(0.6, 1.06f), eng::ScaleTo::create(0.6, 1.0f))));

    _listener = eng::EventListenerTouchOneByOne::create();
    // Balanced by the safeRelease in the destructor, which still needs the listener.
    _listener->retain();
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return hit(t->getLocation()); };
    _listener->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
        if (!hit(t->getLocation())) return;
        eng::log("more games button clicked");
        // The click function may detach the button or replace _onClick; the guard and the local
        // copy keep both alive until it returns.
        eng::RefGuard keep(this);
        if (auto onClick = _onClick) onClick();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener,
                                                                                               this);
    return true;
}

// A hidden ancestor makes the button untouchable even if its own flag says visible. The point is
// compared in the button's own space, and the edges count as inside: x and y from 0 to 96.
bool KVRMoreGameButton::hit(const eng::Vec2& world) const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const eng::Vec2 p = convertToNodeSpace(world);
    return p.x >= 0 && p.y >= 0 && p.x <= _contentSize.width && p.y <= _contentSize.height;
}

void KVRMoreGameButton::showButton(eng::Node* parent, bool fadeIn) {
    if (!parent) {
        eng::log("KVRMoreGameButton::showButton: no parent; not shown");
        return;
    }
    if (getParent() != parent) {
        // Detaching could drop the last reference, so the guard holds the button until the new
        // parent has it.
        eng::RefGuard keep(this);
        if (getParent()) removeFromParentAndCleanup(false);
        parent->addChild(this);
    }
    setVisible(true);
    if (fadeIn) {
        // Starting from 0 makes the fade run its full range even on a button that was already
        // opaque.
        setOpacity(0);
        runAction(eng::FadeTo::create(0.3, 255));
    } else {
        setOpacity(255);
    }
}

}  // namespace studio
