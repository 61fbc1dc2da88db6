#include "common/CGArmature.h"

#include "common/CGSprite.h"
#include "common/TouchListening.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"
#include "node/Layer.h"

using namespace eng;

namespace {
constexpr float kLongTouchDelay = 0.4f;
constexpr int kDebugLayerZ = 200;
}  // namespace

CGArmature* CGArmature::create(const std::string& name, Rect touchRect) {
    return createAutoreleased<CGArmature>(name, touchRect);
}

CGArmature::~CGArmature() {
    stopListening(touchListener);
    stopLongTouch();
}

bool CGArmature::init(const std::string& name, Rect rect) {
    if (!Armature::init(name)) return false;
    touchRect = rect;
    touchListener = listenToTouches(this, true, &CGArmature::onTouchBegan, &CGArmature::onTouchMoved,
                                    &CGArmature::onTouchEnded, &CGArmature::onTouchCancelled);
    return true;
}

void CGArmature::setTouchRect(Rect rect) {
    touchRect = rect;
    if (debugMode) initDebugLayer();
}

void CGArmature::setDebugMode(bool on) {
    debugMode = on;
    if (on) initDebugLayer();
}

void CGArmature::initDebugLayer() {
    if (!debugLayer) {
        debugLayer = LayerColor::create(Color4B(255, 0, 0, 255));
        if (!debugLayer) return;
        debugLayer->setOpacity(180);
        addChild(debugLayer, kDebugLayerZ);
        // With the anchor in use and set to zero, the position below is the layer's lower left
        // corner. A rectangle origin of (-30, -10) and an anchor offset of (50, 20) put that
        // corner at (20, 10).
        debugLayer->setIgnoreAnchorPointForPosition(false);
        debugLayer->setAnchorPoint(Vec2::ZERO);
    }
    // The rectangle is in armature space; children sit in node space, offset by the anchor.
    debugLayer->setPosition(touchRect.origin + getAnchorPointInPoints());
    debugLayer->setContentSize(touchRect.size);
}

void CGArmature::setAdjustPosOffset(float top, float bottom, float left, float right) {
    offsetTop = top;
    offsetBottom = bottom;
    offsetLeft = left;
    offsetRight = right;
}

void CGArmature::adjustPostion() {
    // Shares the edge rule with CGSprite, but reads the visible size on each call.
    setPosition(CGSprite::pulledBackPosition(this, Director::getInstance()->getVisibleSize(), offsetTop,
                                             offsetBottom, offsetLeft, offsetRight));
}

bool CGArmature::inTouchRect(Touch* touch) const {
    // The AR conversion measures from the anchor, so a rectangle to the left of the anchor has a
    // negative x.
    return touchRect.containsPoint(convertToNodeSpaceAR(touch->getLocation()));
}

bool CGArmature::onTouchBegan(Touch* touch, Event*) {
    // Returning false leaves the touch unclaimed: no later event of it arrives here and no timer
    // starts.
    if (!inTouchRect(touch)) return false;
    send(TouchEventType::BEGAN);
    scheduleOnce(ENG_SEL(CGArmature::longTouchCall), kLongTouchDelay);
    return true;
}

void CGArmature::onTouchMoved(Touch* touch, Event*) {
    if (!dragAble) return;
    if (dragPoint != Vec2(-1, -1)) {
        const Size& s = getContentSize();
        const Vec2& a = getAnchorPoint();
        const Vec2 prev = touch->getPreviousLocation();
        // Puts the dragPoint fraction of the content under the finger's previous location. At
        // width 200, anchor 0.5 and dragPoint 0.25, x lies 50 to the right of the finger.
        setPosition(s.width * (a.x - dragPoint.x) + prev.x, s.height * (a.y - dragPoint.y) + prev.y);
    } else {
        setPosition(getPosition() + touch->getDelta());
    }
    send(TouchEventType::MOVED);
}

void CGArmature::onTouchEnded(Touch* touch, Event*) {
    // Stopped before any event goes out, so LONG_TOUCH cannot follow ENDED.
    stopLongTouch();
    send(TouchEventType::ENDED);
    // Tested after the ENDED callback has run, so a callback that moves the armature changes the
    // answer.
    send(inTouchRect(touch) ? TouchEventType::ENDED_INSIDE : TouchEventType::ENDED_OUTSIDE);
}

void CGArmature::onTouchCancelled(Touch*, Event*) {
    stopLongTouch();
    send(TouchEventType::CANCELED);
}

void CGArmature::longTouchCall(float) {
    send(TouchEventType::LONG_TOUCH);
}

void CGArmature::stopLongTouch() {
    if (isScheduled(ENG_SEL(CGArmature::longTouchCall))) unschedule(ENG_SEL(CGArmature::longTouchCall));
}

void CGArmature::send(TouchEventType type) {
    // Calls a copy, so the callback may replace itself while it runs.
    if (auto cb = touchCallback) cb(this, type);
}
