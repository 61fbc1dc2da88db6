/*
 * Measures the world boxes of matching bones when the bean is set, then tells which box a world
 * point falls in. The base refresh runs first, so the particle is set up even when the target is
 * not an armature.
 */
#include "tool/OperateLogic_rect.h"

#include "armature/Armature.h"
#include "armature/Bone.h"
#include "base/Log.h"

namespace studio {

OperateLogic_rect* OperateLogic_rect::create() {
    return eng::createAutoreleased<OperateLogic_rect>();
}

void OperateLogic_rect::dataRefresh() {
    OperateLogic::dataRefresh();
    _armature = dynamic_cast<eng::Armature*>(_bean.getTarget());
    if (!_armature) {
        eng::log("传入数据与逻辑处理类所需数据不符...");
        return;
    }
    const std::string& part = _bean.getBoneName();
    // An empty string is found in every name, so without this return each bone showing a display
    // would become an area.
    if (part.empty()) return;
    for (const auto& [name, bone] : _armature->getBoneDic())
        if (name.find(part) != std::string::npos) addArea(name);
}

bool OperateLogic_rect::addArea(const std::string& boneName) {
    if (!_armature) return false;
    eng::Bone* bone = _armature->getBone(boneName);
    if (!bone || !bone->getDisplayRenderNode()) return false;
    // The box the player sees, scale and rotation included.
    _areas.emplace(boneName, bone->getDisplayWorldBoundingBox());
    return true;
}

std::string OperateLogic_rect::findArea(const eng::Vec2& worldPoint) const {
    // The map is sorted by name, so where the boxes of "arm_l" and "arm_r" overlap, "arm_l" is
    // returned.
    for (const auto& [name, box] : _areas)
        if (box.containsPoint(worldPoint)) return name;
    return std::string();
}

}  // namespace studio
