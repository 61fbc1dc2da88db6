#include "node/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "action/Action.h"
#include "action/ActionManager.h"
#include "base/Log.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/Touch.h"
#include "node/Scene.h"
#include "render/RenderTexture.h"
#include "render/Renderer.h"

namespace eng {

namespace {
// Shared by all nodes and only ever raised, so no two insertions or z changes get the same number
// and ties in z have a definite order.
uint64_t g_arrival = 0;

Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}
ActionManager* actions() {
    return Director::getInstance()->getActionManager();
}
EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}
}  // namespace

Node::Node() = default;

Node* Node::create() {
    return createAutoreleased<Node>();
}

bool Node::init() {
    return true;
}

// Does not run the exit hooks or cleanup; it drops registrations directly, because the services
// know this node by its raw address and would otherwise keep a dangling target.
Node::~Node() {
    // The engine services forget this node before its children go.
    if (auto* d = dispatcher()) d->removeEventListenersForTarget(this);
    if (auto* a = actions()) a->removeAllActionsFromTarget(this);
    if (auto* s = scheduler()) s->unscheduleAllForTarget(this);
    for (Node* child : _children) {
        // A child kept alive by another owner can later join another parent.
        child->_parent = nullptr;
        child->release();
    }
    _children.clear();
    safeRelease(_userObject);
}

// --- tree ---

void Node::addChild(Node* child) {
    addChild(child, child ? child->_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        log("Node::addChild: null child ignored");
        return;
    }
    if (child->_parent) {
        log("Node::addChild: child already has a parent; ignored");
        return;
    }
    if (child == this) {
        log("Node::addChild: a node cannot be its own child; ignored");
        return;
    }
    insertChild(child, localZOrder);
    if (_running) {
        child->onEnter();
        // A child joining a parent whose entry has finished finishes its own entry too.
        if (child->_running && child->_parent == this && _transitionFinished)
            child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // The tag is set before insertion so that the child's onEnter can already see it. A child that
    // has a parent is going to be refused, so its tag is left alone.
    if (child && !child->_parent) child->_tag = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child && !child->_parent) child->_name = name;
    addChild(child, localZOrder);
}

// Every accepted addChild ends here. The retain is matched by the release in detachChild or in the
// destructor, and the arrival number puts the child after siblings of equal z.
void Node::insertChild(Node* child, int z) {
    child->retain();
    child->_parent = this;
    child->_localZOrder = z;
    child->_orderOfArrival = ++g_arrival;
    _children.push_back(child);
    _reorderDirty = true;
}

