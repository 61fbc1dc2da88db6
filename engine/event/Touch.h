#pragma once

#include "base/Geometry.h"
#include "base/Ref.h"

namespace eng {

// One finger. Locations are world points of the design canvas, y up.
class Touch : public Ref {
public:
    Touch() = default;
    int getId() const { return _id; }
    Vec2 getLocation() const { return _point; }
    Vec2 getPreviousLocation() const { return _prevPoint; }
    Vec2 getStartLocation() const { return _startPoint; }
    Vec2 getDelta() const { return _point - _prevPoint; }

    void setTouchInfo(int id, const Vec2& point);  // first point of a touch
    void moveTo(const Vec2& point);

private:
    int _id = 0;
    Vec2 _point, _prevPoint, _startPoint;
};

}  // namespace eng
