#pragma once

#include <functional>
#include <map>
#include <vector>

#include "base/Geometry.h"

namespace eng {
class Bone;
class Node;
}  // namespace eng

// The numbered target rectangles of a dragged picture, in world space, and how the picture walks
// through them. A target's id is its index; a target taken from a node remembers the node (not
// retained). What was entered and reported near lives across touches, so a drag that starts
// inside a target goes on in it without a new entry.
class TargetRects {
public:
    // What a dragged picture reports about its targets; only the touch sprite has the near pair.
    enum class Event : int {
        ENTER = 0,
        MOVE_IN = 1,
        RESPONSE = 2,
        END_IN = 3,
        LEAVE = 4,
        CLOSE = 5,
        CLOSE_LEAVE = 6,
    };
    using Send = std::function<void(int id, Event event)>;

    // First target (in list order) that holds the point, edges included; -1 for none.
    int indexAt(eng::Vec2 point) const;
    // First target whose centre lies within the distance of the point; -1 for none.
    int indexNear(eng::Vec2 point, float distance) const;
    bool contains(const eng::Rect& rect) const;

    // Each appends unless an equal target is there, and answers whether it did; only the plain
    // form logs a duplicate. The node's target is its content box in the world; the bone's is its
    // display's box at the bone's setup scale (logged and skipped for a bone without a display).
    bool add(const eng::Rect& rect);
    bool addNode(eng::Node* node);
    bool addBone(eng::Bone* bone);
    // Empties the list and forgets what was entered or near.
    void clear();
    // Later ids move down by one, with their nodes, so ids stay indexes; an entered or near
    // target that goes is forgotten. An id outside the list changes nothing.
    void remove(int id);
    eng::Node* nodeAt(int id) const;
    void forgetNode(int id);
    const std::vector<eng::Rect>& rects() const { return _rects; }

    // A move of the picture, its judge point now at `point`: ENTER the first time it is inside
    // a target, MOVE_IN for every move inside, RESPONSE for every (responseCount + 1)-th of
    // them, LEAVE once it is in none. Passing straight into a touching target sends MOVE_IN with
    // the new id and no LEAVE/ENTER.
    void follow(eng::Vec2 point, int responseCount, const Send& send);
    // The near test, latched: CLOSE once when the centre comes within the distance of a target,
    // CLOSE_LEAVE (with the latched id) once none is near any more.
    void followNear(eng::Vec2 centre, float distance, const Send& send);
    // The next near test may send CLOSE again.
    void clearNear() { _closeState = false; }

    // A node's content box in the world, as a target is taken from it.
    static eng::Rect worldRectOf(const eng::Node* node);

private:
    bool append(const eng::Rect& rect);

    std::vector<eng::Rect> _rects;
    std::map<int, eng::Node*> _nodes;  // not retained
    bool _inRect = false;
    int _enteredId = -1;
    int _moveCount = 0;
    bool _closeState = false;
    int _closeId = -1;
};
