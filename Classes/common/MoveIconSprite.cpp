#include "common/MoveIconSprite.h"

#include "base/Log.h"
#include "common/CGSprite.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"

using namespace eng;

MoveIconSprite* MoveIconSprite::create(const std::string& file) {
    return createAutoreleased<MoveIconSprite>(file);
}

MoveIconSprite::~MoveIconSprite() {
    if (touchListener) {
        if (auto* d = Director::getInstance()->getEventDispatcher()) d->removeEventListener(touchListener);
        touchListener = nullptr;
    }
}

bool MoveIconSprite::init(const std::string& file) {
    if (!initWithFile(file)) return false;
    touchListener = EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return touchBegan(t, e); };
    touchListener->onTouchMoved = [this](Touch* t, Event* e) { touchMoved(t, e); };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) { touchEnded(t, e); };
    touchListener->onTouchCancelled = [this](Touch* t, Event* e) { touchCanceled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener,
                                                                                          this);
    return true;
}

void MoveIconSprite::onEnter() {
    Sprite::onEnter();
    if (!getParent()) return;
    parentWorldOrigin = CGSprite::worldOriginOfParent(this);
    responsePoint = getAnchorPoint();
}

void MoveIconSprite::onExit() {
    Sprite::onExit();
}

bool MoveIconSprite::touchBegan(Touch*, Event*) {
    return eventAble;
}

void MoveIconSprite::touchMoved(Touch* touch, Event*) {
    if (!eventAble || !dragAble) return;
    if (dragPoint != Vec2(-1, -1)) {
        const Size& s = getContentSize();
        const Vec2& a = getAnchorPoint();
        const Vec2 prev = touch->getPreviousLocation();
        setPosition(s.width * (a.x - dragPoint.x) + prev.x, s.height * (a.y - dragPoint.y) + prev.y);
    } else {
        setPosition(getPosition() + touch->getDelta());
    }
    sendTouch(TouchEventType::MOVED);
    if (!rectCallback) return;
    CGSprite::followTargets<RectEventType>(isInRect(getJudgePosition()), inRect, currentRectId, respondCount,
                                           responsCount,
                                           [this](int id, RectEventType type) { sendRect(id, type); });
}

void MoveIconSprite::touchEnded(Touch* touch, Event*) {
    if (!eventAble) return;
    sendTouch(TouchEventType::ENDED);
    const Vec2 end =
        getParent() ? getParent()->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    sendTouch(getBoundingBox().containsPoint(end) ? TouchEventType::ENDED_INSIDE
                                                  : TouchEventType::ENDED_OUTSIDE);
    const int i = isInRect(getJudgePosition());
    if (i >= 0) sendRect(i, RectEventType::END_IN);
}

void MoveIconSprite::touchCanceled(Touch*, Event*) {
    if (eventAble) sendTouch(TouchEventType::CANCELED);
}

Vec2 MoveIconSprite::getJudgePosition() const {
    const Size& s = getContentSize();
    const Vec2& a = getAnchorPoint();
    return getPosition() + Vec2(s.width * (responsePoint.x - a.x), s.height * (responsePoint.y - a.y)) +
           parentWorldOrigin;
}

int MoveIconSprite::isInRect(Vec2 point) const {
    return CGSprite::indexOfRectContaining(responseRects, point);
}

bool MoveIconSprite::isContainRect(const Rect& rect) const {
    for (const Rect& r : responseRects)
        if (r.equals(rect)) return true;
    return false;
}

void MoveIconSprite::addResponseRect(const Rect& rect) {
    if (isContainRect(rect)) {
        log("This rect is already exist. Please do not add it again!");
        return;
    }
    responseRects.push_back(rect);
}

void MoveIconSprite::addResponseRectByNode(Node* node) {
    if (!node) {
        log("MoveIconSprite::addResponseRectByNode: no node, no target added");
        return;
    }
    const Rect r = CGSprite::worldRectOfNode(node);
    if (isContainRect(r)) return;
    responseRects.push_back(r);
    rectNodes[static_cast<int>(responseRects.size()) - 1] = node;
}

void MoveIconSprite::addResponseRectByBone(Bone* bone) {
    Rect r;
    if (!CGSprite::worldRectOfBone(bone, r) || isContainRect(r)) return;
    responseRects.push_back(r);
}

void MoveIconSprite::removeAllRect() {
    responseRects.clear();
    rectNodes.clear();
    inRect = false;
    respondCount = 0;
}

void MoveIconSprite::removeRectById(int id) {
    if (id < 0 || id >= static_cast<int>(responseRects.size())) return;
    responseRects.erase(responseRects.begin() + id);
    CGSprite::renumberRectNodes(rectNodes, id);
    // A latched id must keep naming the target it was taken from, or be dropped with it.
    if (inRect && currentRectId == id) {
        inRect = false;
        respondCount = 0;
    } else if (currentRectId > id) {
        --currentRectId;
    }
}

Node* MoveIconSprite::getRectNodeById(int id) const {
    auto it = rectNodes.find(id);
    return it == rectNodes.end() ? nullptr : it->second;
}

void MoveIconSprite::removeRectNodeById(int id) {
    rectNodes.erase(id);
}

void MoveIconSprite::sendTouch(TouchEventType type) {
    if (auto cb = touchCallback) cb(this, type);
}

void MoveIconSprite::sendRect(int id, RectEventType type) {
    if (auto cb = rectCallback) cb(this, id, type);
}
