#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "node/Sprite.h"

namespace eng {
class Bone;
class Event;
class EventListenerTouchOneByOne;
class Image;
class Touch;
}  // namespace eng

// The game's touchable picture: claims touches on its bounding box (or only on opaque pixels),
// can be dragged, pulls itself back on screen, and watches numbered target rectangles in world
// space. Every decision is left to the owner's two callbacks.
class CGSprite : public eng::Sprite {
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
    enum class RectEventType : int {
        ENTER = 0,
        MOVE_IN = 1,
        RESPONSE = 2,
        END_IN = 3,
        LEAVE = 4,
        CLOSE = 5,
        CLOSE_LEAVE = 6,
    };
    using TouchCallback = std::function<void(CGSprite*, TouchEventType, eng::Touch*)>;
    using RectCallback = std::function<void(CGSprite*, int, RectEventType)>;

    static CGSprite* create(const std::string& file);
    ~CGSprite() override;

    virtual eng::Vec2 getDragPoint() const { return dragPoint; }
    virtual void setDragPoint(eng::Vec2 p) { dragPoint = p; }
    virtual bool getDragAble() const { return dragAble; }
    virtual void setDragAble(bool on) { dragAble = on; }
    virtual std::string getData() const { return data; }
    virtual void setData(std::string d) { data = std::move(d); }
    virtual bool getNeedAdjustPostion() const { return needAdjustPostion; }
    virtual void setNeedAdjustPostion(bool on) { needAdjustPostion = on; }
    virtual bool getEventAble() const { return eventAble; }
    virtual void setEventAble(bool on) { eventAble = on; }
    virtual eng::Vec2 getOriginPos() const { return originPos; }
    virtual void setOriginPos(eng::Vec2 p) { originPos = p; }
    virtual bool getPixelAble() const { return pixelAble; }
    virtual void setPixelAble(bool on) { pixelAble = on; }
    virtual int getResponsCount() const { return responsCount; }
    virtual void setResponsCount(int n) { responsCount = n; }
    virtual eng::Vec2 getResponsePoint() const { return responsePoint; }
    virtual void setResponsePoint(eng::Vec2 p) { responsePoint = p; }
    virtual float getCloseDistance() const { return closeDistance; }
    virtual void setCloseDistance(float d) { closeDistance = d; }

    using eng::Sprite::init;
    virtual bool init(const std::string& file);
    void onEnter() override;
    void onExit() override;

    void initImageData(const std::string& file);
    void setTextureAndImage(const std::string& file);
    bool isTouchInImage(eng::Vec2 point);

    bool touchBegan(eng::Touch* touch, eng::Event* event);
    void touchMoved(eng::Touch* touch, eng::Event* event);
    void touchEnded(eng::Touch* touch, eng::Event* event);
    void touchCanceled(eng::Touch* touch, eng::Event* event);
    void longTouchCall(float dt);
    void clickCall(float dt);

    void setAdjustPosOffset(float top, float bottom, float left, float right);
    void adjustPostion();

    eng::Vec2 getJudgePosition() const;
    int isInRect(eng::Vec2 point) const;
    bool isContainRect(const eng::Rect& rect) const;
    int isContainRect() const;
    void checkRectCloseEvent();
    void clearCloseJudge() { closeState = false; }

    void addResponseRect(const eng::Rect& rect);
    void addResponseRectByNode(eng::Node* node);
    void addResponseRectByBone(eng::Bone* bone);
    void removeAllRect();
    void removeRectById(int id);
    eng::Node* getRectNodeById(int id) const;
    void removeRectNodeById(int id);

    void setTouchEventCallBack(const TouchCallback& cb) { touchCallback = cb; }
    void setRectEventCallBack(const RectCallback& cb) { rectCallback = cb; }

    const std::vector<eng::Rect>& getResponseRects() const { return responseRects; }

    // Target geometry shared with the draggable icon. The bone form logs and answers false
    // when the bone shows no display node.
    static eng::Rect worldRectOfNode(const eng::Node* node);
    static bool worldRectOfBone(eng::Bone* bone, eng::Rect& out);
    static eng::Vec2 worldOriginOfParent(const eng::Node* node);
    // Where the pull-back puts a node that stands out beyond the screen by more than the given
    // tolerances; its position unchanged on the axes where it does not.
    static eng::Vec2 pulledBackPosition(const eng::Node* node, const eng::Size& visible, float top,
                                        float bottom, float left, float right);
    // First rectangle (in list order) that holds the point, edges included; -1 for none.
    static int indexOfRectContaining(const std::vector<eng::Rect>& rects, eng::Vec2 point);
    // How a dragged node walks into, through and out of its target rectangles (`hit` is the one
    // under it, or -1): one rule for the touch sprite and the draggable icon, each with its own
    // event values.
    template <class Event, class Send>
    static void followTargets(int hit, bool& inRect, int& currentRectId, int& moveCount, int responsCount,
                              Send&& send) {
        if (hit >= 0) {
            if (!inRect) {
                currentRectId = hit;
                send(hit, Event::ENTER);
                inRect = true;
            }
            send(hit, Event::MOVE_IN);
            if (moveCount++ >= responsCount) {
                moveCount = 0;
                send(hit, Event::RESPONSE);
            }
        } else if (inRect) {
            send(currentRectId, Event::LEAVE);
            inRect = false;
        }
    }
    // Erases the node entry of a removed target and moves the entries above it down by one, so
    // that ids stay equal to list indexes.
    static void renumberRectNodes(std::map<int, eng::Node*>& nodes, int removedId);
    // The pixel test of the touch classes: the point in node space, one pixel per content point.
    static bool isOpaqueAt(const eng::Image* image, const eng::Size& contentSize, eng::Vec2 point,
                           int minAlpha);

private:
    void sendTouch(TouchEventType type, eng::Touch* touch);
    void sendRect(int id, RectEventType type);
    eng::Vec2 toParentSpace(const eng::Vec2& world) const;
    void placeAtDragPoint(const eng::Vec2& finger);
    // Drops latched ids that no longer name a target, so later events never carry them.
    void forgetRect(int id);

    TouchCallback touchCallback;
    eng::Vec2 dragPoint{-1, -1};
    bool dragAble = true;
    std::string data;
    bool needAdjustPostion = false;
    bool eventAble = true;
    eng::Vec2 originPos;
    eng::Image* hitImage = nullptr;
    bool pixelAble = false;
    eng::EventListenerTouchOneByOne* touchListener = nullptr;
    eng::Size visibleSize;
    float offsetTop = 0, offsetBottom = 0, offsetLeft = 0, offsetRight = 0;
    bool touchFinished = false;
    eng::Vec2 touchStartPos;
    RectCallback rectCallback;
    int responsCount = 0;
    eng::Vec2 responsePoint;
    float closeDistance = 50;
    bool inRect = false;
    int currentRectId = -1;
    bool closeState = false;
    int closeRectId = -1;
    int moveCount = 0;
    eng::Vec2 parentWorldOrigin;
    std::vector<eng::Rect> responseRects;
    std::map<int, eng::Node*> rectNodes;  // not retained
};
