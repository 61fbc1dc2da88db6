#pragma once

#include <map>
#include <string>
#include <vector>

#include "node/Node.h"

namespace eng {

class ArmatureAnimation;
class ArmatureData;
class Bone;

// A skeleton made from loaded export data: bones in the export's order (which is the drawing
// order), their displays, and the animation that plays its movements.
//
// The node's own space is armature space shifted by the content box's origin, and the anchor
// is kept at the skeleton's origin: the armature's position is where its skeleton's origin
// stands, its content size is the union box of its visible displays, and its bounding box is
// that box under the node-to-parent transform. convertToNodeSpaceAR gives armature space.
class Armature : public Node {
public:
    // Null (and one log line) when no loaded export defines the name.
    static Armature* create(const std::string& name);
    virtual bool init(const std::string& name);
    using Node::init;
    ~Armature() override;

    // Null when missing.
    Bone* getBone(const std::string& name) const;
    // By name, in name order.
    const std::map<std::string, Bone*>& getBoneDic() const { return _boneDic; }
    // In drawing order.
    const std::vector<Bone*>& getBones() const { return _bones; }
    ArmatureAnimation* getAnimation() const { return _animation; }
    ArmatureData* getArmatureData() const { return _data; }

    // The union box of the visible displays, in armature space.
    Rect getArmatureBox() const;
    Rect getBoundingBox() const override;
    // The anchor follows the content box; a value set from outside is not kept.
    void setAnchorPoint(const Vec2& anchor) override;

    // Re-places the displays and recomputes the content box. The animation calls it after every
    // pose and bones after a display change; code that moves or hides a display node directly
    // gets it on the next frame, or at once by calling it.
    void refreshLayout();

    // The animation runs while the armature does; entering again resumes it, even after a cleanup.
    void onEnter() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) override;

private:
    ArmatureData* _data = nullptr;            // retained
    ArmatureAnimation* _animation = nullptr;  // retained
    Node* _skeleton = nullptr;                // child: armature space, shifted by the box origin
    std::vector<Bone*> _bones;
    std::map<std::string, Bone*> _boneDic;
    Rect _box;
};

}  // namespace eng
