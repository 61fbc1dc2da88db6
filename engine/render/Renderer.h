#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Geometry.h"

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
// Backends live beside it (render/null, render/gl) and are chosen by name in one factory.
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

    uint64_t getQuadCount() const { return _quads; }
    uint64_t getFrameCount() const { return _frames; }

protected:
    uint64_t _quads = 0;
    uint64_t _frames = 0;
};

// Makes the backend of that name ("null", "gl"); a backend that cannot start drops to the null
// one with one log line naming what was tried.
std::unique_ptr<Renderer> createRenderer(const std::string& name);

}  // namespace eng
