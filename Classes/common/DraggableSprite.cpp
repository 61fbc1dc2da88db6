#include "common/DraggableSprite.h"

#include "base/Log.h"
#include "common/TouchListening.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"

using namespace eng;

DraggableSprite::~DraggableSprite() {
    stopListening(touchListener);
}

bool DraggableSprite::initListening(const std::string& file, bool swallow) {
    if (!initWithFile(file)) return false;
    touchListener = listenToTouches(this, swallow, &DraggableSprite::touchBegan, &DraggableSprite::touchMoved,
                                    &DraggableSprite::touchEnded, &DraggableSprite::touchCanceled);
    return true;
}

void DraggableSprite::onEnter() {
    Sprite::onEnter();
    if (!getParent()) return;
    parentWorldOrigin = TargetRects::worldRectOf(getParent()).origin;
    responsePoint = getAnchorPoint();
}

void DraggableSprite::onExit() {
    Sprite::onExit();
}

void DraggableSprite::placeAtDragPoint(const Vec2& finger) {
    const Size& s = getContentSize();
    const Vec2& a = getAnchorPoint();
    setPosition(s.width * (a.x - dragPoint.x) + finger.x, s.height * (a.y - dragPoint.y) + finger.y);
}

void DraggableSprite::followFinger(const Touch* touch) {
    if (hasDragPoint())
        placeAtDragPoint(touch->getPreviousLocation());
    else
        setPosition(getPosition() + touch->getDelta());
}

Vec2 DraggableSprite::getJudgePosition() const {
    const Size& s = getContentSize();
    const Vec2& a = getAnchorPoint();
    return getPosition() + Vec2(s.width * (responsePoint.x - a.x), s.height * (responsePoint.y - a.y)) +
           parentWorldOrigin;
}

void DraggableSprite::addResponseRectByNode(Node* node) {
    if (!node) log("addResponseRectByNode: no node, no target added");
    targets.addNode(node);
}
