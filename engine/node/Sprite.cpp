#include "node/Sprite.h"

#include "base/Log.h"
#include "node/SpriteFrame.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"

namespace eng {

namespace {

// A null texture gives a zero rect instead of a crash, so initWithTexture(nullptr) still reaches
// the check that logs it, and setTexture(nullptr) leaves an empty sprite of size zero.
Rect wholeRect(const Texture2D* texture) {
    return texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
}

}  // namespace

Sprite::Sprite() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Sprite::~Sprite() {
    // Stopping here, while this is still a whole sprite, lets a stopping animation touch it.
    stopAllActions();
    safeRelease(_texture);
}

Sprite* Sprite::create() {
    return createAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setTextureAndRect(nullptr, Rect::ZERO);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;  // the cache logged why
    return initWithTexture(texture);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    return initWithTexture(texture, wholeRect(texture));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) {
        log("Sprite: no texture");
        return false;
    }
    if (!Node::init()) return false;
    setTextureAndRect(texture, rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite: no sprite frame");
        return false;
    }
    // A frame without a texture needs no check here, since initWithTexture() refuses it.
    return initWithTexture(frame->getTexture(), frame->getRect());
}

void Sprite::setTextureAndRect(Texture2D* texture, const Rect& rect) {
    assignRetained(_texture, texture);
    setTextureRect(rect);
}

void Sprite::setTexture(const std::string& file) {
    if (Texture2D* texture = TextureCache::getInstance()->addImage(file)) setTexture(texture);
}

void Sprite::setTexture(Texture2D* texture) {
    setTextureAndRect(texture, wholeRect(texture));
}

// Content size follows the rect: a rect at (64, 0) of 32 by 48 makes the sprite 32 by 48.
void Sprite::setTextureRect(const Rect& rect) {
    _rect = rect;
    setContentSize(rect.size);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    return _texture ? SpriteFrame::create(_texture, _rect) : nullptr;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite::setSpriteFrame: null frame ignored");
        return;
    }
    setTextureAndRect(frame->getTexture(), frame->getRect());
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!renderer || !_texture) return;
    DrawQuad quad;
    quad.texture = _texture;
    quad.texRect = _rect;
    // The content size, not the rect's size: if it is set separately later, the same part of the
    // texture is drawn at the new size.
    quad.size = _contentSize;
    quad.transform = transform;
    quad.color = Color4B(getDisplayedColor(), opacity);
    quad.blend = _blend;
    quad.flipX = _flippedX;
    quad.flipY = _flippedY;
    renderer->drawQuad(quad);
}

}  // namespace eng
