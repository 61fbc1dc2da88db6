/*
 * Places a bone and its displays and swaps which display is shown. Displays sit in a retained
 * list, and the shown one is also the child of a holder node between it and the bone. show
 * performs the swap and placeDisplay then sets the holder from the cached rest pose, while setPose
 * moves only the bone itself. Changes to the list or the shown index end by asking the armature to
 * refresh its layout.
 */
#include "armature/Bone.h"

#include <cmath>

#include "armature/Armature.h"
#include "base/Log.h"
#include "node/Sprite.h"

namespace eng {

namespace {

// Sets a node's position, rotation and scale from an affine transform; skew cannot be held
// by a node and is dropped.
void setNodeTransform(Node* node, const AffineTransform& m) {
    float sx = std::hypot(m.a, m.b);
    float rotation = 0, sy = std::hypot(m.c, m.d);
    if (sx > 0) {
        rotation = static_cast<float>(std::atan2(-m.b, m.a) * 180.0 / M_PI);
        // Dividing the determinant by sx keeps its sign, so a mirrored matrix stays mirrored: a =
        // -1, d = 1 becomes a half turn with sx 1 and sy -1. With sx 0 there is no direction to
        // take an angle from.
        sy = (m.a * m.d - m.b * m.c) / sx;
    }
    node->setPosition(m.tx, m.ty);
    node->setRotation(rotation);
    node->setScale(sx, sy);
}

Node* makeDisplay(const DisplayData& d) {
    Sprite* sprite = d.picture.empty() ? nullptr : Sprite::create(d.picture);  // logs when missing
    if (!sprite) {
        // A bare sprite is used when there is no picture or it cannot be created; its content size
        // still gives the bounding boxes an extent.
        sprite = Sprite::create();
        sprite->setContentSize(d.size);
    }
    sprite->setAnchorPoint(d.anchor);
    sprite->setPosition(d.transform.x, d.transform.y);
    sprite->setScale(d.transform.scaleX, d.transform.scaleY);
    sprite->setRotation(d.transform.rotation);
    sprite->setOpacity(d.opacity);
    sprite->setVisible(d.visible);
    if (d.hasBlend) sprite->setBlendFunc(d.blend);
    return sprite;
}

}  // namespace

Bone* Bone::create(Armature* armature, const BoneData* data) {
    return createAutoreleased<Bone>(armature, data);
}

bool Bone::init(Armature* armature, const BoneData* data) {
    if (!Node::init() || !data) return false;
    _armature = armature;
    assignRetained(_owner, armature ? armature->getArmatureData() : nullptr);
    _data = data;
    setName(data->name);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    setPose(*data);
    _holder = Node::create();
    _holder->setCascadeOpacityEnabled(true);
    _holder->setCascadeColorEnabled(true);
    addChild(_holder);
    for (const auto& d : data->displays) {
        Node* display = makeDisplay(d);
        display->retain();
        _displays.push_back(display);
    }
    // Covers only the bone's own pose so far; addChildBone replaces both matrices once the parent
    // is known.
    _rest = data->toAffine();
    _restInverse = _rest.inverse();
    return true;
}

Bone::~Bone() {
    for (Node* d : _displays)
        if (d) d->release();
    safeRelease(_owner);
}

// The rest matrix builds on this bone's own, so bones must be attached from the root down: with
// unrotated, unscaled rests at x 100 and x 20 the child's becomes x 120. A child attached too
// early would lack the share of the bones further up.
void Bone::addChildBone(Bone* bone) {
    _childBones.push_back(bone);
    bone->_parentBone = this;
    bone->_rest = _rest * bone->_data->toAffine();
    bone->_restInverse = bone->_rest.inverse();
    addChild(bone);
}

Node* Bone::getDisplay(int index) const {
    return index >= 0 && index < getDisplayCount() ? _displays[static_cast<size_t>(index)] : nullptr;
}

void Bone::layoutChanged() {
    if (_armature) _armature->refreshLayout();
}

void Bone::takeFromOwner(Node* display) {
    Node* parent = display->getParent();
    if (!parent) return;
    // A display shown by a bone has the holder as parent and the bone above it. Such an owner must
    // empty its list entry too, or it would still list a node now used elsewhere. Other parents
    // just let go, without cleanup.
    auto* owner = dynamic_cast<Bone*>(parent->getParent());
    if (owner && owner->_holder == parent)
        owner->forgetDisplay(display);
    else
        display->removeFromParentAndCleanup(false);
}

void Bone::forgetDisplay(Node* display) {
    // The slots may hold the last reference, so the guard keeps the node alive to the end. Slots
    // are emptied, not erased, so the other indexes and _displayIndex stay valid.
    RefGuard keep(display);
    if (_current == display) {
        _current = nullptr;
        _holder->removeChild(display, false);
    }
    for (Node*& slot : _displays)
        if (slot == display) {
            slot = nullptr;
            display->release();
        }
    layoutChanged();
}

void Bone::show(Node* display) {
    if (_current == display && (!display || display->getParent() == _holder)) return;
    if (Node* old = _current) {
        _current = nullptr;
        _holder->removeChild(old, false);
    }
    if (display) {
        takeFromOwner(display);
        _holder->addChild(display);
    }
    _current = display;
    placeDisplay();
}

void Bone::changeDisplayWithIndex(int index, bool force) {
    if (index < -1 || index >= getDisplayCount()) {
        log("bone \"%s\": no display %d", getName().c_str(), index);
        return;
    }
    Node* next = index >= 0 ? _displays[static_cast<size_t>(index)] : nullptr;
    if (!force && index == _displayIndex && next == _current) return;
    _displayIndex = index;
    show(next);
    layoutChanged();
}

void Bone::addDisplay(Node* display, int index) {
    if (!display || index < 0) {
        log("bone \"%s\": addDisplay needs a node and an index of 0 or more", getName().c_str());
        return;
    }
    display->retain();  // the list's reference
    takeFromOwner(display);
    if (index >= getDisplayCount()) {
        index = getDisplayCount();
        _displays.push_back(nullptr);
    }
    Node* old = _displays[static_cast<size_t>(index)];
    _displays[static_cast<size_t>(index)] = display;
    if (_blendSet)
        if (auto* sprite = dynamic_cast<Sprite*>(display)) sprite->setBlendFunc(_blend);
    if (index == _displayIndex) show(display);
    // Released after show, which may still have to take the old node out of the holder.
    if (old) old->release();
    layoutChanged();
}

void Bone::setBlendFunc(const BlendFunc& blend) {
    _blend = blend;
    _blendSet = true;
    for (Node* d : _displays)
        if (auto* sprite = dynamic_cast<Sprite*>(d)) sprite->setBlendFunc(blend);
}

void Bone::setPose(const BoneTransform& pose) {
    setPosition(pose.x, pose.y);
    setRotation(pose.rotation);
    setScale(pose.scaleX, pose.scaleY);
}

void Bone::placeDisplay() {
    if (!_current) {
        setNodeTransform(_holder, AffineTransform::IDENTITY);
        return;
    }
    Vec2 ap = _current->getAnchorPointInPoints();
    // Adding the anchor back cancels its offset in the node's matrix, leaving the identity for an
    // unrotated display at position 0 and scale 1. Otherwise the display is transformed about the
    // armature's origin: with the bone's rest at x 100 and display scale 2, the anchor lands at x
    // 200 in armature space.
    AffineTransform own = _current->getNodeToParentTransform() * AffineTransform::translation(ap.x, ap.y);
    if (own == AffineTransform::IDENTITY) {
        setNodeTransform(_holder, own);
        return;
    }
    // Holder × own = restInverse × own × rest: the display's own transform acts in armature
    // space at rest, and the bone's motion since rest carries it.
    setNodeTransform(_holder, _restInverse * own * _rest * own.inverse());
}

AffineTransform Bone::getNodeToArmatureTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Parents multiply from the left, up to the root bone; the armature's own transform is not
    // included.
    for (const Bone* p = _parentBone; p; p = p->_parentBone) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Bone::getDisplayToArmatureTransform() const {
    if (!_current) return AffineTransform::IDENTITY;
    return getDisplayParentTransform() * _current->getNodeToParentTransform();
}

AffineTransform Bone::getDisplayParentTransform() const {
    return getNodeToArmatureTransform() * _holder->getNodeToParentTransform();
}

Rect Bone::getDisplayBoundingBox() const {
    if (!_current) return Rect::ZERO;
    const Size& s = _current->getContentSize();
    return getDisplayToArmatureTransform().apply(Rect(0, 0, s.width, s.height));
}

Rect Bone::getDisplayWorldBoundingBox() const {
    if (!_current) return Rect::ZERO;
    const Size& s = _current->getContentSize();
    return _current->getNodeToWorldTransform().apply(Rect(0, 0, s.width, s.height));
}

void Bone::onEnter() {
    if (_running) return;
    RefGuard self(this);
    // Walks the child bones, not the node's children, which leaves out the holder and its display.
    for (Bone* b : _childBones) b->onEnter();
    _running = true;
    resume();
}

void Bone::onEnterTransitionDidFinish() {
    _transitionFinished = true;
    for (Bone* b : _childBones)
        if (b->isRunning()) b->onEnterTransitionDidFinish();
}

void Bone::onExitTransitionDidStart() {
    _transitionFinished = false;
    for (Bone* b : _childBones) b->onExitTransitionDidStart();
}

void Bone::onExit() {
    if (!_running) return;
    RefGuard self(this);
    pause();
    _running = false;
    _transitionFinished = false;
    for (Bone* b : _childBones) b->onExit();
}

void Bone::visit(Renderer*, const AffineTransform&, uint8_t) {}

}  // namespace eng
