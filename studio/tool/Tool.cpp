/*
 * Composes a tool from three pictures laid over each other, and answers hit tests and world points
 * for it. init makes the pictures, and the geometry methods then use them unchecked, so a tool has
 * to come through create. The bean reaches the logic only in setLogicData, so setLogic goes first.
 * The tool retains its logic, while the logic points back with a plain pointer that the tool
 * clears when it changes logic or is destroyed.
 */
#include "tool/Tool.h"

#include <algorithm>

#include "base/Log.h"
#include "event/Touch.h"
#include "node/Sprite.h"
#include "tool/OperateLogic.h"
#include "tool/ToolManager.h"

namespace studio {

namespace {
const std::string kNone = "none";
}

Tool::Tool() {
    _anchorPoint = eng::Vec2::ANCHOR_MIDDLE;
    _effects.fill(kNone);
}

Tool::~Tool() {
    // The manager keeps plain pointers; it forgets this tool before anything of it goes.
    ToolManager::getInstance()->removeTool(this);
    // The logic may live on if something else retains it, so it must not keep a pointer to a
    // destroyed tool.
    if (_logic) _logic->setTool(nullptr);
    eng::safeRelease(_logic);
    eng::safeRelease(_touch);
    for (eng::Node* c : _hitChildren) c->release();
}

Tool* Tool::create(const std::string& normalImg, const std::string& selectImg, const std::string& useImg,
                   const eng::Vec2& dragPoint) {
    return eng::createAutoreleased<Tool>(normalImg, selectImg, useImg, dragPoint);
}

// No name, "none" or a failed load all give an empty sprite, so a tool without one of its pictures
// still has three sprites to work with.
eng::Sprite* Tool::picture(const std::string& file) {
    eng::Sprite* s = file.empty() || file == kNone ? nullptr : eng::Sprite::create(file);
    return s ? s : eng::Sprite::create();
}

bool Tool::init(const std::string& normalImg, const std::string& selectImg, const std::string& useImg,
                const eng::Vec2& dragPoint) {
    if (!Node::init()) return false;
    _normal = picture(normalImg);
    _select = picture(selectImg);
    _use = picture(useImg);
    if (!_normal || !_select || !_use) return false;
    setContentSize(_normal->getContentSize());
    const eng::Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    // All three share the centre of the normal picture: at 100x80 that is (50, 40). The use
    // picture's anchor is the drag point, so that point, not its middle, lies on the centre.
    for (eng::Sprite* s : {_normal, _select, _use}) s->setPosition(centre);
    _select->setVisible(false);
    _use->setVisible(false);
    addChild(_normal, kNormalDepth);
    addChild(_select, kSelectDepth);
    addChild(_use, kUseDepth);
    setDragPoint(dragPoint);
    // Taken after the centring, so the saved origins are the laid-out positions.
    saveOriginPos();
    return true;
}

void Tool::saveOriginPos() {
    _originDefault = _normal->getPosition();
    _originSelect = _select->getPosition();
    _originUse = _use->getPosition();
}

void Tool::stopToolAction() {
    stopAllActions();
    // The pictures run actions of their own, which stopping the tool's actions does not reach.
    for (eng::Sprite* s : {_normal, _select, _use}) s->stopAllActions();
}

void Tool::addSlefChild(eng::Node* child, bool inHitTest) {
    addSlefChild(child, inHitTest, child ? child->getLocalZOrder() : 0);
}

void Tool::addSlefChild(eng::Node* child, bool inHitTest, int localZOrder) {
    if (!child) {
        eng::log("Tool::addSlefChild: null child ignored");
        return;
    }
    if (child->getParent()) {
        eng::log("Tool::addSlefChild: the child has a parent already; ignored");
        return;
    }
    addChild(child, localZOrder);
    if (inHitTest) {
        // A reference apart from the parent's keeps the pointer valid after the child is removed
        // from the tool; hitTest then passes over it because its parent has changed.
        child->retain();
        _hitChildren.push_back(child);
    }
}

void Tool::setLogic(OperateLogic* logic) {
    if (logic == _logic) return;
    // Done before assignRetained, which may destroy the old logic.
    if (_logic) _logic->setTool(nullptr);
    eng::assignRetained(_logic, logic);
    if (_logic) _logic->setTool(this);
}

void Tool::setLogicData(const ToolBean& bean) {
    _bean = bean;
    if (!_logic) return;
    // The refresh is virtual and may lead to another setLogic, so this logic is held until it
    // returns.
    eng::RefGuard keep(_logic);
    _logic->setToolBean(_bean);
    _logic->dataRefresh();
}

void Tool::setEffectName(int state, const std::string& name) {
    // A state out of range is ignored here, and getEffectName answers "none" for it.
    if (state < 0 || state >= kStateCount) return;
    _effects[static_cast<size_t>(state)] = name.empty() ? kNone : name;
}

const std::string& Tool::getEffectName(int state) const {
    if (state < 0 || state >= kStateCount) return kNone;
    return _effects[static_cast<size_t>(state)];
}

void Tool::setDragPoint(const eng::Vec2& p) {
    _dragPoint = p;
    // There is no use picture before init has made one; init passes the drag point in again
    // afterwards.
    if (_use) _use->setAnchorPoint(p);
}

eng::Vec2 Tool::getResponseWorldPoint() const {
    const eng::Size& s = _use->getContentSize();
    // The response point is a fraction of the use picture's size. On a 200x100 picture (0.5, 0.2)
    // is the local point (100, 20), which is then carried through the picture's and its ancestors'
    // transforms.
    return _use->convertToWorldSpace(eng::Vec2(s.width * _responsePoint.x, s.height * _responsePoint.y));
}

eng::Vec2 Tool::getActionWorldPoint() const {
    const eng::Size& s = _use->getContentSize();
    return _use->convertToWorldSpace(eng::Vec2(s.width * _actionPoint.x, s.height * _actionPoint.y));
}

void Tool::setCurrentTouch(eng::Touch* touch) {
    eng::assignRetained(_touch, touch);
}

bool Tool::hits(const eng::Node* node, const eng::Vec2& worldPoint) {
    // Looks at the node's own flag only; hidden ancestors are the concern of isAncestorsVisible.
    if (!node || !node->isVisible()) return false;
    const eng::Size& s = node->getContentSize();
    if (s.width <= 0 || s.height <= 0) return false;
    // In the node's own space its box is upright at the origin, so rotation and scale need no
    // further handling.
    const eng::Vec2 p = node->convertToNodeSpace(worldPoint);
    return eng::Rect(0, 0, s.width, s.height).containsPoint(p);
}

bool Tool::hitTest(const eng::Vec2& worldPoint, bool withUsePicture) const {
    // Hidden pictures fail inside hits, so only those shown at the moment count.
    if (hits(_normal, worldPoint) || hits(_select, worldPoint)) return true;
    if (withUsePicture && hits(_use, worldPoint)) return true;
    return std::any_of(_hitChildren.begin(), _hitChildren.end(),
                       [&](const eng::Node* c) { return c->getParent() == this && hits(c, worldPoint); });
}

bool Tool::isAncestorsVisible() const {
    for (const eng::Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

}  // namespace studio
