/*
 * Builds matrices from exported bone transforms and looks up bones and movements by a linear scan
 * in which the first of several equal names wins.
 */
#include "armature/ArmatureData.h"

#include <utility>

namespace eng {

AffineTransform BoneTransform::toAffine() const {
    // The right-hand factor acts first, so a point is scaled, then rotated, then moved: with
    // scaleX 2, no rotation and x 10, a point at 3 lands on 16.
    AffineTransform t = AffineTransform::translation(x, y);
    if (rotation != 0) t = t * AffineTransform::rotationDegrees(rotation);
    if (scaleX != 1 || scaleY != 1) t = t * AffineTransform::scaling(scaleX, scaleY);
    return t;
}

ArmatureData::ArmatureData(std::string name, float frameRate, std::vector<BoneData> bones,
                           std::vector<MovementData> movements)
    : _name(std::move(name)),
      _frameRate(frameRate),
      _bones(std::move(bones)),
      _movements(std::move(movements)) {}

int ArmatureData::findBone(const std::string& name) const {
    for (size_t i = 0; i < _bones.size(); ++i)
        if (_bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int ArmatureData::findMovement(const std::string& name) const {
    for (size_t i = 0; i < _movements.size(); ++i)
        if (_movements[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace eng
