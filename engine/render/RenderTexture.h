#pragma once

#include <memory>
#include <string>

#include "node/Node.h"

namespace eng {

class Image;
class Renderer;
class SoftRenderer;
class Sprite;
class Texture2D;

// A node that owns a picture nodes can be drawn into. Between begin() and end(), a node visited
// with getCurrentRenderer() and the identity transform draws with its own node-to-parent
// transform relative to the picture's lower-left corner; its ancestors play no part. Drawing is
// synchronous: the texture holds the picture as soon as end() returns.
//
// The texture keeps its rows bottom-up, so a sprite made from it shows upright only with
// setFlippedY(true); its colours are premultiplied by alpha, so it blends with
// BlendFunc::ALPHA_PREMULTIPLIED. With a renderer that cannot draw into textures (the null one)
// the drawing is composited on the CPU, so the pixels are real in every run.
class RenderTexture : public Node {
public:
    RenderTexture();
    ~RenderTexture() override;
    // Null, with one log line, for a size that is not positive (or too large to hold).
    static RenderTexture* create(int width, int height);
    bool initWithSize(int width, int height);

    void begin();
    void end();
    // Straight colour components 0..1. Outside begin()/end() it opens and closes the texture itself.
    void clear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a);
    bool isDrawing() const { return _active != nullptr; }
    // The renderer of the innermost render texture between its begin() and end(); null otherwise.
    static Renderer* getCurrentRenderer();

    // Draws this picture, upright (premultiplied blend); made at init, so it is never null.
    Sprite* getSprite() const { return _sprite; }
    Texture2D* getTexture() const { return _texture; }
    // The picture upright (rows from the top) as stored, premultiplied. The caller releases it.
    Image* newImage() const;
    // Through newImage(); a relative name is put under the writable folder.
    bool saveToFile(const std::string& fileName, bool isRGB = true) const;

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;

private:
    Texture2D* _texture = nullptr;  // retained; sprites made from it keep it alive
    Sprite* _sprite = nullptr;      // retained
    std::unique_ptr<SoftRenderer> _soft;
    Renderer* _active = nullptr;
};

}  // namespace eng
