#include "common/CGSprite.h"

#include "base/Log.h"
#include "director/Director.h"
#include "event/Touch.h"
#include "render/Image.h"

using namespace eng;

namespace {
// The click is judged once, this long after the touch began, and not at the moment of release.
constexpr float kClickDelay = 0.15f;
constexpr float kLongTouchDelay = 0.4f;
constexpr float kClickTolerance = 5.0f;
constexpr int kMinOpaqueAlpha = 15;  // a hit needs more than this
}  // namespace

CGSprite* CGSprite::create(const std::string& file) {
    return createAutoreleased<CGSprite>(file);
}

CGSprite::~CGSprite() {
    unschedule(ENG_SEL(CGSprite::longTouchCall));
    unschedule(ENG_SEL(CGSprite::clickCall));
    safeRelease(hitImage);
}

bool CGSprite::init(const std::string& file) {
    if (!initListening(file, true)) return false;
    visibleSize = Director::getInstance()->getVisibleSize();
    initImageData(file);
    return true;
}

void CGSprite::initImageData(const std::string& file) {
    safeRelease(hitImage);
    hitImage = new Image();
    // The result is not checked here; isOpaqueAt treats an image without data as no hit.
    hitImage->initWithImageFile(file);
}

void CGSprite::setTextureAndImage(const std::string& file) {
    setTexture(file);
    // pixelAble has to be on at this call for the hit test to follow the new picture.
    if (pixelAble) initImageData(file);
}

// Looks up the alpha byte under a point in node space, taking four bytes per pixel and rows as
// long as the content is wide. For content 100 by 50, the point (10.5, 49.5) is column 10 of row
// 0, so byte (0 * 100 + 10) * 4 + 3 = 43 is read and must exceed minAlpha.
bool CGSprite::isOpaqueAt(const Image* image, const Size& content, Vec2 point, int minAlpha) {
    if (!image || !image->getData()) return false;
    // A column from x and a row counted from the top, by their integer parts; the range test
    // comes first so that no cast sees a point far off (or not a number, from a zero scale).
    const float x = point.x, y = content.height - point.y;
    // Written as a negated "inside" test because comparisons with a not-a-number value are false,
    // which rejects it. Values between -1 and 0 pass and truncate to 0.
    if (!(x > -1 && y > -1 && x < static_cast<float>(image->getWidth()) &&
          y < static_cast<float>(image->getHeight())))
        return false;
    const long col = static_cast<long>(x), row = static_cast<long>(y);
    const long rowLength = static_cast<long>(content.width);
    // Past the row length the index would run on into the next row.
    if (col >= rowLength) return false;
    const size_t alphaByte = static_cast<size_t>(row * rowLength + col) * 4 + 3;
    // Guards the read when the data is shorter than four bytes per pixel would need.
    if (alphaByte >= image->getDataLen()) return false;
    return image->getData()[alphaByte] > minAlpha;
}

bool CGSprite::isTouchInImage(Vec2 point) {
    return isOpaqueAt(hitImage, getContentSize(), point, kMinOpaqueAlpha);
}

// getBoundingBox is in the parent's space, so touches are converted before they are compared with
// it.
Vec2 CGSprite::toParentSpace(const Vec2& world) const {
    return getParent() ? getParent()->convertToNodeSpace(world) : world;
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
    if (hasDragPoint()) placeAtDragPoint(touch->getLocation());
    sendTouch(TouchEventType::BEGAN, touch);
    scheduleOnce(ENG_SEL(CGSprite::longTouchCall), kLongTouchDelay);
    touchFinished = false;
    touchStartPos = getPosition();
    scheduleOnce(ENG_SEL(CGSprite::clickCall), kClickDelay);
    return true;
}

void CGSprite::touchMoved(Touch* touch, Event*) {
    if (!eventAble || !dragAble) return;
    followFinger(touch);
    sendTouch(TouchEventType::MOVED, touch);
    if (rectCallback)
        targets.follow(getJudgePosition(), responsCount,
                       [this](int id, RectEventType type) { sendRect(id, type); });
    checkRectCloseEvent();
}

void CGSprite::touchEnded(Touch* touch, Event*) {
    // Set before the eventAble test, so the click timer learns of the release even if events were
    // switched off meanwhile.
    touchFinished = true;
    unschedule(ENG_SEL(CGSprite::longTouchCall));
    if (!eventAble) return;
    sendTouch(TouchEventType::ENDED, touch);
    // Tested after the ENDED callback, and so against wherever that callback left the sprite.
    const bool inside = getBoundingBox().containsPoint(toParentSpace(touch->getLocation()));
    sendTouch(inside ? TouchEventType::ENDED_INSIDE : TouchEventType::ENDED_OUTSIDE, touch);
    const int i = isInRect(getJudgePosition());
    if (i >= 0) sendRect(i, RectEventType::END_IN);
    // Comes last, so that END_IN is judged where the sprite was dropped and not where it is pulled
    // back to.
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
    // No touch belongs to a timer, so callbacks receive null for LONG_TOUCH and CLICK.
    sendTouch(TouchEventType::LONG_TOUCH, nullptr);
}

void CGSprite::clickCall(float) {
    // The finger must be up by now and the sprite close to where it started: a shift of (3, 4) is
    // exactly 5 and still a click, (4, 4) is about 5.7 and is not.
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

// Returns the position that brings a node back within the visible area, letting it overhang each
// edge by the given amount. At scale 1, width 100, anchor 0.5 and left 20, a box starting at -30
// gives x = 50 - 20 = 30, so the box then starts at -20. On a visible width of 640 with right 0, a
// box ending at 660 gives x = 640 - 50 = 590. If both edges of an axis are exceeded, left or
// bottom wins.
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

Vec2 CGSprite::boxCentre() const {
    const Rect box = getBoundingBox();
    return Vec2(box.getMidX(), box.getMidY());
}

int CGSprite::isContainRect() const {
    return targets.indexNear(boxCentre(), closeDistance);
}

void CGSprite::checkRectCloseEvent() {
    targets.followNear(boxCentre(), closeDistance,
                       [this](int id, RectEventType type) { sendRect(id, type); });
}

void CGSprite::sendTouch(TouchEventType type, Touch* touch) {
    // A copy: the owner may replace the callback from inside it.
    if (auto cb = touchCallback) cb(this, type, touch);
}

void CGSprite::sendRect(int id, RectEventType type) {
    // Works on a copy as sendTouch does; without a callback the event is dropped.
    if (auto cb = rectCallback) cb(this, id, type);
}
