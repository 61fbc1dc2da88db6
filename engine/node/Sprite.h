#pragma once

#include <string>

#include "node/Node.h"

namespace eng {

class SpriteFrame;
class Texture2D;

// A textured quad: a rectangle of a texture (in points, origin at the top-left), drawn at its
// content size, one pixel per point. Anchor (0.5, 0.5).
class Sprite : public Node {
public:
    Sprite();
    ~Sprite() override;

    // An empty sprite: no texture, draws nothing.
    static Sprite* create();
    // Null (and one log line) for a missing or undecodable picture.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Both reset the rect and the content size to the whole new picture. A picture that cannot
    // be loaded leaves the sprite as it was.
    void setTexture(const std::string& file);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }

    // A new frame over the current texture and rect; null for an empty sprite.
    SpriteFrame* getSpriteFrame() const;
    // Takes the frame's texture and rect (content size follows); flips and blend stay.
    virtual void setSpriteFrame(SpriteFrame* frame);

    // Flip the drawn quad only; geometry and hit boxes do not change.
    void setFlippedX(bool on) { _flippedX = on; }
    void setFlippedY(bool on) { _flippedY = on; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;

private:
    void setTextureAndRect(Texture2D* texture, const Rect& rect);

    Texture2D* _texture = nullptr;  // retained
    Rect _rect;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendFunc _blend;
};

}  // namespace eng
