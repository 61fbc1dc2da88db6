#include "common/ShapButtonE.h"

#include "common/CGSprite.h"
#include "common/TouchListening.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"
#include "render/Image.h"

using namespace eng;

namespace {
constexpr int kMinOpaqueAlpha = 25;  // a hit needs more than this
}

ShapButtonE* ShapButtonE::create(const std::string& file) {
    return createAutoreleased<ShapButtonE>(file);
}

ShapButtonE::~ShapButtonE() {
    stopListening(touchListener);
    safeRelease(hitImage);
    if (isScheduled(ENG_SEL(ShapButtonE::longTouchCall))) unschedule(ENG_SEL(ShapButtonE::longTouchCall));
}

bool ShapButtonE::init(const std::string& file) {
    if (!initWithFile(file)) return false;
    touchListener = listenToTouches(this, true, &ShapButtonE::onTouchBegan, &ShapButtonE::onTouchMoved,
                                    &ShapButtonE::onTouchEnded, &ShapButtonE::onTouchCanceled);
    initImageData(file);
    return true;
}

bool ShapButtonE::endsInside(Touch* touch) const {
    const Vec2 p = getParent() ? getParent()->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    return getBoundingBox().containsPoint(p);
}

bool ShapButtonE::onTouchBegan(Touch* touch, Event*) {
    if (!endsInside(touch) || !isTouchInImage(touch)) return false;
    send(TouchEventType::BEGAN);
    scheduleOnce(ENG_SEL(ShapButtonE::longTouchCall), longTouchTime);
    return true;
}

void ShapButtonE::onTouchMoved(Touch*, Event*) {
    send(TouchEventType::MOVED);
}

void ShapButtonE::onTouchEnded(Touch* touch, Event*) {
    if (isScheduled(ENG_SEL(ShapButtonE::longTouchCall))) unschedule(ENG_SEL(ShapButtonE::longTouchCall));
    send(TouchEventType::ENDED);
    // A release gives two events, ENDED and then its side. The side is judged by the bounding box
    // alone, so letting go over a transparent corner still counts as inside.
    send(endsInside(touch) ? TouchEventType::ENDED_INSIDE : TouchEventType::ENDED_OUTSIDE);
}

void ShapButtonE::onTouchCanceled(Touch*, Event*) {
    if (isScheduled(ENG_SEL(ShapButtonE::longTouchCall))) unschedule(ENG_SEL(ShapButtonE::longTouchCall));
    send(TouchEventType::CANCELED);
}

void ShapButtonE::longTouchCall(float) {
    send(TouchEventType::LONG_TOUCH);
}

bool ShapButtonE::isTouchInImage(Touch* touch) {
    if (!touch) return false;
    return CGSprite::isOpaqueAt(hitImage, getContentSize(), convertToNodeSpace(touch->getLocation()),
                                kMinOpaqueAlpha);
}

void ShapButtonE::initImageData(const std::string& file) {
    safeRelease(hitImage);
    hitImage = new Image();
    hitImage->initWithImageFile(file);
}

void ShapButtonE::setTextureAndImageData(const std::string& file) {
    // Texture and hit image must change together, or touches would be judged by the shape of the
    // previous picture.
    setTexture(file);
    initImageData(file);
}

void ShapButtonE::send(TouchEventType type) {
    // The local copy keeps the callable alive if the owner reassigns touchCallback from inside it.
    if (auto cb = touchCallback) cb(this, type);
}
