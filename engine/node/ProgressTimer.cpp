/*
 * Draws a percentage of a borrowed sprite's image as one quad. The setters clamp their input,
 * getShownRect turns percentage, midpoint and change rate into a part of the content, and draw
 * maps that part onto the sprite's texture rect. The sprite is retained but never visited, so its
 * look is read again at each draw.
 */
#include "node/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "node/Sprite.h"
#include "render/Renderer.h"

namespace eng {

namespace {
// NaN is tested first because std::clamp would pass it through into the geometry.
float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
// Multiplies two channels where 255 means unchanged: 128 with 128 gives 64.
uint8_t modulate(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(a * b / 255);
}
}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return createAutoreleased<ProgressTimer>(sprite);
}

ProgressTimer::ProgressTimer() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

ProgressTimer::~ProgressTimer() {
    safeRelease(_sprite);
}

bool ProgressTimer::init(Sprite* sprite) {
    if (!Node::init()) return false;
    if (!sprite) log("ProgressTimer: no sprite; it draws nothing");
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    assignRetained(_sprite, sprite);
    // The size is copied here, so call setSprite again after the sprite's size changes.
    setContentSize(_sprite ? _sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setMidpoint(const Vec2& m) {
    _midpoint = Vec2(clamp01(m.x), clamp01(m.y));
}

void ProgressTimer::setBarChangeRate(const Vec2& r) {
    _barChangeRate = Vec2(clamp01(r.x), clamp01(r.y));
}

void ProgressTimer::setPercentage(float p) {
    _percentage = std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 100.0f);
}

Rect ProgressTimer::getShownRect() const {
    const float w = _contentSize.width, h = _contentSize.height;
    const float alpha = _percentage / 100.0f;
    // A radial timer at 99 percent still yields an empty rect, and draw then skips it.
    if (_type == Type::RADIAL) return alpha >= 1.0f ? Rect(0, 0, w, h) : Rect::ZERO;
    // An axis that does not change is shown whole; one that does grows out of the midpoint.
    const float sx = 1.0f - _barChangeRate.x + _barChangeRate.x * alpha;
    // At 25 percent with rate (1, 0), midpoint (0.5, 0.5) and size 200 by 40, sx is 0.25 and sy is
    // 1. The rect starts at x = 0.5 * 0.75 * 200 = 75 and is 50 wide and 40 high.
    const float sy = 1.0f - _barChangeRate.y + _barChangeRate.y * alpha;
    const float minX = _midpoint.x * (1.0f - sx), minY = _midpoint.y * (1.0f - sy);
    return Rect(minX * w, minY * h, sx * w, sy * h);
}

void ProgressTimer::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!renderer || !_sprite || !_sprite->getTexture()) return;
    const Rect shown = getShownRect();
    const float w = _contentSize.width, h = _contentSize.height;
    // Also keeps the divisions below from dividing by zero.
    if (shown.size.width <= 0 || shown.size.height <= 0 || w <= 0 || h <= 0) return;

    // Normalised part of the content (y up), mapped into the sprite's rect (rows from the top);
    // a flipped sprite shows the mirrored part of its texture.
    const float u0 = shown.getMinX() / w, u1 = shown.getMaxX() / w;
    const float v0 = shown.getMinY() / h, v1 = shown.getMaxY() / h;
    const Rect& tr = _sprite->getTextureRect();
    const float left = _sprite->isFlippedX() ? 1.0f - u1 : u0;
    // Rows count from the top, so the bottom quarter (v0 = 0, v1 = 0.25) starts at 0.75 unflipped
    // and at 0 when flipped.
    const float top = _sprite->isFlippedY() ? v0 : 1.0f - v1;

    DrawQuad quad;
    quad.texture = _sprite->getTexture();
    quad.texRect = Rect(tr.origin.x + left * tr.size.width, tr.origin.y + top * tr.size.height,
                        (u1 - u0) * tr.size.width, (v1 - v0) * tr.size.height);
    quad.size = shown.size;
    // The quad starts at its own origin, so it is shifted to where the shown part begins.
    quad.transform = transform * AffineTransform::translation(shown.getMinX(), shown.getMinY());
    const Color3B own = getDisplayedColor(), inner = _sprite->getColor();
    quad.color = Color4B(modulate(own.r, inner.r), modulate(own.g, inner.g), modulate(own.b, inner.b),
                         modulate(opacity, _sprite->getOpacity()));
    quad.blend = _sprite->getBlendFunc();
    quad.flipX = _sprite->isFlippedX();
    quad.flipY = _sprite->isFlippedY();
    renderer->drawQuad(quad);
}

}  // namespace eng
