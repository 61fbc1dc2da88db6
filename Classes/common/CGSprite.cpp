#include "common/CGSprite.h"

#include "armature/Bone.h"
#include "base/Log.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"
#include "render/Image.h"

using namespace eng;

namespace {
constexpr float kClickDelay = 0.15f;
constexpr float kLongTouchDelay = 0.4f;
constexpr float kClickTolerance = 5.0f;
constexpr int kMinOpaqueAlpha = 15;  // a hit needs more than this
}  // namespace

CGSprite* CGSprite::create(const std::string& file) {
    return createAutoreleased<CGSprite>(file);
}

CGSprite::~CGSprite() {
    if (touchListener) {
        if (auto* d = Director::getInstance()->getEventDispatcher()) d->removeEventListener(touchListener);
        touchListener = nullptr;
    }
    unschedule(ENG_SEL(CGSprite::longTouchCall));
    unschedule(ENG_SEL(CGSprite::clickCall));
    safeRelease(hitImage);
}

bool CGSprite::init(const std::string& file) {
    if (!initWithFile(file)) return false;
    touchListener = EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return touchBegan(t, e); };
    touchListener->onTouchMoved = [this](Touch* t, Event* e) { touchMoved(t, e); };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) { touchEnded(t, e); };
    touchListener->onTouchCancelled = [this](Touch* t, Event* e) { touchCanceled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener,
                                                                                          this);
    visibleSize = Director::getInstance()->getVisibleSize();
    initImageData(file);
    return true;
}

void CGSprite::onEnter() {
    Sprite::onEnter();
    if (!getParent()) return;
    parentWorldOrigin = worldOriginOfParent(this);
    responsePoint = getAnchorPoint();
}

void CGSprite::onExit() {
    Sprite::onExit();
}

void CGSprite::initImageData(const std::string& file) {
    safeRelease(hitImage);
    hitImage = new Image();
    hitImage->initWithImageFile(file);
}

void CGSprite::setTextureAndImage(const std::string& file) {
    setTexture(file);
    if (pixelAble) initImageData(file);
}

bool CGSprite::isOpaqueAt(const Image* image, const Size& content, Vec2 point, int minAlpha) {
    if (!image || !image->getData()) return false;
    // A column from x and a row counted from the top, by their integer parts; the range test
    // comes first so that no cast sees a point far off (or not a number, from a zero scale).
    const float x = point.x, y = content.height - point.y;
    if (!(x > -1 && y > -1 && x < static_cast<float>(image->getWidth()) &&
          y < static_cast<float>(image->getHeight())))
        return false;
    const long col = static_cast<long>(x), row = static_cast<long>(y);
    const long rowLength = static_cast<long>(content.width);
    if (col >= rowLength) return false;
    const size_t alphaByte = static_cast<size_t>(row * rowLength + col) * 4 + 3;
    if (alphaByte >= image->getDataLen()) return false;
    return image->getData()[alphaByte] > minAlpha;
}

bool CGSprite::isTouchInImage(Vec2 point) {
    return isOpaqueAt(hitImage, getContentSize(), point, kMinOpaqueAlpha);
}

Vec2 CGSprite::toParentSpace(const Vec2& world) const {
    return getParent() ? getParent()->convertToNodeSpace(world) : world;
}

void CGSprite::placeAtDragPoint(const Vec2& finger) {
    const Size& s = getContentSize();
    const Vec2& a = getAnchorPoint();
    setPosition(s.width * (a.x - dragPoint.x) + finger.x, s.height * (a.y - dragPoint.y) + finger.y);
}

bool CGSprite::touchBegan(Touch* touch, Event*) {
    if (!eventAble || !isVisible()) return false;
    if (!getBoundingBox().containsPoint(toParentSpace(touch->getLocation()))) return false;
    if (pixelAble) {
        if (!isTouchInImage(convertToNodeSpace(touch->getLocation()))) return false;
        sendTouch(TouchEventType::BEGAN, touch);
        scheduleOnce(ENG_SEL(CGSprite::longTouchCall), kLongTouchDelay);
        return true;
    }
    if (dragPoint != Vec2(-1, -1)) placeAtDragPoint(touch->getLocation());
    sendTouch(TouchEventType::BEGAN, touch);
    scheduleOnce(ENG_SEL(CGSprite::longTouchCall), kLongTouchDelay);
    touchFinished = false;
    touchStartPos = getPosition();
    scheduleOnce(ENG_SEL(CGSprite::clickCall), kClickDelay);
    return true;
}

