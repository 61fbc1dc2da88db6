#pragma once

#include "node/Node.h"

namespace eng {

// Draws its children only where its stencil node draws (or, inverted, only where it does not).
// The stencil is not a child: it is placed in this node's space, enters, exits and is cleaned up
// with this node (so its actions run), and a hidden stencil makes no mask. With an alpha
// threshold below 1 only the stencil's pixels with alpha above it count.
class ClippingNode : public Node {
public:
    ClippingNode();
    ~ClippingNode() override;
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    bool initWithStencil(Node* stencil);

    Node* getStencil() const { return _stencil; }
    void setStencil(Node* stencil);
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) override;

private:
    Node* _stencil = nullptr;  // retained
    bool _inverted = false;
    float _alphaThreshold = 1;
};

}  // namespace eng
