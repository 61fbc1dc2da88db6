#pragma once

#include <string>

#include "base/Geometry.h"
#include "base/Ref.h"

namespace eng {

class Texture2D;

// A rectangle of a texture, in points with the origin at the top-left. Holds its texture, so a
// frame outlives the sprite or render texture it was taken from.
class SpriteFrame final : public Ref {
public:
    // Null (and one log line) for a null texture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    // The whole picture; null (and one log line) when it cannot be loaded.
    static SpriteFrame* createWithFile(const std::string& file);
    SpriteFrame() = default;
    ~SpriteFrame() override;

    bool init(Texture2D* texture, const Rect& rect);

    Texture2D* getTexture() const { return _texture; }
    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect) { _rect = rect; }

private:
    Texture2D* _texture = nullptr;  // retained
    Rect _rect;
};

}  // namespace eng
