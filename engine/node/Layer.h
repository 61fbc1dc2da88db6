#pragma once

#include "node/Node.h"

namespace eng {

// A full-screen node (the visible size) placed by its lower-left corner, scaled and rotated
// about its centre. It takes no touches by itself; listeners attached to it do.
class Layer : public Node {
public:
    Layer();
    static Layer* create();
    bool init() override;
};

// A layer filled with one colour; its opacity is the colour's alpha.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool initWithColor(const Color4B& color);
    // False (and one log line) for a negative size.
    bool initWithColor(const Color4B& color, float width, float height);

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;
};

}  // namespace eng
