#pragma once

#include <vector>

#include "armature/ArmatureData.h"
#include "node/Node.h"

namespace eng {

class Armature;

// A bone of an armature: a node placed by its rest pose and the playing movement, holding a
// list of displays of which one (or none) is shown.
//
// Display nodes are never entered with the armature: code that wants their actions to run
// calls their onEnter and onExit itself. A display's own position, scale and rotation act in
// armature space on the display as its bone holds it at rest (about the armature's origin);
// the display then follows its bone's motion away from rest. A display at position 0 and scale 1
// simply sits on its bone.
class Bone final : public Node {
public:
    // The armature builds its bones; data must outlive the bone (the armature holds it).
    static Bone* create(Armature* armature, const BoneData* data);
    bool init(Armature* armature, const BoneData* data);
    using Node::init;
    ~Bone() override;

    // The export's setup values (rest pose), never the animated state.
    const BoneData* getBoneData() const { return _data; }
    Armature* getArmature() const { return _armature; }
    Bone* getParentBone() const { return _parentBone; }

    // --- displays ---
    // The shown display, or null when the index is -1.
    Node* getDisplayRenderNode() const { return _current; }
    int getDisplayIndex() const { return _displayIndex; }
    int getDisplayCount() const { return static_cast<int>(_displays.size()); }
    Node* getDisplay(int index) const;
    // -1 shows none; an index without a display logs and changes nothing.
    void changeDisplayWithIndex(int index, bool force = true);
    // Puts `display` at `index` (replacing what was there, appending past the end); shown at
    // once when that index is the current one. A node shown by another bone leaves that bone.
    void addDisplay(Node* display, int index);

    // Given to every sprite display, now and added later.
    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return _blend; }

    // --- geometry ---
    AffineTransform getNodeToArmatureTransform() const;
    // Maps the shown display's content (0,0)-(w,h) into armature space; identity when none is shown.
    AffineTransform getDisplayToArmatureTransform() const;
    // The parent transform to visit the shown display with, to draw it alone in armature space.
    AffineTransform getDisplayParentTransform() const;
    // The shown display's box in armature space and in the world; empty when none is shown.
    Rect getDisplayBoundingBox() const;
    Rect getDisplayWorldBoundingBox() const;

    // Places the bone in its parent bone's space (the animation's pose).
    void setPose(const BoneTransform& pose);

    // Child bones only: display nodes stay out of the armature's lifecycle.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    // The armature draws displays in bone order itself.
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) override;

    // Re-places the display holder for the shown display's own transform (the display rule).
    void placeDisplay();
    Node* getDisplayHolder() const { return _holder; }

private:
    friend class Armature;
    void show(Node* display);
    void forgetDisplay(Node* display);
    static void takeFromOwner(Node* display);
    void addChildBone(Bone* bone);
    void layoutChanged();

    Armature* _armature = nullptr;
    ArmatureData* _owner = nullptr;  // retained: keeps _data alive as long as the bone
    const BoneData* _data = nullptr;
    Bone* _parentBone = nullptr;
    std::vector<Bone*> _childBones;
    Node* _holder = nullptr;       // child; holds the shown display
    std::vector<Node*> _displays;  // retained; an entry may be null
    Node* _current = nullptr;
    int _displayIndex = -1;
    BlendFunc _blend;
    bool _blendSet = false;
    AffineTransform _rest;  // rest pose in armature space
    AffineTransform _restInverse;
};

}  // namespace eng
