/*
 * Builds a tree of bones from shared data and draws their displays in bone list order, not in tree
 * order. Both the layout and the drawing pass walk the flat list and combine each bone with its
 * parent's result, which relies on parents coming before children. The layout pass must run before
 * drawing or measuring, because it sets the content size, the anchor and the skeleton's position
 * that the transforms use. The animation is stepped from update and poses the bones through the
 * same list.
 */
#include "armature/Armature.h"

#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureData.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "base/Log.h"

namespace eng {

Armature* Armature::create(const std::string& name) {
    return createAutoreleased<Armature>(name);
}

bool Armature::init(const std::string& name) {
    if (!Node::init()) return false;
    ArmatureData* data = ArmatureDataManager::getInstance()->getArmatureData(name);
    if (!data) {
        log("Armature: no loaded export defines \"%s\"", name.c_str());
        return false;
    }
    assignRetained(_data, data);
    setName(name);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    _skeleton = Node::create();
    _skeleton->setCascadeOpacityEnabled(true);
    _skeleton->setCascadeColorEnabled(true);
    addChild(_skeleton);

    const auto& bones = data->getBones();
    for (const BoneData& b : bones) {
        Bone* bone = Bone::create(this, &b);
        // The parent's bone already exists here because parents precede their children in the
        // data; a child listed first would index past the end of _bones.
        if (b.parent >= 0)
            _bones[static_cast<size_t>(b.parent)]->addChildBone(bone);
        else
            _skeleton->addChild(bone);
        _bones.push_back(bone);
        // If two bones share a name, emplace keeps the first in the dictionary, while _bones holds
        // both.
        _boneDic.emplace(b.name, bone);
    }
    for (size_t i = 0; i < bones.size(); ++i) {
        Bone* bone = _bones[i];
        bone->_displayIndex = bones[i].display;
        bone->show(bone->getDisplay(bones[i].display));
    }
    _animation = new ArmatureAnimation(this);
    refreshLayout();
    return true;
}

Armature::~Armature() {
    // Bones and the animation may be retained elsewhere and outlive the armature, so each loses
    // its back pointer before this object is gone.
    for (Bone* b : _bones) b->_armature = nullptr;
    if (_animation) {
        _animation->forgetArmature();
        _animation->release();
    }
    safeRelease(_data);
}

Bone* Armature::getBone(const std::string& name) const {
    auto it = _boneDic.find(name);
    return it == _boneDic.end() ? nullptr : it->second;
}

// Accumulates each bone's transform from the root down, then unites the transformed rectangles of
// the displays that are shown. With none shown, the box is zero.
void Armature::refreshLayout() {
    if (!_skeleton) return;
    std::vector<AffineTransform> toArmature(_bones.size());
    std::vector<char> shown(_bones.size());
    bool any = false;
    Rect box;
    for (size_t i = 0; i < _bones.size(); ++i) {
        Bone* bone = _bones[i];
        bone->placeDisplay();
        int parent = bone->getBoneData()->parent;
        const AffineTransform& up =
            parent < 0 ? AffineTransform::IDENTITY : toArmature[static_cast<size_t>(parent)];
        toArmature[i] = up * bone->getNodeToParentTransform();
        // Visibility is inherited: a hidden bone hides all its descendants here, as it does in
        // visit.
        shown[i] = bone->isVisible() && (parent < 0 || shown[static_cast<size_t>(parent)]);
        Node* display = bone->getDisplayRenderNode();
        if (!shown[i] || !display || !display->isVisible()) continue;
        const Size& s = display->getContentSize();
        // A display is left out only when both sides are empty; one with a single zero side still
        // widens the box.
        if (s.width <= 0 && s.height <= 0) continue;
        Rect r = (toArmature[i] * bone->getDisplayHolder()->getNodeToParentTransform() *
                  display->getNodeToParentTransform())
                     .apply(Rect(0, 0, s.width, s.height));
        // The first rectangle replaces the box, since a union with the empty starting one could
        // pull in the point (0, 0).
        box = any ? box.unionWithRect(r) : r;
        any = true;
    }
    _box = any ? box : Rect::ZERO;
    Node::setContentSize(_box.size);
    // The anchor is the skeleton's origin as a fraction of the box: an origin x of -20 and a width
    // of 100 give 0.2, which puts the skeleton at 20. The Node version is called by name because
    // this class's override ignores its argument.
    Node::setAnchorPoint(Vec2(_box.size.width > 0 ? -_box.origin.x / _box.size.width : 0,
                              _box.size.height > 0 ? -_box.origin.y / _box.size.height : 0));
    _skeleton->setPosition(getAnchorPointInPoints());
}

Rect Armature::getArmatureBox() const {
    const_cast<Armature*>(this)->refreshLayout();  // a cache of the displays' state
    return _box;
}

Rect Armature::getBoundingBox() const {
    // Must come first: it refreshes the anchor and the skeleton's position, which both transforms
    // below depend on.
    Rect box = getArmatureBox();
    if (!_skeleton) return Node::getBoundingBox();
    return (getNodeToParentTransform() * _skeleton->getNodeToParentTransform()).apply(box);
}

void Armature::setAnchorPoint(const Vec2&) {}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Armature::update(float dt) {
    if (_animation) _animation->update(dt);
}

void Armature::visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    if (!_visible) return;
    // Visiting children can run code that drops this armature or edits its child list, so the
    // armature is kept alive and the loops use a retained copy of the list.
    RefGuard self(this);
    refreshLayout();
    AffineTransform world = parentTransform * getNodeToParentTransform();
    sortAllChildren();
    std::vector<Node*> kids = _children;
    for (Node* c : kids) c->retain();
    size_t i = 0;
    // Children with a negative z order are drawn behind the bones and the rest in front. The
    // skeleton is skipped in both loops because its displays are drawn separately between them.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
        if (kids[i] != _skeleton) kids[i]->visit(renderer, world, parentOpacity);
    if (_skeleton && _skeleton->isVisible()) {
        AffineTransform skeleton = world * _skeleton->getNodeToParentTransform();
        std::vector<AffineTransform> boneWorld(_bones.size());
        std::vector<char> shown(_bones.size());
        // Displays are visited directly with a computed world transform, bypassing the bones' own
        // visit, so a child bone can be drawn before or after others regardless of the tree.
        for (size_t b = 0; b < _bones.size(); ++b) {
            Bone* bone = _bones[b];
            int parent = bone->getBoneData()->parent;
            boneWorld[b] = (parent < 0 ? skeleton : boneWorld[static_cast<size_t>(parent)]) *
                           bone->getNodeToParentTransform();
            shown[b] = bone->isVisible() && (parent < 0 || shown[static_cast<size_t>(parent)]);
            if (Node* display = bone->getDisplayRenderNode(); display && shown[b])
                display->visit(renderer, boneWorld[b] * bone->getDisplayHolder()->getNodeToParentTransform(),
                               parentOpacity);
        }
    }
    for (; i < kids.size(); ++i)
        if (kids[i] != _skeleton) kids[i]->visit(renderer, world, parentOpacity);
    for (Node* c : kids) c->release();
}

}  // namespace eng
