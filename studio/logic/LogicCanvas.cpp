/*
 * Turns a bean's target into an armature and a bone's display into a painting canvas, so that
 * painting logics need not build their own. canvasOnBone() first asks canvasOf() for a canvas
 * already shown and builds one only when that gives null.
 */
#include "logic/LogicCanvas.h"

#include "armature/Armature.h"
#include "armature/Bone.h"
#include "base/Log.h"
#include "paint/ScribbleArmatureNode.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "tool/ToolBean.h"

namespace studio {

eng::Armature* LogicCanvas::armatureOf(const ToolBean& bean) {
    auto* armature = dynamic_cast<eng::Armature*>(bean.getTarget());
    if (!armature) eng::log("传入数据与逻辑处理类所需数据不符...");
    return armature;
}

ScribbleArmatureNode* LogicCanvas::canvasOf(const eng::Bone* bone) {
    return bone ? dynamic_cast<ScribbleArmatureNode*>(bone->getDisplayRenderNode()) : nullptr;
}

ScribbleArmatureNode* LogicCanvas::canvasOnBone(eng::Armature* armature, const std::string& boneName,
                                                const std::string& targetPath, const std::string& brushPath,
                                                bool logMissingBone) {
    eng::Bone* bone = armature ? armature->getBone(boneName) : nullptr;
    if (!bone) {
        if (armature && logMissingBone) eng::log("逻辑要操作的骨骼不存在：%s", boneName.c_str());
        return nullptr;
    }
    // An existing canvas comes back untouched: both paths are ignored and it keeps its present
    // target, brush and transform. Callers that need their own settings must apply them
    // afterwards.
    if (ScribbleArmatureNode* existing = canvasOf(bone)) return existing;
    eng::Texture2D* target =
        targetPath.empty() ? nullptr : eng::TextureCache::getInstance()->addImage(targetPath);
    // The picture gives the canvas its size, so an empty path or a failed load ends here with the
    // bone's display unchanged.
    if (!target) return nullptr;
    ScribbleArmatureNode* node = ScribbleArmatureNode::create(target->getContentSize());
    if (!node) return nullptr;
    node->setBone(bone);
    node->disable();
    node->useTarget(targetPath);
    node->useBrush(brushPath, 0, 1.0f);
    node->setArmatureTransform(armature->getNodeToWorldTransform());
    node->antiAliasing();
    bone->addDisplay(node, 0);
    bone->changeDisplayWithIndex(0, true);
    node->setVisible(true);
    node->setOpacity(255);
    return node;
}

}  // namespace studio
