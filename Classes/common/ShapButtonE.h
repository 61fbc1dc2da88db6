#pragma once

#include <functional>
#include <string>

#include "node/Sprite.h"

namespace eng {
class Event;
class EventListenerTouchOneByOne;
class Image;
class Touch;
}  // namespace eng

// A picture button that answers only where its picture is opaque. It never moves.
class ShapButtonE : public eng::Sprite {
public:
    // Inside and outside come in the opposite order from the touch sprite's; owners rely on it.
    enum class TouchEventType : int {
        BEGAN = 0,
        LONG_TOUCH = 1,
        MOVED = 2,
        ENDED = 3,
        ENDED_OUTSIDE = 4,
        ENDED_INSIDE = 5,
        CANCELED = 6,
    };
    using TouchCallback = std::function<void(ShapButtonE*, TouchEventType)>;

    static ShapButtonE* create(const std::string& file);
    ~ShapButtonE() override;

    virtual std::string getData() const { return data; }
    virtual void setData(std::string d) { data = std::move(d); }
    virtual float getLongTouchTime() const { return longTouchTime; }
    virtual void setLongTouchTime(float seconds) { longTouchTime = seconds; }

    using eng::Sprite::init;
    virtual bool init(const std::string& file);

    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);
    void onTouchCanceled(eng::Touch* touch, eng::Event* event);
    void longTouchCall(float dt);

    bool isTouchInImage(eng::Touch* touch);
    void initImageData(const std::string& file);
    void setTextureAndImageData(const std::string& file);

    // Assigned by the owner directly.
    TouchCallback touchCallback;

private:
    void send(TouchEventType type);
    bool endsInside(eng::Touch* touch) const;

    std::string data;
    float longTouchTime = 0.3f;
    eng::EventListenerTouchOneByOne* touchListener = nullptr;
    eng::Image* hitImage = nullptr;
};
