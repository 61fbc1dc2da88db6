#pragma once

#include <string>

namespace eng {
class Armature;
class Bone;
}  // namespace eng

namespace studio {

class ScribbleArmatureNode;
class ToolBean;

// What the painting logics share: a bone's painting canvas, found or made. A canvas on a bone is
// shared by every logic that paints that bone.
class LogicCanvas final {
public:
    // The bean's target as an armature; null, with the mismatch log line, when it is none.
    static eng::Armature* armatureOf(const ToolBean& bean);
    // The bone's shown display when it is a painting canvas.
    static ScribbleArmatureNode* canvasOf(const eng::Bone* bone);
    // The bone's canvas, or a new one the size of the target picture as its display 0 (shown,
    // bound to the bone and the model's transform, deaf to touches, painting the target with the
    // brush as a replace stroke, smoothly sampled). Null when the bone is missing (logged when
    // asked) or the target picture cannot give a size.
    static ScribbleArmatureNode* canvasOnBone(eng::Armature* armature, const std::string& boneName,
                                              const std::string& targetPath, const std::string& brushPath,
                                              bool logMissingBone);
};

}  // namespace studio