void CGSprite::touchMoved(Touch* touch, Event*) {
    if (!eventAble || !dragAble) return;
    if (dragPoint != Vec2(-1, -1))
        placeAtDragPoint(touch->getPreviousLocation());
    else
        setPosition(getPosition() + touch->getDelta());
    sendTouch(TouchEventType::MOVED, touch);
    if (rectCallback)
        followTargets<RectEventType>(isInRect(getJudgePosition()), inRect, currentRectId, moveCount,
                                     responsCount,
                                     [this](int id, RectEventType type) { sendRect(id, type); });
    checkRectCloseEvent();
}

void CGSprite::touchEnded(Touch* touch, Event*) {
    touchFinished = true;
    unschedule(ENG_SEL(CGSprite::longTouchCall));
    if (!eventAble) return;
    sendTouch(TouchEventType::ENDED, touch);
    const bool inside = getBoundingBox().containsPoint(toParentSpace(touch->getLocation()));
    sendTouch(inside ? TouchEventType::ENDED_INSIDE : TouchEventType::ENDED_OUTSIDE, touch);
    const int i = isInRect(getJudgePosition());
    if (i >= 0) sendRect(i, RectEventType::END_IN);
    if (needAdjustPostion) adjustPostion();
}

void CGSprite::touchCanceled(Touch* touch, Event*) {
    touchFinished = true;
    unschedule(ENG_SEL(CGSprite::longTouchCall));
    if (!eventAble) return;
    sendTouch(TouchEventType::CANCELED, touch);
    if (needAdjustPostion) adjustPostion();
}

void CGSprite::longTouchCall(float) {
    sendTouch(TouchEventType::LONG_TOUCH, nullptr);
}

void CGSprite::clickCall(float) {
    if (touchFinished && getPosition().distance(touchStartPos) <= kClickTolerance)
        sendTouch(TouchEventType::CLICK, nullptr);
}

void CGSprite::setAdjustPosOffset(float top, float bottom, float left, float right) {
    offsetTop = top;
    offsetBottom = bottom;
    offsetLeft = left;
    offsetRight = right;
}

void CGSprite::adjustPostion() {
    setPosition(pulledBackPosition(this, visibleSize, offsetTop, offsetBottom, offsetLeft, offsetRight));
}

Vec2 CGSprite::pulledBackPosition(const Node* node, const Size& visible, float top, float bottom, float left,
                                  float right) {
    // The left and bottom tests scale the box edge, the right and top ones do not: the scenes'
    // tolerances were tuned against exactly this.
    const float sx = node->getScaleX(), sy = node->getScaleY();
    const Rect box = node->getBoundingBox();
    const Size& s = node->getContentSize();
    const Vec2& a = node->getAnchorPoint();
    Vec2 p = node->getPosition();
    if (box.getMinX() * sx < -left)
        p.x = a.x * s.width * sx - left;
    else if (box.getMaxX() > visible.width + right)
        p.x = visible.width - (1 - a.x) * s.width * sx + right;
    if (box.getMinY() * sy < -bottom)
        p.y = a.y * s.height * sy - bottom;
    else if (box.getMaxY() > visible.height + top)
        p.y = visible.height - (1 - a.y) * s.height * sy + top;
    return p;
}

Vec2 CGSprite::getJudgePosition() const {
    const Size& s = getContentSize();
    const Vec2& a = getAnchorPoint();
    return getPosition() + Vec2(s.width * (responsePoint.x - a.x), s.height * (responsePoint.y - a.y)) +
           parentWorldOrigin;
}

int CGSprite::indexOfRectContaining(const std::vector<Rect>& rects, Vec2 point) {
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].containsPoint(point)) return static_cast<int>(i);
    return -1;
}

int CGSprite::isInRect(Vec2 point) const {
    return indexOfRectContaining(responseRects, point);
}

bool CGSprite::isContainRect(const Rect& rect) const {
    for (const Rect& r : responseRects)
        if (r.equals(rect)) return true;
    return false;
}

