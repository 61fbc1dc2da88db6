/*
 * Draws a panel's colour and picture and, with clipping on, cuts what it and its children draw to
 * its box. visit wraps the inherited traversal in a mask, and draw supplies the panel's own
 * background.
 */
#include "ui/Layout.h"

#include "render/Renderer.h"
#include "render/Texture2D.h"

namespace eng::ui {

Layout::Layout() {
    _anchorPoint = Vec2::ZERO;
}

Layout::~Layout() {
    safeRelease(_backgroundImage);
}

Layout* Layout::create() {
    return createAutoreleased<Layout>();
}

bool Layout::init() {
    return Widget::init();
}

void Layout::setBackgroundImage(const std::string& file) {
    assignRetained(_backgroundImage, loadPicture(file));
}

void Layout::visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    if (!_clipping || !_visible || !renderer) {
        Widget::visit(renderer, parentTransform, parentOpacity);
        return;
    }
    // The mask is the panel's own box.
    DrawQuad mask;
    mask.size = _contentSize;
    mask.transform = parentTransform * getNodeToParentTransform();
    // The order matters: the quad drawn between beginClipMask and beginClipContent is the mask,
    // what follows is clipped by it, and endClip must close the pair.
    renderer->beginClipMask(false, 1.0f);
    renderer->drawQuad(mask);
    renderer->beginClipContent();
    Widget::visit(renderer, parentTransform, parentOpacity);
    renderer->endClip();
}

void Layout::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!renderer) return;
    if (_backgroundColor.a > 0) {
        DrawQuad quad;
        quad.size = _contentSize;
        quad.transform = transform;
        // The alpha is scaled by the node's opacity: 200 at opacity 128 gives 100.
        quad.color = Color4B(_backgroundColor.r, _backgroundColor.g, _backgroundColor.b,
                             static_cast<uint8_t>(_backgroundColor.a * opacity / 255));
        renderer->drawQuad(quad);
    }
    drawTexture(renderer, transform, opacity, _backgroundImage);
}

}  // namespace eng::ui
