#include "paint/ScribbleArmatureNode.h"

#include "armature/Bone.h"

namespace studio {

ScribbleArmatureNode* ScribbleArmatureNode::create(const eng::Size& size) {
    return createSized<ScribbleArmatureNode>(pixels(size.width), pixels(size.height));
}

eng::Vec2 ScribbleArmatureNode::worldToCanvas(const eng::Vec2& world) const {
    // Off its bone (not yet added, or replaced) the canvas sits as a display at the armature's origin.
    const eng::AffineTransform toArmature = _bone && _bone->getDisplayRenderNode() == this
                                                ? _bone->getDisplayToArmatureTransform()
                                                : getNodeToParentTransform();
    return (_armatureToWorld * toArmature).inverse().apply(world);
}

}  // namespace studio