int CGSprite::isContainRect() const {
    const Rect box = getBoundingBox();
    const Vec2 centre(box.getMidX(), box.getMidY());
    for (size_t i = 0; i < responseRects.size(); ++i) {
        const Rect& r = responseRects[i];
        if (centre.distance(Vec2(r.getMidX(), r.getMidY())) <= closeDistance) return static_cast<int>(i);
    }
    return -1;
}

void CGSprite::checkRectCloseEvent() {
    const int i = isContainRect();
    if (i >= 0) {
        if (closeState) return;
        closeRectId = i;
        sendRect(i, RectEventType::CLOSE);
        closeState = true;
    } else if (closeState) {
        sendRect(closeRectId, RectEventType::CLOSE_LEAVE);
        closeState = false;
    }
}

Rect CGSprite::worldRectOfNode(const Node* node) {
    const Size& s = node->getContentSize();
    return node->getNodeToWorldTransform().apply(Rect(0, 0, s.width, s.height));
}

Vec2 CGSprite::worldOriginOfParent(const Node* node) {
    const Node* parent = node->getParent();
    return parent ? worldRectOfNode(parent).origin : Vec2::ZERO;
}

bool CGSprite::worldRectOfBone(Bone* bone, Rect& out) {
    if (!bone) return false;
    const Node* display = bone->getDisplayRenderNode();
    if (!display) {
        log("addResponseRectByBone: bone \"%s\" shows no display node; no target added",
            bone->getName().c_str());
        return false;
    }
    const BoneData* setup = bone->getBoneData();
    const float sx = setup ? setup->scaleX : 1, sy = setup ? setup->scaleY : 1;
    const Size& s = display->getContentSize();
    out = Rect(display->convertToWorldSpace(Vec2::ZERO), Size(s.width * sx, s.height * sy));
    return true;
}

void CGSprite::addResponseRect(const Rect& rect) {
    if (isContainRect(rect)) {
        log("This rect is already exist. Please do not add it again!");
        return;
    }
    responseRects.push_back(rect);
}

void CGSprite::addResponseRectByNode(Node* node) {
    if (!node) {
        log("CGSprite::addResponseRectByNode: no node, no target added");
        return;
    }
    const Rect r = worldRectOfNode(node);
    if (isContainRect(r)) return;
    responseRects.push_back(r);
    rectNodes[static_cast<int>(responseRects.size()) - 1] = node;
}

void CGSprite::addResponseRectByBone(Bone* bone) {
    Rect r;
    if (!worldRectOfBone(bone, r) || isContainRect(r)) return;
    responseRects.push_back(r);
}

void CGSprite::removeAllRect() {
    responseRects.clear();
    rectNodes.clear();
    inRect = false;
    closeState = false;
    moveCount = 0;
}

void CGSprite::removeRectById(int id) {
    if (id < 0 || id >= static_cast<int>(responseRects.size())) return;
    responseRects.erase(responseRects.begin() + id);
    renumberRectNodes(rectNodes, id);
    forgetRect(id);
}

void CGSprite::renumberRectNodes(std::map<int, Node*>& nodes, int removedId) {
    std::map<int, Node*> renumbered;
    for (const auto& [key, node] : nodes) {
        if (key < removedId)
            renumbered[key] = node;
        else if (key > removedId)
            renumbered[key - 1] = node;
    }
    nodes.swap(renumbered);
}

void CGSprite::forgetRect(int id) {
    if (inRect && currentRectId == id) {
        inRect = false;
        moveCount = 0;
    } else if (currentRectId > id) {
        --currentRectId;
    }
    if (closeState && closeRectId == id)
        closeState = false;
    else if (closeRectId > id)
        --closeRectId;
}

Node* CGSprite::getRectNodeById(int id) const {
    auto it = rectNodes.find(id);
    return it == rectNodes.end() ? nullptr : it->second;
}

void CGSprite::removeRectNodeById(int id) {
    rectNodes.erase(id);
}

void CGSprite::sendTouch(TouchEventType type, Touch* touch) {
    // A copy: the owner may replace the callback from inside it.
    if (auto cb = touchCallback) cb(this, type, touch);
}

void CGSprite::sendRect(int id, RectEventType type) {
    if (auto cb = rectCallback) cb(this, id, type);
}
