#include "node/ClippingNode.h"

#include <cmath>
#include <vector>

#include "render/Renderer.h"

namespace eng {

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode() {
    safeRelease(_stencil);
}

ClippingNode* ClippingNode::create() {
    return createAutoreleased<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil) {
    return createAutoreleasedWith<ClippingNode>(&ClippingNode::initWithStencil, stencil);
}

bool ClippingNode::init() {
    return initWithStencil(nullptr);
}

bool ClippingNode::initWithStencil(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == _stencil) return;
    // Keeps the old stencil alive to the end of the call, even if its exit handlers drop other
    // references to it.
    RefGuard keep(_stencil);
    if (_stencil && _running) {
        _stencil->onExitTransitionDidStart();
        _stencil->onExit();
    }
    assignRetained(_stencil, stencil);
    if (_stencil && _running) {
        _stencil->onEnter();
        // A stencil set during a transition gets only onEnter() here; the finish call reaches it
        // later through the override below.
        if (_transitionFinished) _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (_stencil) _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    // The reverse of entering: the stencil leaves before its owner does.
    if (_stencil) _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (_stencil) _stencil->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (_stencil) _stencil->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    if (!_visible) return;
    if (!renderer) {
        Node::visit(renderer, parentTransform, parentOpacity);
        return;
    }
    // Handlers run by the visit may drop the last outside reference to this node, which is still
    // needed for endClip().
    RefGuard self(this);
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    const uint8_t opacity = getDisplayedOpacity();
    // NaN is treated as 1, the value at which alpha does not matter.
    const float threshold = std::isnan(_alphaThreshold) ? 1.0f : _alphaThreshold;

    renderer->beginClipMask(_inverted, threshold);
    if (_stencil) {
        RefGuard keep(_stencil);
        _stencil->visit(renderer, world, opacity);  // a hidden stencil draws nothing: no mask
    }
    renderer->beginClipContent();

    sortAllChildren();
    // Iterates over a retained copy, so a visit that adds or removes children cannot upset the
    // loop; a child removed meanwhile is still visited this time.
    std::vector<Node*> kids = _children;
    for (Node* c : kids) c->retain();
    size_t i = 0;
    // Sorting put negative orders first: with -1, 0 and 2, the child at -1 goes below this node's
    // own drawing, the others above.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) kids[i]->visit(renderer, world, opacity);
    draw(renderer, world, opacity);
    for (; i < kids.size(); ++i) kids[i]->visit(renderer, world, opacity);
    for (Node* c : kids) c->release();

    renderer->endClip();
}

}  // namespace eng
