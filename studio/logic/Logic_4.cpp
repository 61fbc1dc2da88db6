#include "logic/Logic_4.h"

#include <algorithm>

#include "node/Node.h"
#include "tool/CreateDynamic.h"

namespace studio {

namespace {
const char* const kCheckKey = "checkBubbles";
}

CreateDynamic* Logic_4::Logic_4gd = new CreateDynamic("Logic_4", &Logic_4::createRuntime);

Logic_4* Logic_4::createRuntime() {
    return eng::createAutoreleased<Logic_4>();
}

void Logic_4::touchDown(const eng::Vec2& point) {
    OperateLogic::touchDown(point);
    startChecking(point, kCheckInterval);
}

void Logic_4::startChecking(const eng::Vec2& point, float interval) {
    _current = point;
    _path.assign(1, point);
    schedule([this](float dt) { checkBubbles(dt); }, interval, kCheckKey);
}

void Logic_4::touchMove(const eng::Vec2& previous, const eng::Vec2& current) {
    OperateLogic::touchMove(previous, current);
    // A move with no path yet starts it at the previous point, so that its first segment is
    // complete.
    if (_path.empty()) _path.push_back(previous);
    _path.push_back(current);
    _current = current;
}

void Logic_4::touchEnd(const eng::Vec2& point) {
    OperateLogic::touchEnd(point);
    unschedule(kCheckKey);
    _path.clear();
}

bool Logic_4::isCrossRect(const eng::Node* node, const eng::Vec2& from, const eng::Vec2& to) {
    if (!node) return false;
    const eng::Size& s = node->getContentSize();
    // The transformed box is aligned to the world axes, so a rotated node is tested by its
    // enclosing rectangle, which is larger than its picture.
    const eng::Rect box = node->getNodeToWorldTransform().apply(eng::Rect(0, 0, s.width, s.height));
    // Clip the segment to the box, one slab per axis.
    float t0 = 0, t1 = 1;
    const float d[2] = {to.x - from.x, to.y - from.y};
    const float p[2] = {from.x, from.y};
    const float lo[2] = {box.getMinX(), box.getMinY()};
    const float hi[2] = {box.getMaxX(), box.getMaxY()};
    for (int axis = 0; axis < 2; ++axis) {
        // No movement on this axis would divide by zero below. Such a segment either lies within
        // the slab for its whole length or misses the box.
        if (d[axis] == 0) {
            if (p[axis] < lo[axis] || p[axis] > hi[axis]) return false;
            continue;
        }
        // a and b are the fractions of the segment where it meets the two sides. From x 0 to 40
        // against a box from 10 to 20 they are 0.25 and 0.5; moving the other way they come out
        // reversed, hence the swap.
        float a = (lo[axis] - p[axis]) / d[axis];
        float b = (hi[axis] - p[axis]) / d[axis];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        // The shared range must not be empty. Equal values pass, so touching a corner counts as
        // crossing.
        if (t0 > t1) return false;
    }
    return true;
}

void Logic_4::checkBubbles(float) {
    std::vector<eng::Vec2> path;
    path.swap(_path);
    if (path.empty()) path.push_back(_current);
    _path.assign(1, _current);
    if (path.size() == 1) path.push_back(path.front());

    int removed = 0;
    std::vector<eng::Node*> results = _results;
    for (eng::Node* n : results) {
        if (removed >= kMaxRemovals) {
            _path = path;  // what this check had no room for
            break;
        }
        bool crossed = false;
        for (size_t i = 1; i < path.size() && !crossed; ++i) crossed = isCrossRect(n, path[i - 1], path[i]);
        if (!crossed) continue;
        ++removed;
        shrinkOutResult(n, _shrinkSeconds);
    }
}

void Logic_4::clearResults() {
    fadeOutResults(0.3);
}

}  // namespace studio
