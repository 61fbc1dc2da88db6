#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Geometry.h"

struct SDL_Window;

namespace eng {

class Texture2D;

// One textured (or, with no texture, solid) quad of `size` local points, drawn under
// `transform` into the frame's design points.
struct DrawQuad {
    const Texture2D* texture = nullptr;
    Rect texRect;  // in texture pixels, origin at the top-left
    Size size;
    AffineTransform transform;
    Color4B color = Color4B::WHITE;  // tint, and opacity in a
    BlendFunc blend;
    bool flipX = false;
    bool flipY = false;
};

// Drawing sits behind this interface; scene code never calls GL.
// Backends live beside it (render/null, render/gl, render/soft) and are chosen by name in one factory.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual const char* getName() const = 0;
    // Starts a frame of the given design size, cleared to a colour.
    virtual void beginFrame(const Size& designSize, const Color4B& clear) = 0;
    virtual void drawQuad(const DrawQuad& quad) = 0;
    virtual void endFrame() = 0;
    // The last frame, upright (rows from the top), RGBA8. False when the backend keeps no pixels.
    virtual bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    // A texture is going away; backends drop what they made for it.
    virtual void textureReleased(const Texture2D* /*texture*/) {}

    // Shows the last frame in the host's window, fitted with its aspect kept. Nothing without one.
    virtual void present() {}
    // The frame's size in pixels. 0 x 0 (the default) follows the view's frame size, else the
    // design size.
    void setFramePixelSize(int width, int height) {
        _frameWidth = width > 0 ? width : 0;
        _frameHeight = height > 0 ? height : 0;
    }

    // --- render targets ---
    // The draws that follow go into `target`, one point a pixel, origin bottom left, until
    // endTarget(). Its storage is taken as rows bottom-up (the first row is the bottom), as a
    // render texture keeps it. Targets nest, each with its own clipping. False when this backend
    // cannot draw into textures; the caller then composites on the CPU.
    virtual bool beginTarget(Texture2D* /*target*/) { return false; }
    // Sets every pixel of the innermost target to this colour, as it is (no premultiplying).
    virtual void clearTarget(const Color4B& /*color*/) {}
    // The target's pixels (rows bottom-up, premultiplied) are in the texture when this returns.
    virtual void endTarget() {}

    // Makes the render-target draws this backend has kept back (GL not started yet), so their
    // pixels are in their textures. Textures call it before their pixels are read or changed.
    virtual void settleDeferred() {}

    // --- clipping (nests) ---
    // The draws between beginClipMask() and beginClipContent() make the mask: every pixel they
    // cover whose alpha is above the threshold (every covered pixel for a threshold of 1 or more);
    // they draw no colour. The content then draws inside the mask, or outside it when inverted,
    // and always inside every enclosing clip.
    virtual void beginClipMask(bool /*inverted*/, float /*alphaThreshold*/) {}
    virtual void beginClipContent() {}
    virtual void endClip() {}

    uint64_t getQuadCount() const { return _quads; }
    uint64_t getFrameCount() const { return _frames; }

protected:
    // The colour the quad's texels are multiplied by. A premultiplied texture has its colour
    // scaled by the opacity too, so fading it does not brighten its fringes.
    static Color4F quadColor(const DrawQuad& quad, bool premultipliedTexture);
    // Blend factors for the alpha channel: coverage accumulates as "over" (ONE, ONE_MINUS_SRC_ALPHA)
    // whatever the colour factors are, so a target's alpha is the union of what was drawn on it;
    // a blend that replaces the destination replaces its alpha too.
    static BlendFunc alphaBlendFor(const BlendFunc& colorBlend);
    // The blend itself, or the default one (and one log line a process) when a factor is not
    // one GL knows.
    static BlendFunc checkedBlend(const BlendFunc& blend);
    // The checked blend of a quad. The premultiplied blend on a texture whose colours are not
    // premultiplied (every picture loaded from a file) becomes the straight one, which gives the
    // same result: otherwise a faded-out display would still add its colours.
    static BlendFunc quadBlend(const DrawQuad& quad);
    // The frame's size in pixels for this design size, as setFramePixelSize() describes it.
    void framePixelSize(const Size& designSize, int& width, int& height) const;

    uint64_t _quads = 0;
    uint64_t _frames = 0;
    int _frameWidth = 0, _frameHeight = 0;
};

// Makes the backend of that name ("null", "gl", "soft"); a backend that cannot start drops to the
// null one with one log line naming what was tried. The gl backend makes its own hidden window
// unless it is given the host's, which must have been made after GlRenderer::prepareWindow().
std::unique_ptr<Renderer> createRenderer(const std::string& name, SDL_Window* window = nullptr);

}  // namespace eng
