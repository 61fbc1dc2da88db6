#pragma once

#include <map>
#include <string>

#include "tool/OperateLogic.h"

namespace eng {
class Armature;
}

namespace studio {

// A logic over named areas of the model: every bone whose name contains the bean's bone name and
// that shows a display gives an area named after the bone, its display's box in the world. The
// areas are taken once, when the bean is set, and do not follow the model afterwards.
class OperateLogic_rect : public OperateLogic {
public:
    static OperateLogic_rect* create();

    void dataRefresh() override;

    const std::map<std::string, eng::Rect>& getAreas() const { return _areas; }
    // The first area in name order holding the point; "" when none does.
    std::string findArea(const eng::Vec2& worldPoint) const;
    eng::Armature* getArmature() const { return _armature; }

protected:
    // Adds an area for the bone when it shows a display; a name already there keeps its box.
    bool addArea(const std::string& boneName);

    eng::Armature* _armature = nullptr;  // not retained: the bean holds the model
    std::map<std::string, eng::Rect> _areas;
};

}  // namespace studio
