#include "paint/ScribbleArmatureNode.h"

#include "armature/Bone.h"

namespace studio {

ScribbleArmatureNode* ScribbleArmatureNode::create(const eng::Size& size) {
    return createSized<ScribbleArmatureNode>(pixels(size.width), pixels(size.height));
}

eng::Vec2 ScribbleArmatureNode::worldToCanvas(const eng::Vec2& world) const {
    // The bone is reached only while it holds this canvas (display, holder, bone), so a bone that is
    // gone is never touched. Off its bone the canvas counts as a display at the armature's origin.
    const eng::Node* holder = getParent();
    const bool held = _bone && holder && holder->getParent() == static_cast<const eng::Node*>(_bone);
    if (!held || _bone->getDisplayRenderNode() != this)
        return (_armatureToWorld * getNodeToParentTransform()).inverse().apply(world);
    // The armature's node space is its skeleton's space shifted; the root bone's parent holds the shift.
    const eng::Bone* root = _bone;
    while (root->getParentBone()) root = root->getParentBone();
    const eng::AffineTransform skeletonToNode =
        root->getParent() ? root->getParent()->getNodeToParentTransform() : eng::AffineTransform::IDENTITY;
    return (_armatureToWorld * skeletonToNode * _bone->getDisplayToArmatureTransform())
        .inverse()
        .apply(world);
}

}  // namespace studio
