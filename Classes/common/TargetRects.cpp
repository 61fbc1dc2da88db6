#include "common/TargetRects.h"

#include "armature/Bone.h"
#include "base/Log.h"
#include "node/Node.h"

using namespace eng;

Rect TargetRects::worldRectOf(const Node* node) {
    const Size& s = node->getContentSize();
    return node->getNodeToWorldTransform().apply(Rect(0, 0, s.width, s.height));
}

int TargetRects::indexAt(Vec2 point) const {
    for (size_t i = 0; i < _rects.size(); ++i)
        if (_rects[i].containsPoint(point)) return static_cast<int>(i);
    return -1;
}

int TargetRects::indexNear(Vec2 point, float distance) const {
    for (size_t i = 0; i < _rects.size(); ++i) {
        const Rect& r = _rects[i];
        if (point.distance(Vec2(r.getMidX(), r.getMidY())) <= distance) return static_cast<int>(i);
    }
    return -1;
}

bool TargetRects::contains(const Rect& rect) const {
    for (const Rect& r : _rects)
        if (r.equals(rect)) return true;
    return false;
}

bool TargetRects::append(const Rect& rect) {
    if (contains(rect)) return false;
    _rects.push_back(rect);
    return true;
}

bool TargetRects::add(const Rect& rect) {
    if (append(rect)) return true;
    log("This rect is already exist. Please do not add it again!");
    return false;
}

bool TargetRects::addNode(Node* node) {
    if (!node || !append(worldRectOf(node))) return false;
    _nodes[static_cast<int>(_rects.size()) - 1] = node;
    return true;
}

bool TargetRects::addBone(Bone* bone) {
    if (!bone) return false;
    const Node* display = bone->getDisplayRenderNode();
    if (!display) {
        log("addResponseRectByBone: bone \"%s\" shows no display node; no target added",
            bone->getName().c_str());
        return false;
    }
    const BoneData* setup = bone->getBoneData();
    const float sx = setup ? setup->scaleX : 1, sy = setup ? setup->scaleY : 1;
    const Size& s = display->getContentSize();
    return append(Rect(display->convertToWorldSpace(Vec2::ZERO), Size(s.width * sx, s.height * sy)));
}

void TargetRects::clear() {
    _rects.clear();
    _nodes.clear();
    _inRect = false;
    _closeState = false;
    _moveCount = 0;
}

void TargetRects::remove(int id) {
    if (id < 0 || id >= static_cast<int>(_rects.size())) return;
    _rects.erase(_rects.begin() + id);
    std::map<int, Node*> renumbered;
    for (const auto& [key, node] : _nodes) {
        if (key < id)
            renumbered[key] = node;
        else if (key > id)
            renumbered[key - 1] = node;
    }
    _nodes.swap(renumbered);
    // A latched id must keep naming the target it was taken from, or be dropped with it.
    if (_inRect && _enteredId == id) {
        _inRect = false;
        _moveCount = 0;
    } else if (_enteredId > id) {
        --_enteredId;
    }
    if (_closeState && _closeId == id)
        _closeState = false;
    else if (_closeId > id)
        --_closeId;
}

Node* TargetRects::nodeAt(int id) const {
    auto it = _nodes.find(id);
    return it == _nodes.end() ? nullptr : it->second;
}

void TargetRects::forgetNode(int id) {
    _nodes.erase(id);
}

void TargetRects::follow(Vec2 point, int responseCount, const Send& send) {
    const int hit = indexAt(point);
    if (hit >= 0) {
        if (!_inRect) {
            _enteredId = hit;
            send(hit, Event::ENTER);
            _inRect = true;
        }
        send(hit, Event::MOVE_IN);
        if (_moveCount++ >= responseCount) {
            _moveCount = 0;
            send(hit, Event::RESPONSE);
        }
    } else if (_inRect) {
        send(_enteredId, Event::LEAVE);
        _inRect = false;
    }
}

void TargetRects::followNear(Vec2 centre, float distance, const Send& send) {
    const int near = indexNear(centre, distance);
    if (near >= 0) {
        if (_closeState) return;
        _closeId = near;
        send(near, Event::CLOSE);
        _closeState = true;
    } else if (_closeState) {
        send(_closeId, Event::CLOSE_LEAVE);
        _closeState = false;
    }
}
