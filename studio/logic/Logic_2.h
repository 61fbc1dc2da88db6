#pragma once

#include "tool/OperateLogic.h"

namespace eng {
class Armature;
}

namespace studio {

class CreateDynamic;
class ScribbleArmatureNode;

// Paints the bean's target picture onto the bean's bone with the bean's brush: the bone's display
// becomes a painting canvas (one already there is shared). While the finger is down the stroke
// follows its path, painted every 0.05 s. A touch reports "logic_begin" at the down and
// "logic_done" at the end, both with the bone's name.
class Logic_2 : public OperateLogic {
public:
    static constexpr float kPaintInterval = 0.05f;

    static CreateDynamic* Logic_2gd;
    static Logic_2* createRuntime();
    ~Logic_2() override;

    void dataRefresh() override;
    void touchDown(const eng::Vec2& point) override;
    void touchMove(const eng::Vec2& previous, const eng::Vec2& current) override;
    void touchEnd(const eng::Vec2& point) override;

    ScribbleArmatureNode* getScribble() const { return _scribble; }

protected:
    // Paints from the last painted point to the finger's latest one.
    void paintPath(float dt);

    eng::Armature* _armature = nullptr;         // not retained: the bean holds the model
    ScribbleArmatureNode* _scribble = nullptr;  // retained: the bone may drop it first
    eng::Vec2 _painted;
    eng::Vec2 _finger;
    bool _painting = false;
};

}  // namespace studio
