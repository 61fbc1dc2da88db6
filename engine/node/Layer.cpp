#include "node/Layer.h"

#include <new>

#include "base/Log.h"
#include "director/Director.h"
#include "render/Renderer.h"

namespace eng {

Layer::Layer() {
    _ignoreAnchorPointForPosition = true;
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

// --- LayerColor ---

LayerColor* LayerColor::create() {
    return createAutoreleased<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
    return createAutoreleasedWith<LayerColor>([&](LayerColor* l) { return l->initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createAutoreleasedWith<LayerColor>(
        [&](LayerColor* l) { return l->initWithColor(color, width, height); });
}

bool LayerColor::init() {
    return initWithColor(Color4B::TRANSPARENT);
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size visible = Director::getInstance()->getVisibleSize();
    return initWithColor(color, visible.width, visible.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Written as a negated test so that NaN, which fails every comparison, is refused along with
    // negative sizes; zero is allowed.
    if (!(width >= 0 && height >= 0)) {
        log("LayerColor: size %gx%g is not valid", static_cast<double>(width), static_cast<double>(height));
        return false;
    }
    if (!Layer::init()) return false;
    // Must follow Layer::init(), which sets the visible size and would overwrite this one.
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!renderer) return;
    DrawQuad quad;
    quad.size = _contentSize;
    quad.transform = transform;
    // Alpha comes from the argument and not from the stored color, so the opacity passed down by
    // the visit takes effect.
    quad.color = Color4B(getDisplayedColor(), opacity);
    renderer->drawQuad(quad);
}

}  // namespace eng
