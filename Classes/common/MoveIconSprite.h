/*
 * Declares a draggable sprite with two event streams, one for the finger and one for target
 * rectangles. Targets are registered as plain rectangles, nodes or bones and end up in one list of
 * world rectangles, whose indexes are the ids passed to the rectangle callback. The drag settings
 * decide how the icon moves, and the response settings decide which of its points is tested and
 * how often a repeated event is sent.
 */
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
class Touch;
}  // namespace eng

// The icon dragged out of an item grid onto a target. While its event flag is on it follows
// every touch of the screen, shown or not, so that it is already under the finger when the owner
// shows it; it never swallows, so the grid below keeps the touch.
class MoveIconSprite : public eng::Sprite {
public:
    enum class TouchEventType : int {
        BEGAN = 0,  // never sent
        MOVED = 1,
        ENDED = 2,
        ENDED_INSIDE = 3,
        ENDED_OUTSIDE = 4,
        CANCELED = 5,
    };
    // ENTER precedes the first MOVE_IN, RESPONSE repeats while the icon keeps moving inside, and
    // END_IN is sent on release over a target.
    enum class RectEventType : int {
        ENTER = 0,
        MOVE_IN = 1,
        RESPONSE = 2,
        END_IN = 3,
        LEAVE = 4,
    };
    using TouchCallback = std::function<void(MoveIconSprite*, TouchEventType)>;
    using RectCallback = std::function<void(MoveIconSprite*, int, RectEventType)>;

    static MoveIconSprite* create(const std::string& file);
    ~MoveIconSprite() override;

    virtual eng::Vec2 getDragPoint() const { return dragPoint; }
    // Given in fractions of the icon's size, like an anchor point; (-1, -1) switches back to
    // following the finger's delta.
    virtual void setDragPoint(eng::Vec2 p) { dragPoint = p; }
    virtual bool getDragAble() const { return dragAble; }
    // When off, no MOVED and no walk through targets is reported, but the end of a touch still is.
    virtual void setDragAble(bool on) { dragAble = on; }
    virtual std::string getData() const { return data; }
    virtual void setData(std::string d) { data = std::move(d); }
    virtual bool getEventAble() const { return eventAble; }
    virtual void setEventAble(bool on) { eventAble = on; }
    virtual int getResponsCount() const { return responsCount; }
    // The number of moves inside a target to pass over before each RESPONSE; 0 sends one on every
    // move.
    virtual void setResponsCount(int n) { responsCount = n; }
    virtual eng::Vec2 getResponsePoint() const { return responsePoint; }
    // To be set after the icon has entered the stage, as onEnter resets it to the anchor point.
    virtual void setResponsePoint(eng::Vec2 p) { responsePoint = p; }

    using eng::Sprite::init;
    virtual bool init(const std::string& file);
    void onEnter() override;
    void onExit() override;

    bool touchBegan(eng::Touch* touch, eng::Event* event);
    void touchMoved(eng::Touch* touch, eng::Event* event);
    void touchEnded(eng::Touch* touch, eng::Event* event);
    void touchCanceled(eng::Touch* touch, eng::Event* event);

    void setTouchEventCallBack(const TouchCallback& cb) { touchCallback = cb; }
    void setRectEventCallBack(const RectCallback& cb) { rectCallback = cb; }

    eng::Vec2 getJudgePosition() const;
    // Takes a world point and returns the first matching id, or -1; where targets overlap, the one
    // added earlier wins.
    int isInRect(eng::Vec2 point) const;
    bool isContainRect(const eng::Rect& rect) const;
    void addResponseRect(const eng::Rect& rect);
    // A node whose rectangle is already listed is not recorded, so getRectNodeById does not find
    // it.
    void addResponseRectByNode(eng::Node* node);
    void addResponseRectByBone(eng::Bone* bone);
    void removeAllRect();
    // Ids above the removed one drop by one; an id out of range is ignored.
    void removeRectById(int id);
    // Null for a target added as a rectangle or from a bone, as those store no node.
    eng::Node* getRectNodeById(int id) const;
    void removeRectNodeById(int id);
    const std::vector<eng::Rect>& getResponseRects() const { return responseRects; }

private:
    void sendTouch(TouchEventType type);
    void sendRect(int id, RectEventType type);

    TouchCallback touchCallback;
    eng::Vec2 dragPoint{-1, -1};
    bool dragAble = true;
    std::string data;
    bool eventAble = true;
    eng::EventListenerTouchOneByOne* touchListener = nullptr;
    RectCallback rectCallback;
    int responsCount = 0;
    eng::Vec2 responsePoint;
    // inRect tells whether an ENTER still awaits its LEAVE; currentRectId has meaning only while
    // it is true.
    bool inRect = false;
    int currentRectId = -1;
    // Counts moves inside targets since the last RESPONSE; responsCount is the limit it is
    // compared with.
    int respondCount = 0;
    eng::Vec2 parentWorldOrigin;
    // In world space; rectNodes uses the indexes of this list as keys, so both must change
    // together.
    std::vector<eng::Rect> responseRects;
    std::map<int, eng::Node*> rectNodes;  // not retained
};
