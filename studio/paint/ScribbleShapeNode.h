#pragma once

#include <string>

#include "paint/ScribbleNode.h"

namespace studio {

// Paints a flat colour, only where a shape picture is not transparent (a writing area, say).
// The caller feeds it the finger's world points; it takes no touches of its own.
class ScribbleShapeNode final : public ScribbleNode {
public:
    // Null (and one log line) for a size that is not at least one pixel each way.
    static ScribbleShapeNode* create(const eng::Size& size);
    bool initWithSize(int width, int height) override;

    void useTargetColor(const eng::Color4F& color);
    // Centred on the canvas; a picture that cannot be loaded leaves the shape as it was.
    void setShape(const std::string& file);

private:
    std::string _shapePath;
};

}  // namespace studio
