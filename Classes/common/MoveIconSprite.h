#pragma once

#include <functional>
#include <string>

#include "common/DraggableSprite.h"

namespace eng {
class Event;
class Touch;
}  // namespace eng

// The icon dragged out of an item grid onto a target. While its event flag is on it follows
// every touch of the screen, shown or not, so that it is already under the finger when the owner
// shows it; it never swallows, so the grid below keeps the touch.
class MoveIconSprite : public DraggableSprite {
public:
    enum class TouchEventType : int {
        BEGAN = 0,  // never sent
        MOVED = 1,
        ENDED = 2,
        ENDED_INSIDE = 3,
        ENDED_OUTSIDE = 4,
        CANCELED = 5,
    };
    // Never CLOSE or CLOSE_LEAVE: the icon has no near test.
    using RectEventType = TargetRects::Event;
    using TouchCallback = std::function<void(MoveIconSprite*, TouchEventType)>;
    using RectCallback = std::function<void(MoveIconSprite*, int, RectEventType)>;

    static MoveIconSprite* create(const std::string& file);

    using eng::Sprite::init;
    virtual bool init(const std::string& file);

    bool touchBegan(eng::Touch* touch, eng::Event* event) override;
    void touchMoved(eng::Touch* touch, eng::Event* event) override;
    void touchEnded(eng::Touch* touch, eng::Event* event) override;
    void touchCanceled(eng::Touch* touch, eng::Event* event) override;

    void setTouchEventCallBack(const TouchCallback& cb) { touchCallback = cb; }
    void setRectEventCallBack(const RectCallback& cb) { rectCallback = cb; }

private:
    void sendTouch(TouchEventType type);
    void sendRect(int id, RectEventType type);

    TouchCallback touchCallback;
    RectCallback rectCallback;
};
