#include "common/MoveIconSprite.h"

#include "event/Touch.h"

using namespace eng;

MoveIconSprite* MoveIconSprite::create(const std::string& file) {
    return createAutoreleased<MoveIconSprite>(file);
}

bool MoveIconSprite::init(const std::string& file) {
    return initListening(file, false);
}

bool MoveIconSprite::touchBegan(Touch*, Event*) {
    // Claims a touch anywhere on the screen, without a bounds test. The flag counts at this
    // moment: a touch that begins while it is off brings no later events, even if it is switched
    // on midway.
    return eventAble;
}

void MoveIconSprite::touchMoved(Touch* touch, Event*) {
    if (!eventAble || !dragAble) return;
    followFinger(touch);
    sendTouch(TouchEventType::MOVED);
    if (rectCallback)
        targets.follow(getJudgePosition(), responsCount,
                       [this](int id, RectEventType type) { sendRect(id, type); });
}

void MoveIconSprite::touchEnded(Touch* touch, Event*) {
    if (!eventAble) return;
    // A release sends ENDED, then ENDED_INSIDE or ENDED_OUTSIDE, and last END_IN if the judge
    // point lies in a target. Owners can rely on that order.
    sendTouch(TouchEventType::ENDED);
    const Vec2 end =
        getParent() ? getParent()->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    // The bounding box is in the parent's space, hence the conversion of the touch point above.
    sendTouch(getBoundingBox().containsPoint(end) ? TouchEventType::ENDED_INSIDE
                                                  : TouchEventType::ENDED_OUTSIDE);
    const int i = isInRect(getJudgePosition());
    if (i >= 0) sendRect(i, RectEventType::END_IN);
}

void MoveIconSprite::touchCanceled(Touch*, Event*) {
    if (eventAble) sendTouch(TouchEventType::CANCELED);
}

void MoveIconSprite::sendTouch(TouchEventType type) {
    // Calls a copy, so that a callback may replace itself while it is running. An unset callback
    // is skipped.
    if (auto cb = touchCallback) cb(this, type);
}

void MoveIconSprite::sendRect(int id, RectEventType type) {
    if (auto cb = rectCallback) cb(this, id, type);
}
