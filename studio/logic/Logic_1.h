#pragma once

#include "tool/OperateLogic.h"

namespace eng {
class Armature;
}

namespace studio {

class CreateDynamic;
class ScribbleArmatureNode;

// Paints the bean's target picture on the bean's bone, the canvas made (or found) at the first
// touch; every touch down sets the brush again, solid, with no brush alpha test.
class Logic_1 : public OperateLogic {
public:
    static CreateDynamic* Logic_1gd;
    static Logic_1* createRuntime();
    ~Logic_1() override;

    void dataRefresh() override;
    void touchDown(const eng::Vec2& point) override;
    void touchMove(const eng::Vec2& previous, const eng::Vec2& current) override;

    ScribbleArmatureNode* getScribble() const { return _scribble; }

protected:
    eng::Armature* _armature = nullptr;         // not retained: the bean holds the model
    ScribbleArmatureNode* _scribble = nullptr;  // retained
};

}  // namespace studio
