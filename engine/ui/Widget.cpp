/*
 * Gives nodes touch handling, alignment to a resizing parent, and textured drawing. A touch enters
 * through the listener made in setTouchEnabled; onTouchBegan decides whether to claim it, and
 * later events count only for that claimed touch. Widget ancestors hear of each step before the
 * widget's own callback does, so one of them can take the touch over with cancelTouch. Layout
 * works from a recorded design position and size: markDesigned stores them, and doLayout derives
 * the current placement from them down the tree.
 */
#include "ui/Widget.h"

#include "base/Log.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"
#include "platform/FileUtils.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"

namespace eng::ui {

Widget::Widget() {
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Widget::~Widget() {
    // The listener's functions hold a bare pointer to this widget. They are cleared as well as
    // unregistered, so a listener that something else still retains can't call into a destroyed
    // widget.
    if (_touchListener) {
        if (auto* d = Director::getInstance()->getEventDispatcher()) d->removeEventListener(_touchListener);
        _touchListener->onTouchBegan = nullptr;
        _touchListener->onTouchMoved = nullptr;
        _touchListener->onTouchEnded = nullptr;
        _touchListener->onTouchCancelled = nullptr;
        safeRelease(_touchListener);
    }
}

Widget* Widget::create() {
    return createAutoreleased<Widget>();
}

bool Widget::init() {
    return Node::init();
}

// --- touch ---

void Widget::setTouchEnabled(bool on) {
    // Turning touch off only clears the flag, which onTouchBegan reads for new touches.
    _touchEnabled = on;
    if (!on) return;
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    // The listener stays once made: a touch this widget claimed still ends here even when the
    // widget stops taking new ones. It is made again only if the dispatcher dropped it.
    if (_touchListener && dispatcher->isRegistered(_touchListener)) return;
    safeRelease(_touchListener);
    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->retain();
    _touchListener->setSwallowTouches(_swallowTouches);
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Widget::setEnabled(bool on) {
    if (_enabled == on) return;
    _enabled = on;
    onEnabledChanged();
}

void Widget::setSwallowTouches(bool on) {
    _swallowTouches = on;
    if (_touchListener) _touchListener->setSwallowTouches(on);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // A widget without area is never hit, and as a clipping ancestor it hides its whole content
    // from touches.
    if (_contentSize.width <= 0 || _contentSize.height <= 0) return false;
    Rect world = getNodeToWorldTransform().apply(Rect(0, 0, _contentSize.width, _contentSize.height));
    return world.containsPoint(worldPoint);
}

bool Widget::isAncestorsVisible() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Widget::isClippedAway(const Vec2& worldPoint) const {
    // Starts at the parent, as a widget's own clipping concerns only its children. One clipping
    // ancestor that misses the point is enough.
    for (Node* n = getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (w && w->isClippingChildren() && !w->hitTest(worldPoint)) return true;
    }
    return false;
}

Widget* Widget::getWidgetParent() const {
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    return nullptr;
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!_propagateTouchEvents) return;
    // The sender stays the widget that was touched, however far up the event travels. An override
    // such as a scroll view's decides what to do with it.
    if (Widget* up = getWidgetParent()) up->interceptTouchEvent(type, sender, touch);
}

void Widget::propagate(TouchEventType type, Touch* touch) {
    if (!_propagateTouchEvents) return;
    if (Widget* up = getWidgetParent()) up->interceptTouchEvent(type, this, touch);
}

void Widget::cancelTouch() {
    if (!_activeTouch || _touchCancelled) return;
    // _activeTouch stays set: the widget's own callback gets nothing more after this CANCELED, but
    // moves and the end of the touch still go to the ancestors, which a scroll view needs to
    // follow the drag. Setting the flag first makes a nested or repeated call do nothing.
    _touchCancelled = true;
    setHighlighted(false);
    cancelUpEvent();
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    if (!_touchEnabled || !_enabled || !isAncestorsVisible()) return false;
    Vec2 p = touch->getLocation();
    if (isClippedAway(p) || !hitTest(p)) return false;
    // The touch is recorded before anyone is told about it, because cancelTouch does nothing
    // without an active touch.
    _activeTouch = touch;
    _touchCancelled = false;
    _touchBeganPosition = _touchMovePosition = p;
    setHighlighted(true);
    propagate(TouchEventType::BEGAN, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (touch != _activeTouch) return;
    _touchMovePosition = touch->getLocation();
    // The ancestor goes first: a scroll view that starts scrolling cancels this touch, and the
    // widget then reports no move after its CANCELED.
    propagate(TouchEventType::MOVED, touch);
    if (_touchCancelled) return;
    // The highlight follows the finger: it goes off when the finger slides out and comes back when
    // it returns, while the touch stays claimed.
    setHighlighted(hitTest(_touchMovePosition));
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (touch != _activeTouch) return;
    _touchEndPosition = touch->getLocation();
    // The flag is copied and the touch cleared before the ancestors hear of the end. A cancelTouch
    // from one of them then finds no active touch, so the widget can't report a CANCELED and then
    // a second ending.
    bool cancelled = _touchCancelled;
    _activeTouch = nullptr;
    _touchCancelled = false;
    propagate(TouchEventType::ENDED, touch);
    if (cancelled) return;
    // No visibility test here: a widget hidden during its touch still reports how it ended.
    bool inside = hitTest(_touchEndPosition);
    // Must come before the callback, which may drop the last outside reference to this widget;
    // nothing here touches a member afterwards.
    setHighlighted(false);
    if (inside)
        releaseUpEvent();
    else
        cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (touch != _activeTouch) return;
    _touchEndPosition = touch->getLocation();
    // As in onTouchEnded, a touch already cancelled by an ancestor has sent its CANCELED and is
    // not reported twice.
    bool cancelled = _touchCancelled;
    _activeTouch = nullptr;
    _touchCancelled = false;
    propagate(TouchEventType::CANCELED, touch);
    if (cancelled) return;
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::pushDownEvent() {
    sendTouchEvent(TouchEventType::BEGAN);
}
void Widget::moveEvent() {
    sendTouchEvent(TouchEventType::MOVED);
}
void Widget::releaseUpEvent() {
    sendTouchEvent(TouchEventType::ENDED);
}
void Widget::cancelUpEvent() {
    sendTouchEvent(TouchEventType::CANCELED);
}

void Widget::sendTouchEvent(TouchEventType type) {
    if (!_touchCallback) return;
    // Keeps the widget alive if the callback removes it from its parent.
    RefGuard self(this);
    // A copy: the callback may replace itself while it runs.
    TouchEventCallback callback = _touchCallback;
    callback(this, type);
}

void Widget::setHighlighted(bool on) {
    if (_highlighted == on) return;
    _highlighted = on;
    onHighlightChanged();
}

// --- size and layout ---

void Widget::setAutoSize(bool on) {
    _autoSize = on;
    // Turning it on resizes at once; turning it off leaves the present size.
    if (on) adaptSizeToContent();
}

void Widget::setLayoutAlign(Align horizontal, Align vertical) {
    _alignH = horizontal;
    _alignV = vertical;
    // The present position and size become the design, so set both before the alignment.
    markDesigned();
}

void Widget::markDesigned() {
    _designed = true;
    _designPosition = _position;
    _designSize = _contentSize;
    _layoutOffset = Vec2::ZERO;
}

namespace {
// Where an aligned edge or centre moves, and how much the length grows, when the parent grows by d.
void follow(Widget::Align align, float d, float anchor, float& offset, float& grow) {
    // For d = 20, Center moves by 10 and End by 20. Stretch with anchor 0.5 moves by 10 and grows
    // by 20: a child from 0 to 100 then spans 0 to 120, its start edge and far margin unchanged.
    switch (align) {
        case Widget::Align::None:
        case Widget::Align::Start:
            offset = 0;
            grow = 0;
            break;
        case Widget::Align::Center:
            offset = d / 2;
            grow = 0;
            break;
        case Widget::Align::End:
            offset = d;
            grow = 0;
            break;
        case Widget::Align::Stretch:
            offset = anchor * d;
            grow = d;
            break;
    }
}
}  // namespace

void Widget::doLayout() {
    // The first pass over a widget without a design only records one; its children move from the
    // next pass on.
    if (!_designed) {
        markDesigned();
        return;
    }
    // Growth is measured from the design size, not from the last pass, so repeated passes don't
    // add up. A parent designed 400 wide and now 480 puts a centred child designed at x = 200 at
    // 240 each time.
    float dw = _contentSize.width - _designSize.width;
    float dh = _contentSize.height - _designSize.height;
    // A copy, so the loop holds even if a setter below changes the list of children.
    std::vector<Node*> kids = getChildren();
    for (Node* n : kids) {
        auto* w = dynamic_cast<Widget*>(n);
        if (!w || !w->_designed) continue;
        // A child aligned on neither axis is left alone, and the pass does not go down into it.
        if (w->_alignH == Align::None && w->_alignV == Align::None) continue;
        float ox = 0, gw = 0, oy = 0, gh = 0;
        follow(w->_alignH, dw, w->_anchorPoint.x, ox, gw);
        follow(w->_alignV, dh, w->_anchorPoint.y, oy, gh);
        w->_layoutOffset = Vec2(ox, oy);
        w->setPosition(w->_designPosition + w->_layoutOffset);
        if (w->_alignH == Align::Stretch || w->_alignV == Align::Stretch)
            w->setContentSize(Size(w->_designSize.width + gw, w->_designSize.height + gh));
        // Runs after the child has its new size, since its own children are placed by how far that
        // size is from its design.
        w->doLayout();
    }
}

// --- drawing ---

void Widget::drawTexture(Renderer* renderer, const AffineTransform& transform, uint8_t opacity,
                         Texture2D* texture) const {
    drawTexture(renderer, transform, opacity, texture, _contentSize);
}

void Widget::drawTexture(Renderer* renderer, const AffineTransform& transform, uint8_t opacity,
                         Texture2D* texture, const Size& size) const {
    if (!renderer || !texture) return;
    DrawQuad quad;
    quad.texture = texture;
    // The whole picture, in pixels; quad.size alone sets how large it is drawn, so the picture is
    // scaled to fit.
    quad.texRect = Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                        static_cast<float>(texture->getPixelsHigh()));
    quad.size = size;
    quad.transform = transform;
    quad.color = Color4B(getDisplayedColor(), opacity);
    renderer->drawQuad(quad);
}

Texture2D* Widget::loadPicture(const std::string& file) {
    // An empty name means no picture. drawTexture accepts the null and draws nothing.
    if (file.empty()) return nullptr;
    return TextureCache::getInstance()->addImage(file);
}

}  // namespace eng::ui
