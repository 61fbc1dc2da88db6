#pragma once

#include <vector>

#include "render/Renderer.h"

namespace eng {

// Draws on the CPU: affine textured quads with colour and opacity, flips, the blend factors,
// bilinear or nearest sampling with clamp or repeat, and clipping masks. Render textures draw
// through it when the frame's renderer cannot draw into textures, so their pixels are real in
// every run. Mipmaps are not made: minified pictures are sampled from the full-size level.
class SoftRenderer final : public Renderer {
public:
    const char* getName() const override { return "soft"; }
    void beginFrame(const Size& designSize, const Color4B& clear) override;
    void drawQuad(const DrawQuad& quad) override;
    void endFrame() override {}
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height) override;

    bool beginTarget(Texture2D* target) override;
    void clearTarget(const Color4B& color) override;
    void endTarget() override;

    void beginClipMask(bool inverted, float alphaThreshold) override;
    void beginClipContent() override;
    void endClip() override;

private:
    struct Clip {
        std::vector<uint8_t> mask;     // 1 where content may draw, this level alone
        std::vector<uint8_t> allowed;  // this level and every enclosing one
        bool inverted = false;
        float threshold = 1;
        bool writing = true;
    };
    struct Surface {
        std::vector<uint8_t> pixels;  // RGBA8, rows bottom-up
        int width = 0, height = 0;
        Size design;
        Texture2D* target = nullptr;
        std::vector<Clip> clips;
    };
    Surface& current() { return _targets.empty() ? _frame : _targets.back(); }
    // The innermost clip whose content is drawing (null when none limits the draws).
    const Clip* activeClip(const Surface& s) const;

    Surface _frame;
    std::vector<Surface> _targets;
};

}  // namespace eng
