/*
 * Pairs a retained texture with a rectangle of it, so that a piece of a picture can be handed
 * around and given to sprites.
 */
#include "node/SpriteFrame.h"

#include "base/Log.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return createAutoreleased<SpriteFrame>(texture, rect);
}

SpriteFrame* SpriteFrame::createWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return nullptr;  // the cache logged why
    return create(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

SpriteFrame::~SpriteFrame() {
    safeRelease(_texture);
}

// The null check comes before any member is set, so a refused frame holds no texture for the
// destructor to release.
bool SpriteFrame::init(Texture2D* texture, const Rect& rect) {
    if (!texture) {
        log("SpriteFrame: no texture");
        return false;
    }
    assignRetained(_texture, texture);
    _rect = rect;
    return true;
}

}  // namespace eng
