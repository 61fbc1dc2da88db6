#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Texture2D;

// Textures by full path, loaded synchronously.
class TextureCache {
public:
    static TextureCache* getInstance();
    // Null (and one log line) for a missing or undecodable picture.
    Texture2D* addImage(const std::string& path);
    // By the name given to addImage or by its full path; null when not cached.
    Texture2D* getTextureForKey(const std::string& path) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& path);
    // Drops the textures that nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return _order.size(); }
    // On: a picture is made from its file's size and decoded when first drawn or read, for runs
    // that mostly never draw. A file that then cannot be decoded gives one log line and draws
    // nothing. Off (the default): decoded when added.
    void setDecodeOnFirstUse(bool on) { _decodeOnFirstUse = on; }

private:
    TextureCache() = default;
    void eraseAt(size_t index);

    std::unordered_map<std::string, Texture2D*> _textures;  // retained
    std::vector<std::string> _order;                        // full paths in the order they were added
    bool _decodeOnFirstUse = false;
};

}  // namespace eng
