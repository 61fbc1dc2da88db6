#include "render/TextureCache.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "render/Texture2D.h"

namespace eng {

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();  // lives for the process
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        log("TextureCache: cannot find \"%s\"", path.c_str());
        return nullptr;
    }
    if (auto it = _textures.find(full); it != _textures.end()) return it->second;
    auto* texture = new Texture2D();
    int w = 0, h = 0;
    if (!(_decodeOnFirstUse && Image::readSize(full, w, h) && texture->initUndecoded(full, w, h))) {
        Image image;
        const bool decoded = image.initWithImageFile(full);  // the image logged why not
        w = image.getWidth();
        h = image.getHeight();
        if (!decoded || !texture->initWithPixels(image.takeData(), w, h)) {
            texture->release();
            return nullptr;
        }
        texture->setPath(full);
        texture->setReloadable(true);
    }
    _textures.emplace(full, texture);
    _order.push_back(full);
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = _textures.find(path);
    // A full path hits at once; any other name is resolved the way addImage() does it.
    if (it == _textures.end()) it = _textures.find(FileUtils::getInstance()->fullPathForFilename(path));
    return it == _textures.end() ? nullptr : it->second;
}

// The key is read before _order loses it, and the release comes last, when both containers agree
// again.
void TextureCache::eraseAt(size_t index) {
    auto it = _textures.find(_order[index]);
    Texture2D* texture = it->second;
    _textures.erase(it);
    _order.erase(_order.begin() + static_cast<std::ptrdiff_t>(index));
    texture->release();
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (size_t i = 0; i < _order.size(); ++i) {
        if (_textures.at(_order[i]) == texture) {
            eraseAt(i);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& path) {
    removeTexture(getTextureForKey(path));
}

void TextureCache::removeUnusedTextures() {
    // Going backwards, an erase shifts only entries already visited. A count of 1 is the cache's
    // own reference.
    for (size_t i = _order.size(); i-- > 0;)
        if (_textures.at(_order[i])->getReferenceCount() == 1) eraseAt(i);
}

void TextureCache::removeAllTextures() {
    while (!_order.empty()) eraseAt(_order.size() - 1);
}

}  // namespace eng