// Sorts by z, then arrival: z values 1, 0, 0 with arrivals 1, 2, 3 come out as arrivals 2, 3, 1.
// It can run from const readers, so it reorders the vector even on a const node and invalidates
// the order a caller is iterating over.
void Node::sortAllChildren() const {
    if (!_reorderDirty) return;
    auto& kids = const_cast<std::vector<Node*>&>(_children);
    std::stable_sort(kids.begin(), kids.end(), [](const Node* a, const Node* b) {
        if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    _reorderDirty = false;
}

// Returns the live list, not a copy. A caller whose loop may add or remove children must copy it
// first, as the lifecycle methods here do.
const std::vector<Node*>& Node::getChildren() const {
    sortAllChildren();
    return _children;
}

// Looks at direct children only, and the first in sorted order wins when tags repeat. Asking for
// kInvalidTag finds the first untagged child.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : getChildren())
        if (c->_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->_name == name) return c;
    return nullptr;
}

// A child's whole subtree is searched before its next sibling, so a match deep under the first
// child wins over a direct second child.
Node* Node::findDescendantByName(const std::string& name) const {
    for (Node* c : getChildren()) {
        if (c->_name == name) return c;
        if (Node* found = c->findDescendantByName(name)) return found;
    }
    return nullptr;
}

// Climbs to the topmost node and tests its type, so a scene returns itself and a detached subtree
// gives null.
Scene* Node::getScene() const {
    const Node* n = this;
    while (n->_parent) n = n->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

// Does nothing without a parent. If the parent held the last reference, this node is destroyed
// during the call, so the caller must not touch it afterwards.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::detachChild(Node* child, size_t index, bool doCleanup) {
    // Keeps the child alive through its hooks and the parent's release below, even if one of them
    // drops the last other reference.
    RefGuard guard(child);
    // The hooks run while the child is still linked, so they can reach the parent and scene.
    // Cleanup follows the exit, and unlinking comes last.
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    // The child may have been removed by its own exit hooks.
    auto it = std::find(_children.begin(), _children.end(), child);
    // A removal made inside a hook has already given back the parent's reference; releasing again
    // here would take one that belongs to somebody else.
    if (it == _children.end()) return;
    (void)index;
    _children.erase(it);
    child->_parent = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(child, static_cast<size_t>(it - _children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    RefGuard self(this);
    // Exit hooks may add or remove children; take them one at a time from a snapshot.
    std::vector<Node*> snapshot = _children;
    // Retaining the whole snapshot up front keeps later entries valid when an earlier child's hook
    // removes them. Those fail the parent check below and are only released. Children added by
    // hooks are not in the snapshot and stay.
    for (Node* c : snapshot) c->retain();
    for (Node* c : snapshot) {
        if (c->_parent == this) removeChild(c, cleanup);
        c->release();
    }
}

void Node::setLocalZOrder(int z) {
    if (_localZOrder == z) return;
    _localZOrder = z;
    if (_parent) {
        // A new arrival number places the node after siblings already at that z: with A and B at
        // 0, moving C from 1 to 0 gives A, B, C. Setting the same z again returns early and keeps
        // its place.
        _orderOfArrival = ++g_arrival;
        _parent->_reorderDirty = true;
    }
}

// --- geometry ---

void Node::setPosition(const Vec2& p) {
    _position = p;
}
void Node::setAnchorPoint(const Vec2& a) {
    _anchorPoint = a;
}
Vec2 Node::getAnchorPointInPoints() const {
    return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
}
void Node::setContentSize(const Size& s) {
    _contentSize = s;
}
void Node::setScale(float s) {
    _scaleX = _scaleY = s;
}
void Node::setScale(float sx, float sy) {
    _scaleX = sx;
    _scaleY = sy;
}
void Node::setScaleX(float sx) {
    _scaleX = sx;
}
void Node::setScaleY(float sy) {
    _scaleY = sy;
}
void Node::setRotation(float deg) {
    _rotation = deg;
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorPointForPosition = ignore;
}

// The rightmost factor acts first: the anchor moves to the origin, then scale, rotation and
// position apply. With size 100 by 50, anchor (0.5, 0.5) and position (200, 100), the local corner
// (0, 0) lands at (150, 75). When the anchor is ignored for position, adding it back puts that
// corner at (200, 100), while scale and rotation still turn about the anchor.
AffineTransform Node::getNodeToParentTransform() const {
    Vec2 ap = getAnchorPointInPoints();
    Vec2 origin = _ignoreAnchorPointForPosition ? _position + ap : _position;
    AffineTransform t = AffineTransform::translation(origin.x, origin.y);
    if (_rotation != 0) t = t * AffineTransform::rotationDegrees(_rotation);
    if (_scaleX != 1 || _scaleY != 1) t = t * AffineTransform::scaling(_scaleX, _scaleY);
    if (ap.x != 0 || ap.y != 0) t = t * AffineTransform::translation(-ap.x, -ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so a point passes through the nearest parent first
    // and the root last.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return getWorldToNodeTransform().apply(world);
}
Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return getNodeToWorldTransform().apply(local);
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, _contentSize.width, _contentSize.height));
}

// --- look ---

void Node::setOpacity(uint8_t o) {
    _opacity = o;
}

// The flag is read on each ancestor, not on this node, and the walk ends at the first one that
// does not cascade, even if others above it do. Opacity 200 under a cascading parent at 128 gives
// 200 * 128 / 255 = 100, rounded down.
uint8_t Node::getDisplayedOpacity() const {
    int o = _opacity;
    for (const Node* p = _parent; p && p->_cascadeOpacity; p = p->_parent) o = o * p->_opacity / 255;
    return static_cast<uint8_t>(o);
}

void Node::setColor(const Color3B& c) {
    _color = c;
}

Color3B Node::getDisplayedColor() const {
    int r = _color.r, g = _color.g, b = _color.b;
    for (const Node* p = _parent; p && p->_cascadeColor; p = p->_parent) {
        r = r * p->_color.r / 255;
        g = g * p->_color.g / 255;
        b = b * p->_color.b / 255;
    }
    return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// --- lifecycle ---

void Node::onEnter() {
    if (_running) return;
    RefGuard self(this);
    std::vector<Node*> kids = getChildren();
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c->_parent == this) c->onEnter();
        c->release();
    }
    _running = true;
    resume();
}

void Node::onEnterTransitionDidFinish() {
    RefGuard self(this);
    _transitionFinished = true;
    std::vector<Node*> kids = getChildren();
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        // Children that are not running are skipped, so none is told its entry finished before it
        // has entered.
        if (c->_parent == this && c->_running) c->onEnterTransitionDidFinish();
        c->release();
    }
}

void Node::onExitTransitionDidStart() {
    RefGuard self(this);
    _transitionFinished = false;
    std::vector<Node*> kids = getChildren();
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c->_parent == this) c->onExitTransitionDidStart();
        c->release();
    }
}

