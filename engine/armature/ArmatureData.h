#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"

namespace eng {

// A local transform as exports write it: offset, scale, clockwise rotation in degrees.
struct BoneTransform {
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    AffineTransform toAffine() const;
};

// One entry of a bone's display list: a skin picture, or a blank display of a given size.
struct DisplayData {
    std::string picture;      // asset name; empty for a blank display
    Size size;                // blank displays only
    BoneTransform transform;  // the display node's own position, scale and rotation
    Vec2 anchor{0.5f, 0.5f};
    uint8_t opacity = 255;
    bool visible = true;
    bool hasBlend = false;
    BlendFunc blend;
};

// Setup data of a bone. The inherited transform is the rest pose, relative to the parent bone.
struct BoneData : BoneTransform {
    std::string name;
    std::string parentName;  // empty for a root bone
    int parent = -1;         // index in the armature's bone list; parents come first
    std::vector<DisplayData> displays;
    int display = -1;  // the display shown at creation, -1 for none
};

struct BoneKey {
    float frame = 0;
    BoneTransform value;  // fields a key leaves out hold the rest value
};

struct DisplayKey {
    float frame = 0;
    int index = -1;
};

struct BoneTrack {
    int bone = -1;
    std::vector<BoneKey> keys;  // ascending frames
    std::vector<DisplayKey> displayKeys;
};

struct MovementData {
    std::string name;
    float duration = 0;  // frames
    bool loop = false;
    float speed = 1;
    std::vector<BoneTrack> tracks;
};

// One armature of an export, shared by every armature node made from it.
class ArmatureData final : public Ref {
public:
    ArmatureData(std::string name, float frameRate, std::vector<BoneData> bones,
                 std::vector<MovementData> movements);

    const std::string& getName() const { return _name; }
    float getFrameRate() const { return _frameRate; }
    const std::vector<BoneData>& getBones() const { return _bones; }
    const std::vector<MovementData>& getMovements() const { return _movements; }
    // Index, or -1 when missing.
    int findBone(const std::string& name) const;
    int findMovement(const std::string& name) const;

private:
    std::string _name;
    float _frameRate;
    std::vector<BoneData> _bones;
    std::vector<MovementData> _movements;
};

}  // namespace eng
