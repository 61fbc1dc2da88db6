#pragma once

#include <functional>

#include "ui/Layout.h"

namespace eng::ui {

// A clipped window onto a larger inner container. Children added to the view go into the
// container. Drags move the container (a drag that starts on a button inside scrolls too, and
// the button is cancelled once the finger has gone 10 points along the scroll direction);
// scrollTo* moves it over time, driven by the view's per-frame update. Touch-enabled.
class ScrollView : public Layout {
public:
    enum class Direction { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class EventType {
        CONTAINER_MOVED = 0,  // every change of the container's position, by drag or by code
        SCROLLING = 1,        // a drag moved it
        SCROLL_TO_TOP = 2,    // it came to rest against an edge
        SCROLL_TO_BOTTOM = 3,
        SCROLL_TO_LEFT = 4,
        SCROLL_TO_RIGHT = 5,
        AUTOSCROLL_ENDED = 6,
    };
    using ScrollViewCallback = std::function<void(Ref* sender, EventType type)>;

    // How far (points, along the scroll direction) a drag that began on a child goes before it
    // scrolls the view and cancels the child's touch.
    static constexpr float kChildCancelDistance = 10.0f;

    ScrollView();
    ~ScrollView() override;
    static ScrollView* create();
    bool init() override;

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void removeAllChildren() override { removeAllChildrenWithCleanup(true); }
    Layout* getInnerContainer() const { return _inner; }

    void setContentSize(const Size& size) override;
    // Never smaller than the view: a smaller size is taken as the view's size.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // Clamped to the scroll range; raises CONTAINER_MOVED when the position changes.
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    void setDirection(Direction d) { _direction = d; }
    Direction getDirection() const { return _direction; }
    void setBounceEnabled(bool on) { _bounce = on; }
    bool isBounceEnabled() const { return _bounce; }
    void setScrollBarEnabled(bool on) { _scrollBar = on; }
    bool isScrollBarEnabled() const { return _scrollBar; }

    // Moves to an end over `seconds`; attenuated slows down towards the end. Zero jumps.
    void scrollToTop(float seconds, bool attenuated);
    void scrollToBottom(float seconds, bool attenuated);
    void scrollToLeft(float seconds, bool attenuated);
    void scrollToRight(float seconds, bool attenuated);
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    bool isAutoScrolling() const { return _autoScrolling; }
    void stopAutoScroll() { _autoScrolling = false; }

    // One listener: a new one replaces the previous.
    void addEventListener(const ScrollViewCallback& callback) { _callback = callback; }

    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    void update(float dt) override;
    void onEnter() override;
    void cleanup() override;

protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

private:
    // The lowest position the container may take; the highest is (0, 0).
    Vec2 minPosition() const;
    Vec2 clampPosition(const Vec2& p) const;
    // Moves the container, raising CONTAINER_MOVED (then SCROLLING for a drag, then the edges it
    // reached) when it moves.
    void moveContainerTo(const Vec2& p, bool dragged);
    void startAutoScroll(const Vec2& target, float seconds, bool attenuated);
    void beginDrag(Touch* touch);
    void dragTo(const Vec2& location);
    void endDrag();
    float alongDirection(const Vec2& delta) const;
    void send(EventType type);

    Layout* _inner = nullptr;  // a child of the view
    Direction _direction = Direction::VERTICAL;
    bool _bounce = false;
    bool _scrollBar = true;
    ScrollViewCallback _callback;

    // The drag in progress: a touch of the view itself, or of a child (intercepted).
    Touch* _dragTouch = nullptr;   // retained while the drag lasts
    Widget* _dragChild = nullptr;  // the child whose touch it is, until it is cancelled
    bool _dragFromChild = false;
    bool _dragScrolling = false;
    Vec2 _dragLast;

    bool _autoScrolling = false;
    Vec2 _autoStart, _autoTarget;
    float _autoDuration = 0, _autoElapsed = 0;
    bool _autoAttenuated = false;
    bool _rescheduleOnEnter = false;
};

}  // namespace eng::ui
