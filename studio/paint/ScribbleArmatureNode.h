#pragma once

#include "paint/ScribbleNode.h"

namespace eng {
class Bone;
}

namespace studio {

// A painting canvas shown as a bone's display: world points reach it through the armature's
// node-to-world transform and the bone's hold on its display.
class ScribbleArmatureNode final : public ScribbleNode {
public:
    // Null (and one log line) for a size under one pixel: a tiny or mirrored bone, no target.
    static ScribbleArmatureNode* create(const eng::Size& size);

    // Not retained: the bone holds its displays, not the other way round. Used only while the bone
    // shows this canvas.
    void setBone(eng::Bone* bone) { _bone = bone; }
    eng::Bone* getBone() const { return _bone; }
    // The armature's node-to-world transform, as it stands when painting starts.
    void setArmatureTransform(const eng::AffineTransform& nodeToWorld) { _armatureToWorld = nodeToWorld; }
    const eng::AffineTransform& getArmatureTransform() const { return _armatureToWorld; }

protected:
    eng::Vec2 worldToCanvas(const eng::Vec2& world) const override;

private:
    eng::Bone* _bone = nullptr;
    eng::AffineTransform _armatureToWorld;
};

}  // namespace studio
