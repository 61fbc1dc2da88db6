#pragma once

#include <string>
#include <vector>

#include "tool/OperateLogic.h"

namespace eng {
class Armature;
}

namespace studio {

class CreateDynamic;
class ScribbleArmatureNode;

// The eraser: the bean's bone name is a list in braces ("{a,b}"); every listed bone whose display
// is a painting canvas is erased along the finger's path. Bones painted later join at the next
// touch down. The down reports "logic_begin" with the list.
class Logic_11 : public OperateLogic {
public:
    static CreateDynamic* Logic_11gd;
    static Logic_11* createRuntime();
    ~Logic_11() override;

    void dataRefresh() override;
    void touchDown(const eng::Vec2& point) override;
    void touchMove(const eng::Vec2& previous, const eng::Vec2& current) override;

    // The canvas of that bone joins the list (once); true when the bone has one.
    bool addScibbleNodeByName(const std::string& boneName);
    // Every pending name, last to first, tried once more.
    void collectScribbleNodes();

    const std::vector<ScribbleArmatureNode*>& getScribbleNodes() const { return _nodes; }
    const std::vector<std::string>& getPendingNames() const { return _pending; }

protected:
    // Erase strokes with the bean's brush on every collected canvas.
    void useEraser();

    eng::Armature* _armature = nullptr;         // not retained: the bean holds the model
    std::vector<ScribbleArmatureNode*> _nodes;  // retained
    std::vector<std::string> _pending;
};

}  // namespace studio
