#pragma once

#include <functional>
#include <string>

#include "node/Node.h"

namespace eng {

class EventListenerTouchOneByOne;
class Event;
class Texture2D;

namespace ui {

// A node that can take touches as one unit. It listens through a single-touch listener at
// scene-graph priority, so widgets sit in the same front-most-first order as every other
// touch listener. A widget takes a touch only when it is touch-enabled, enabled and visible,
// every ancestor is visible, no clipping ancestor cuts the point away, and the point lies in
// its world box. It swallows what it takes unless told not to.
class Widget : public Node {
public:
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    using TouchEventCallback = std::function<void(Ref* sender, TouchEventType type)>;

    // How a child follows its parent's size in a layout pass: pinned to an edge, kept at the
    // same distance from the centre, or (Stretch) pinned to both edges so that it grows.
    enum class Align { None, Start, Center, End, Stretch };

    Widget();
    ~Widget() override;
    static Widget* create();
    bool init() override;

    // --- touch ---
    virtual void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return _touchEnabled; }
    virtual void setEnabled(bool on);
    bool isEnabled() const { return _enabled; }
    void setSwallowTouches(bool on);
    bool isSwallowTouches() const { return _swallowTouches; }
    // Whether touch events also go up to the nearest ancestor widget (a scroll view uses them
    // to scroll when a drag starts on a button inside it).
    void setPropagateTouchEvents(bool on) { _propagateTouchEvents = on; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    // One listener per widget: a new one replaces the previous; an empty function removes it.
    void addTouchEventListener(const TouchEventCallback& callback) { _touchCallback = callback; }
    bool isHighlighted() const { return _highlighted; }

    // The point (world) lies in this widget's world box.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // This widget and every ancestor are visible.
    bool isAncestorsVisible() const;
    // A clipping ancestor widget leaves the point outside its own box.
    bool isClippedAway(const Vec2& worldPoint) const;
    virtual bool isClippingChildren() const { return false; }

    // The nearest ancestor that is a widget, or null.
    Widget* getWidgetParent() const;
    // Called by a descendant widget with each of its touch events.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    // Cancels the touch this widget holds: it reports CANCELED and ignores the rest of the
    // touch. A scroll view calls it once a drag that started on this widget scrolls.
    void cancelTouch();

    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    // --- size and layout ---
    // Pictured widgets take the size of their picture while this is on (the default); a size
    // given by a layout document turns it off.
    void setAutoSize(bool on);
    bool isAutoSize() const { return _autoSize; }
    void setLayoutAlign(Align horizontal, Align vertical);
    Align getHorizontalAlign() const { return _alignH; }
    Align getVerticalAlign() const { return _alignV; }
    // Records the current position and size as the designed ones the layout pass starts from.
    void markDesigned();
    // Places every child widget after this widget's size changed from its designed size, then
    // lays the children out in turn.
    virtual void doLayout();
    // What the last layout pass added to the designed position; timelines keep it.
    const Vec2& getLayoutOffset() const { return _layoutOffset; }

protected:
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Hooks of the touch phases; the base sends the matching touch event.
    virtual void pushDownEvent();
    virtual void moveEvent();
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void onHighlightChanged() {}
    virtual void onEnabledChanged() {}
    // A pictured subclass adopts its picture's size here while auto size is on.
    virtual void adaptSizeToContent() {}

    void sendTouchEvent(TouchEventType type);
    void setHighlighted(bool on);
    void propagate(TouchEventType type, Touch* touch);
    // Draws a picture stretched over the content size, tinted and faded as this node is.
    void drawTexture(Renderer* renderer, const AffineTransform& transform, uint8_t opacity,
                     Texture2D* texture) const;
    void drawTexture(Renderer* renderer, const AffineTransform& transform, uint8_t opacity,
                     Texture2D* texture, const Size& size) const;
    // Loads a picture for a widget: null and one log line when it cannot.
    static Texture2D* loadPicture(const std::string& file);

    EventListenerTouchOneByOne* _touchListener = nullptr;  // retained
    TouchEventCallback _touchCallback;
    bool _touchEnabled = false;
    bool _enabled = true;
    bool _swallowTouches = true;
    bool _propagateTouchEvents = true;
    bool _highlighted = false;
    Touch* _activeTouch = nullptr;  // the touch this widget claimed, while it lasts
    bool _touchCancelled = false;
    Vec2 _touchBeganPosition, _touchMovePosition, _touchEndPosition;

    bool _autoSize = true;
    Align _alignH = Align::None, _alignV = Align::None;
    bool _designed = false;
    Vec2 _designPosition;
    Size _designSize;
    Vec2 _layoutOffset;
};

}  // namespace ui
}  // namespace eng
