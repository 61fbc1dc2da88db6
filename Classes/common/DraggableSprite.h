#pragma once

#include <string>
#include <vector>

#include "base/Geometry.h"
#include "common/TargetRects.h"
#include "node/Sprite.h"

namespace eng {
class Bone;
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace eng

// What the touch sprite and the draggable icon share: a picture that follows the finger (held at
// a drag point when one is set) and watches numbered target rectangles from a judge point, with
// one single-touch listener at scene-graph priority. Each derived class decides what a touch
// claims and which events it sends.
class DraggableSprite : public eng::Sprite {
public:
    ~DraggableSprite() override;

    virtual eng::Vec2 getDragPoint() const { return dragPoint; }
    virtual void setDragPoint(eng::Vec2 p) { dragPoint = p; }
    virtual bool getDragAble() const { return dragAble; }
    virtual void setDragAble(bool on) { dragAble = on; }
    virtual std::string getData() const { return data; }
    virtual void setData(std::string d) { data = std::move(d); }
    virtual bool getEventAble() const { return eventAble; }
    virtual void setEventAble(bool on) { eventAble = on; }
    virtual int getResponsCount() const { return responsCount; }
    virtual void setResponsCount(int n) { responsCount = n; }
    virtual eng::Vec2 getResponsePoint() const { return responsePoint; }
    virtual void setResponsePoint(eng::Vec2 p) { responsePoint = p; }

    // Takes the parent's world corner and resets the response point to the anchor point, on
    // every entry: owners set the response point after adding the picture to a running parent.
    void onEnter() override;
    void onExit() override;

    virtual bool touchBegan(eng::Touch* touch, eng::Event* event) = 0;
    virtual void touchMoved(eng::Touch* touch, eng::Event* event) = 0;
    virtual void touchEnded(eng::Touch* touch, eng::Event* event) = 0;
    virtual void touchCanceled(eng::Touch* touch, eng::Event* event) = 0;

    // The response point in world space.
    eng::Vec2 getJudgePosition() const;
    int isInRect(eng::Vec2 point) const { return targets.indexAt(point); }
    bool isContainRect(const eng::Rect& rect) const { return targets.contains(rect); }
    void addResponseRect(const eng::Rect& rect) { targets.add(rect); }
    void addResponseRectByNode(eng::Node* node);
    void addResponseRectByBone(eng::Bone* bone) { targets.addBone(bone); }
    void removeAllRect() { targets.clear(); }
    void removeRectById(int id) { targets.remove(id); }
    eng::Node* getRectNodeById(int id) const { return targets.nodeAt(id); }
    void removeRectNodeById(int id) { targets.forgetNode(id); }
    const std::vector<eng::Rect>& getResponseRects() const { return targets.rects(); }

protected:
    // The picture from the file, then the listener, swallowing or not, bound to the four
    // handlers. False, with nothing else done, when the picture cannot be made.
    bool initListening(const std::string& file, bool swallow);
    // The position that puts the drag point under the finger (a world point, used as a position
    // in the parent unchanged).
    void placeAtDragPoint(const eng::Vec2& finger);
    // A move: with a drag point the picture trails the finger by one move; without, it moves by
    // the touch's delta.
    void followFinger(const eng::Touch* touch);
    bool hasDragPoint() const { return dragPoint != eng::Vec2(-1, -1); }

    eng::Vec2 dragPoint{-1, -1};
    bool dragAble = true;
    std::string data;
    bool eventAble = true;
    eng::EventListenerTouchOneByOne* touchListener = nullptr;
    int responsCount = 0;
    eng::Vec2 responsePoint;
    eng::Vec2 parentWorldOrigin;
    TargetRects targets;
};
