/*
 * Shows a container, at least as large as the view, through a clipped window and moves it by
 * drags, timed scrolls or direct jumps. These paths all end in moveContainerTo, which sets the
 * position and sends the events. A touch arrives either through interceptTouchEvent, when it began
 * on a child widget, or through the view's own onTouch methods; both share the _drag fields, and
 * _dragFromChild tells which one owns the drag. Children added to the view land in the container,
 * so init must have created it first.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "event/Touch.h"

namespace eng::ui {

namespace {
// How long a released over-drag takes to come back.
constexpr float kBounceBackSeconds = 0.3f;
}  // namespace

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() {
    // A drag may still be open here, and beginDrag retained its touch.
    safeRelease(_dragTouch);
}

ScrollView* ScrollView::create() {
    return createAutoreleased<ScrollView>();
}

bool ScrollView::init() {
    if (!Layout::init()) return false;
    _inner = Layout::create();
    // Calls the base version on purpose: the view's own addChild forwards to _inner and would add
    // the container to itself.
    Node::addChild(_inner, 0);
    setClippingEnabled(true);
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

// --- children go into the container ---

void ScrollView::addChild(Node* child) {
    _inner->addChild(child);
}
void ScrollView::addChild(Node* child, int localZOrder) {
    _inner->addChild(child, localZOrder);
}
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    _inner->addChild(child, localZOrder, tag);
}
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    _inner->addChild(child, localZOrder, name);
}

// Children normally sit in the container. Anything else, such as a node attached directly to the
// view, goes to the base class.
void ScrollView::removeChild(Node* child, bool cleanup) {
    if (child && child->getParent() == _inner)
        _inner->removeChild(child, cleanup);
    else
        Layout::removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    // Empties the container but leaves the container itself in place.
    _inner->removeAllChildrenWithCleanup(cleanup);
}

// --- sizes and position ---

void ScrollView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    // Applies the current container size again, so that it grows with the view and the position is
    // clamped to the new range. It does not shrink back: a view going from 100 to 200 and back to
    // 100 keeps a container of 200. The test covers a size set before init has made the container.
    if (_inner) setInnerContainerSize(_inner->getContentSize());
}

// In a view 100 high, a container of height 100 at y 0 has its top at 100. Raised to 300 it moves
// to y -200, which is the lowest allowed position and shows the top. The size must be set before
// the move, because clampPosition reads it.
void ScrollView::setInnerContainerSize(const Size& size) {
    Size s(std::max(size.width, _contentSize.width), std::max(size.height, _contentSize.height));
    // The top edge stays where it was, so a taller container shows its top part.
    float top = _inner->getPositionY() + _inner->getContentSize().height;
    _inner->setContentSize(s);
    moveContainerTo(clampPosition(Vec2(_inner->getPositionX(), top - s.height)), false);
}

const Size& ScrollView::getInnerContainerSize() const {
    return _inner->getContentSize();
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    // Stops a timed scroll silently, without AUTOSCROLL_ENDED.
    _autoScrolling = false;
    moveContainerTo(clampPosition(position), false);
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return _inner->getPosition();
}

// The low end of the range a resting container may take; the high end is 0. With a view of 100 and
// a container of 300 that is -200 to 0: y -200 shows the top and 0 the bottom, x 0 shows the left
// and -200 the right. Capping at 0 keeps the low bound from passing the high one, which std::clamp
// requires.
Vec2 ScrollView::minPosition() const {
    const Size& in = _inner->getContentSize();
    return Vec2(std::min(0.0f, _contentSize.width - in.width),
                std::min(0.0f, _contentSize.height - in.height));
}

Vec2 ScrollView::clampPosition(const Vec2& p) const {
    Vec2 lo = minPosition();
    return Vec2(std::clamp(p.x, lo.x, 0.0f), std::clamp(p.y, lo.y, 0.0f));
}

void ScrollView::moveContainerTo(const Vec2& p, bool dragged) {
    Vec2 old = _inner->getPosition();
    // No movement, no events; a drag held against an end stays quiet.
    if (p == old) return;
    // Handlers may drop the last outside reference to the view, and members are still read after
    // each event.
    RefGuard self(this);
    _inner->setPosition(p);
    send(EventType::CONTAINER_MOVED);
    if (dragged) send(EventType::SCROLLING);
    Vec2 lo = minPosition();
    bool horizontal = _direction == Direction::HORIZONTAL || _direction == Direction::BOTH;
    bool vertical = _direction == Direction::VERTICAL || _direction == Direction::BOTH;
    // The end events fire on arrival, not while resting there. Exact comparison works because
    // clampPosition returns the bound itself. A container coming back from an over-drag also
    // counts as arriving.
    if (vertical && p.y == lo.y && old.y != lo.y) send(EventType::SCROLL_TO_TOP);
    if (vertical && p.y == 0 && old.y != 0) send(EventType::SCROLL_TO_BOTTOM);
    if (horizontal && p.x == 0 && old.x != 0) send(EventType::SCROLL_TO_LEFT);
    if (horizontal && p.x == lo.x && old.x != lo.x) send(EventType::SCROLL_TO_RIGHT);
}

void ScrollView::send(EventType type) {
    if (!_callback) return;
    RefGuard self(this);
    // Works on a copy, since the handler may replace _callback and so destroy the function that is
    // running.
    ScrollViewCallback callback = _callback;
    callback(this, type);
}

// --- timed scrolls ---

void ScrollView::scrollToTop(float seconds, bool attenuated) {
    // The end is worked out now; a container resized during the scroll does not shift the target.
    startAutoScroll(Vec2(_inner->getPositionX(), minPosition().y), seconds, attenuated);
}
void ScrollView::scrollToBottom(float seconds, bool attenuated) {
    startAutoScroll(Vec2(_inner->getPositionX(), 0), seconds, attenuated);
}
void ScrollView::scrollToLeft(float seconds, bool attenuated) {
    startAutoScroll(Vec2(0, _inner->getPositionY()), seconds, attenuated);
}
void ScrollView::scrollToRight(float seconds, bool attenuated) {
    startAutoScroll(Vec2(minPosition().x, _inner->getPositionY()), seconds, attenuated);
}
void ScrollView::jumpToTop() {
    // Unlike a scroll of zero seconds, a jump sends no AUTOSCROLL_ENDED.
    setInnerContainerPosition(Vec2(_inner->getPositionX(), minPosition().y));
}
void ScrollView::jumpToBottom() {
    setInnerContainerPosition(Vec2(_inner->getPositionX(), 0));
}
void ScrollView::jumpToLeft() {
    setInnerContainerPosition(Vec2(0, _inner->getPositionY()));
}
void ScrollView::jumpToRight() {
    setInnerContainerPosition(Vec2(minPosition().x, _inner->getPositionY()));
}

void ScrollView::startAutoScroll(const Vec2& target, float seconds, bool attenuated) {
    // Also keeps a zero duration away from the division in update. The instant path clamps the
    // target, while the timed one takes it as given.
    if (seconds <= 0) {
        setInnerContainerPosition(target);
        send(EventType::AUTOSCROLL_ENDED);
        return;
    }
    // Overwrites a scroll still under way, which then gets no end event of its own. Movement
    // starts with the next update.
    _autoScrolling = true;
    _autoStart = _inner->getPosition();
    _autoTarget = target;
    _autoDuration = seconds;
    _autoElapsed = 0;
    _autoAttenuated = attenuated;
}

void ScrollView::update(float dt) {
    if (!_autoScrolling) return;
    _autoElapsed += dt;
    float t = std::min(1.0f, _autoElapsed / _autoDuration);
    // The attenuated curve starts fast and slows down: halfway through the time, k is 1 - 0.5^3 =
    // 0.875 instead of 0.5.
    float k = _autoAttenuated ? 1.0f - std::pow(1.0f - t, 3.0f) : t;
    // The last step takes the target itself rather than a rounded sum, so the exact tests for the
    // end events can match.
    Vec2 p = t >= 1.0f ? _autoTarget : _autoStart + (_autoTarget - _autoStart) * k;
    // Cleared before the move, so that a scroll started by a handler during it is not wiped out
    // afterwards.
    if (t >= 1.0f) _autoScrolling = false;
    RefGuard self(this);
    moveContainerTo(p, false);
    // Read again after the move: a handler that stopped the scroll midway also leads to the end
    // event, and one that started a new scroll holds it back.
    if (!_autoScrolling) send(EventType::AUTOSCROLL_ENDED);
}

void ScrollView::cleanup() {
    Layout::cleanup();
    _autoScrolling = false;
    // Cleanup drops the per-frame update; a view added again gets it back. Only an explicit
    // unscheduleUpdate freezes the view for good.
    _rescheduleOnEnter = true;
}

void ScrollView::onEnter() {
    // Set by cleanup, so leaving and entering again without one does not touch the schedule.
    if (_rescheduleOnEnter) {
        _rescheduleOnEnter = false;
        scheduleUpdate();
    }
    Layout::onEnter();
}

// --- drags ---

float ScrollView::alongDirection(const Vec2& d) const {
    switch (_direction) {
        case Direction::HORIZONTAL:
            return std::fabs(d.x);
        case Direction::VERTICAL:
            return std::fabs(d.y);
        case Direction::BOTH:
            return d.length();
        case Direction::NONE:
            return 0;
    }
    return 0;
}

void ScrollView::beginDrag(Touch* touch) {
    // Retained: a drag whose end never reached the view is simply replaced by the next one.
    assignRetained(_dragTouch, touch);
    // Defaults for either route; the callers set their own values afterwards, so this call has to
    // come first.
    _dragChild = nullptr;
    _dragFromChild = false;
    _dragLast = touch->getLocation();
    _dragScrolling = false;
}

void ScrollView::dragTo(const Vec2& location) {
    Vec2 d = location - _dragLast;
    // Updated even when the step is then ignored, so movement across the scroll direction does not
    // pile up.
    _dragLast = location;
    if (_direction == Direction::HORIZONTAL || _direction == Direction::NONE) d.y = 0;
    if (_direction == Direction::VERTICAL || _direction == Direction::NONE) d.x = 0;
    if (d == Vec2::ZERO) return;
    // Only real movement along the direction takes over from a timed scroll; a finger resting on
    // the view leaves it running.
    _autoScrolling = false;
    Vec2 p = _inner->getPosition() + d;
    if (_bounce) {
        // Past an end the container follows at half speed, at most half the view away.
        Vec2 c = clampPosition(p);
        // The step that crosses an end is halved as a whole: from y -5 a step of 20 would reach
        // 15, past 0, so the container goes to -5 + 10 = 5. Steps back towards the range are
        // halved too, as long as they end outside it.
        if (p.x != c.x) p.x = _inner->getPositionX() + d.x / 2;
        if (p.y != c.y) p.y = _inner->getPositionY() + d.y / 2;
        Vec2 lo = minPosition();
        p.x = std::clamp(p.x, lo.x - _contentSize.width / 2, _contentSize.width / 2);
        p.y = std::clamp(p.y, lo.y - _contentSize.height / 2, _contentSize.height / 2);
    } else {
        p = clampPosition(p);
    }
    moveContainerTo(p, true);
}

void ScrollView::endDrag() {
    safeRelease(_dragTouch);
    _dragChild = nullptr;
    _dragFromChild = false;
    _dragScrolling = false;
    Vec2 c = clampPosition(_inner->getPosition());
    // Within the range the clamped position equals the current one and nothing starts, so an
    // ordinary drag ends without AUTOSCROLL_ENDED.
    if (c != _inner->getPosition()) startAutoScroll(c, kBounceBackSeconds, true);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    Layout::interceptTouchEvent(type, sender, touch);
    if (!_touchEnabled || !_enabled) return;
    switch (type) {
        case TouchEventType::BEGAN:
            beginDrag(touch);
            _dragChild = sender;
            _dragFromChild = true;
            break;
        case TouchEventType::MOVED:
            if (touch != _dragTouch || !_dragFromChild) return;
            if (!_dragScrolling) {
                // Measured from where the touch began, not from the last step. Until it is passed
                // the child keeps the touch; after that _dragScrolling stays set, so moving back
                // near the start does not undo the drag.
                if (alongDirection(touch->getLocation() - touch->getStartLocation()) <= kChildCancelDistance)
                    return;
                _dragScrolling = true;
                RefGuard keep(this);
                if (Widget* child = _dragChild) {
                    // Forgotten before the call, so the child is cancelled once per drag.
                    _dragChild = nullptr;
                    child->cancelTouch();
                }
            }
            // Earlier moves returned before updating _dragLast, so the first step covers the whole
            // distance since the touch began and the container catches up with the finger.
            dragTo(touch->getLocation());
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            // Other fingers are ignored; only the touch that opened the drag closes it.
            if (touch == _dragTouch && _dragFromChild) endDrag();
            break;
    }
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    if (!Layout::onTouchBegan(touch, event)) return false;
    // A child that does not swallow already handed us this touch.
    if (touch != _dragTouch || !_dragFromChild) {
        // A touch on the view itself has no child to protect, so it scrolls from the first
        // movement without a threshold.
        beginDrag(touch);
        _dragScrolling = true;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    // A touch that came through a child is already moved by interceptTouchEvent; without the
    // second test it would move the container twice.
    if (touch == _dragTouch && !_dragFromChild) dragTo(touch->getLocation());
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    if (touch == _dragTouch && !_dragFromChild) endDrag();
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    // A cancelled drag settles like a finished one, so an over-dragged container still comes back.
    if (touch == _dragTouch && !_dragFromChild) endDrag();
}

}  // namespace eng::ui
