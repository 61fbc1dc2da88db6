/*
 * Declares an armature with its own touch area, drag settings and a single event callback. The
 * owner creates it with a rectangle, sets the callback and may switch on dragging; the touch
 * handlers, wired up in init, read these settings at each event. The debug layer draws the
 * rectangle so that it can be checked by eye.
 */
#pragma once

#include <functional>
#include <string>

#include "armature/Armature.h"
#include "base/Geometry.h"

namespace eng {
class Event;
class EventListenerTouchOneByOne;
class LayerColor;
class Touch;
}  // namespace eng

// A skeletal armature that answers touches inside a fixed rectangle of its own (armature)
// space, not inside its drawn bounds, which change with every animation frame.
class CGArmature : public eng::Armature {
public:
    // A claimed touch sends BEGAN first and closes with ENDED plus one of ENDED_INSIDE or
    // ENDED_OUTSIDE, or with CANCELED alone. LONG_TOUCH comes at most once between them, and MOVED
    // only while dragAble is on.
    enum class TouchEventType : int {
        BEGAN = 0,
        LONG_TOUCH = 1,
        MOVED = 2,
        ENDED = 3,
        ENDED_INSIDE = 4,
        ENDED_OUTSIDE = 5,
        CANCELED = 6,
    };
    using TouchCallback = std::function<void(CGArmature*, TouchEventType)>;

    // The export defining `name` must already be loaded into the armature data.
    static CGArmature* create(const std::string& name, eng::Rect touchRect);
    ~CGArmature() override;

    using eng::Armature::init;
    // The using line above keeps the base class's init overloads visible, which this declaration
    // would otherwise hide.
    virtual bool init(const std::string& name, eng::Rect touchRect);
    virtual bool getNeedAdjustPostion() const { return needAdjustPostion; }
    virtual void setNeedAdjustPostion(bool on) { needAdjustPostion = on; }
    virtual eng::Vec2 getDragPoint() const { return dragPoint; }
    virtual void setDragPoint(eng::Vec2 p) { dragPoint = p; }
    virtual bool getDragAble() const { return dragAble; }
    virtual void setDragAble(bool on) { dragAble = on; }
    virtual std::string getData() const { return data; }
    virtual void setData(std::string d) { data = std::move(d); }

    // Also moves and resizes the debug layer while debug mode is on.
    void setTouchRect(eng::Rect rect);
    eng::Rect getTouchRect() const { return touchRect; }
    void setDebugMode(bool on);
    void initDebugLayer();
    eng::LayerColor* getDebugLayer() const { return debugLayer; }

    // Holds one callback; a new one replaces the last, and an empty one silences the events.
    void setTouchEventCallBack(const TouchCallback& cb) { touchCallback = cb; }
    void setAdjustPosOffset(float top, float bottom, float left, float right);
    void adjustPostion();

    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);
    void onTouchCancelled(eng::Touch* touch, eng::Event* event);
    void longTouchCall(float dt);

private:
    void send(TouchEventType type);
    bool inTouchRect(eng::Touch* touch) const;
    void stopLongTouch();

    TouchCallback touchCallback;
    bool debugMode = false;
    eng::LayerColor* debugLayer = nullptr;  // a child of the armature
    bool needAdjustPostion = false;
    // How far the armature may stick out past each screen edge before adjustPostion pulls it back.
    float offsetTop = 0, offsetBottom = 0, offsetLeft = 0, offsetRight = 0;
    eng::EventListenerTouchOneByOne* touchListener = nullptr;
    eng::Rect touchRect;
    // A fraction of the content size, as an anchor is. The value (-1, -1) means no drag point: the
    // armature then moves by the finger's delta and keeps its grip where it was touched.
    eng::Vec2 dragPoint{-1, -1};
    bool dragAble = false;
    std::string data;
};