// Goes the opposite way to onEnter: this node is paused and marked stopped first, then its
// children leave. Actions and schedules are only paused here, so they can go on after a re-entry;
// cleanup is what drops them.
void Node::onExit() {
    if (!_running) return;
    RefGuard self(this);
    pause();
    _running = false;
    _transitionFinished = false;
    std::vector<Node*> kids = getChildren();
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c->_parent == this) c->onExit();
        c->release();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<Node*> kids = _children;
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        c->cleanup();
        c->release();
    }
}

// Acts on this node alone; children are paused by their own onExit.
void Node::pause() {
    if (auto* s = scheduler()) s->pauseTarget(this);
    if (auto* a = actions()) a->pauseTarget(this);
    if (auto* d = dispatcher()) d->pauseEventListenersForTarget(this);
}

void Node::resume() {
    if (auto* s = scheduler()) s->resumeTarget(this);
    if (auto* a = actions()) a->resumeTarget(this);
    if (auto* d = dispatcher()) d->resumeEventListenersForTarget(this);
}

// --- actions ---

Action* Node::runAction(Action* action) {
    if (!action) {
        log("Node::runAction: null action ignored");
        return nullptr;
    }
    // Started before the node runs, the action is added paused, and the resume in onEnter sets it
    // going.
    actions()->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    if (auto* a = actions()) a->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action) actions()->removeAction(action);
}

size_t Node::getNumberOfRunningActions() const {
    return actions()->getNumberOfRunningActionsInTarget(this);
}

// --- schedules ---

void Node::schedule(SEL_SCHEDULE selector) {
    schedule(selector, 0.0f, kRepeatForever, 0.0f);
}
void Node::schedule(SEL_SCHEDULE selector, float interval) {
    schedule(selector, interval, kRepeatForever, 0.0f);
}
void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    scheduler()->schedule(selector, this, interval, repeat, delay, !_running);
}
void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    schedule(selector, 0.0f, 0, delay);
}
void Node::unschedule(SEL_SCHEDULE selector) {
    scheduler()->unschedule(selector, this);
}
bool Node::isScheduled(SEL_SCHEDULE selector) const {
    return scheduler()->isScheduled(selector, this);
}

void Node::schedule(const std::function<void(float)>& cb, const std::string& key) {
    schedule(cb, 0.0f, kRepeatForever, 0.0f, key);
}
void Node::schedule(const std::function<void(float)>& cb, float interval, const std::string& key) {
    schedule(cb, interval, kRepeatForever, 0.0f, key);
}
void Node::schedule(const std::function<void(float)>& cb, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    scheduler()->schedule(cb, this, interval, repeat, delay, !_running, key);
}
void Node::scheduleOnce(const std::function<void(float)>& cb, float delay, const std::string& key) {
    schedule(cb, 0.0f, 0, delay, key);
}
void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(key, this);
}
bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (auto* s = scheduler()) s->unscheduleAllForTarget(this);
}

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}
void Node::scheduleUpdateWithPriority(int priority) {
    scheduler()->scheduleUpdate(this, priority, !_running, [this](float dt) { update(dt); });
}
void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
}
void Node::update(float) {}

// --- drawing ---

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    if (!_visible) return;
    (void)parentOpacity;
    AffineTransform world = parentTransform * getNodeToParentTransform();
    // Computed afresh from the ancestors, because the cascade flags decide which of them count;
    // the value passed down is therefore not needed.
    uint8_t opacity = getDisplayedOpacity();
    sortAllChildren();
    std::vector<Node*> kids = _children;
    for (Node* c : kids) c->retain();
    // The list is sorted, so one index splits it: with z values -1, 0 and 2, the first loop draws
    // -1, then the node draws itself, then 0 and 2 follow on top.
    size_t i = 0;
    for (; i < kids.size() && kids[i]->_localZOrder < 0; ++i) kids[i]->visit(renderer, world, opacity);
    draw(renderer, world, opacity);
    for (; i < kids.size(); ++i) kids[i]->visit(renderer, world, opacity);
    for (Node* c : kids) c->release();
}

void Node::draw(Renderer*, const AffineTransform&, uint8_t) {}

void Node::visit() {
    Renderer* r = RenderTexture::getCurrentRenderer();
    if (!r) {
        log("Node::visit: no render texture is open; nothing drawn");
        return;
    }
    // Starting from the identity leaves out the ancestors' placement, though their cascading
    // opacity still counts through getDisplayedOpacity.
    visit(r, AffineTransform::IDENTITY, 255);
}

void Node::setUserObject(Ref* obj) {
    assignRetained(_userObject, obj);
}

std::string Node::getClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler returns a buffer from malloc, hence the free deleter. If it fails, the raw
    // type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    // Strips the prefix only at the very start: eng::Scene becomes Scene, while names in other
    // namespaces stay whole.
    if (name.rfind("eng::", 0) == 0) name = name.substr(5);
    return name;
}

}  // namespace eng
