#pragma once

#include <functional>
#include <string>

#include "base/Geometry.h"
#include "common/DraggableSprite.h"

namespace eng {
class Event;
class Image;
class Touch;
}  // namespace eng

// The game's touchable picture: claims touches on its bounding box (or only on opaque pixels),
// can be dragged, pulls itself back on screen, and watches numbered target rectangles in world
// space. Every decision is left to the owner's two callbacks.
class CGSprite : public DraggableSprite {
public:
    enum class TouchEventType : int {
        BEGAN = 0,
        CLICK = 1,
        LONG_TOUCH = 2,
        MOVED = 3,
        ENDED = 4,
        ENDED_INSIDE = 5,
        ENDED_OUTSIDE = 6,
        CANCELED = 7,
    };
    using RectEventType = TargetRects::Event;
    using TouchCallback = std::function<void(CGSprite*, TouchEventType, eng::Touch*)>;
    using RectCallback = std::function<void(CGSprite*, int, RectEventType)>;

    static CGSprite* create(const std::string& file);
    ~CGSprite() override;

    virtual bool getNeedAdjustPostion() const { return needAdjustPostion; }
    virtual void setNeedAdjustPostion(bool on) { needAdjustPostion = on; }
    virtual eng::Vec2 getOriginPos() const { return originPos; }
    virtual void setOriginPos(eng::Vec2 p) { originPos = p; }
    virtual bool getPixelAble() const { return pixelAble; }
    virtual void setPixelAble(bool on) { pixelAble = on; }
    virtual float getCloseDistance() const { return closeDistance; }
    virtual void setCloseDistance(float d) { closeDistance = d; }

    using eng::Sprite::init;
    virtual bool init(const std::string& file);

    void initImageData(const std::string& file);
    void setTextureAndImage(const std::string& file);
    bool isTouchInImage(eng::Vec2 point);

    bool touchBegan(eng::Touch* touch, eng::Event* event) override;
    void touchMoved(eng::Touch* touch, eng::Event* event) override;
    void touchEnded(eng::Touch* touch, eng::Event* event) override;
    void touchCanceled(eng::Touch* touch, eng::Event* event) override;
    void longTouchCall(float dt);
    void clickCall(float dt);

    void setAdjustPosOffset(float top, float bottom, float left, float right);
    void adjustPostion();

    using DraggableSprite::isContainRect;
    // The first target whose centre is within the close distance of the sprite's centre; -1.
    int isContainRect() const;
    void checkRectCloseEvent();
    void clearCloseJudge() { targets.clearNear(); }

    void setTouchEventCallBack(const TouchCallback& cb) { touchCallback = cb; }
    void setRectEventCallBack(const RectCallback& cb) { rectCallback = cb; }

    // Where the pull-back puts a node that stands out beyond the screen by more than the given
    // tolerances; its position unchanged on the axes where it does not.
    static eng::Vec2 pulledBackPosition(const eng::Node* node, const eng::Size& visible, float top,
                                        float bottom, float left, float right);
    // The pixel test of the touch classes: the point in node space, one pixel per content point.
    static bool isOpaqueAt(const eng::Image* image, const eng::Size& contentSize, eng::Vec2 point,
                           int minAlpha);

private:
    void sendTouch(TouchEventType type, eng::Touch* touch);
    void sendRect(int id, RectEventType type);
    eng::Vec2 toParentSpace(const eng::Vec2& world) const;
    eng::Vec2 boxCentre() const;

    TouchCallback touchCallback;
    bool needAdjustPostion = false;
    eng::Vec2 originPos;
    eng::Image* hitImage = nullptr;
    bool pixelAble = false;
    eng::Size visibleSize;
    float offsetTop = 0, offsetBottom = 0, offsetLeft = 0, offsetRight = 0;
    bool touchFinished = false;
    eng::Vec2 touchStartPos;
    RectCallback rectCallback;
    float closeDistance = 50;
};
