/*
 * Passes a flat colour and a shape mask to the inherited painter, with touch handling switched
 * off.
 */
#include "paint/ScribbleShapeNode.h"

#include "render/TextureCache.h"

namespace studio {

ScribbleShapeNode* ScribbleShapeNode::create(const eng::Size& size) {
    return createSized<ScribbleShapeNode>(pixels(size.width), pixels(size.height));
}

bool ScribbleShapeNode::initWithSize(int width, int height) {
    if (!ScribbleNode::initWithSize(width, height)) return false;
    // The base class has just enabled touches; left on, strokes fed in by the caller would be
    // painted a second time.
    disable();
    return true;
}

void ScribbleShapeNode::useTargetColor(const eng::Color4F& color) {
    _scribble.setTargetColor(color);
}

void ScribbleShapeNode::setShape(const std::string& file) {
    if (file == _shapePath) return;
    if (auto* shape = eng::TextureCache::getInstance()->addImage(file)) {
        // Recorded only after a successful load, so a file that failed is tried again on the next
        // call.
        _shapePath = file;
        _scribble.setShape(shape);
    }
}

}  // namespace studio
