/*
 * Moves the current point into the previous one before replacing it, so getDelta() spans one step.
 */
#include "event/Touch.h"

namespace eng {

void Touch::setTouchInfo(int id, const Vec2& point) {
    _id = id;
    _point = _prevPoint = _startPoint = point;
}

void Touch::moveTo(const Vec2& point) {
    _prevPoint = _point;
    _point = point;
}

}  // namespace eng
