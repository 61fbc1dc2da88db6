#pragma once

#include "render/Renderer.h"

namespace eng {

// Draws nothing and keeps no pixels, but counts what it was asked to draw.
class NullRenderer final : public Renderer {
public:
    const char* getName() const override { return "null"; }
    void beginFrame(const Size&, const Color4B&) override { ++_frames; }
    void drawQuad(const DrawQuad&) override { ++_quads; }
    void endFrame() override {}
    bool readFrame(std::vector<uint8_t>&, int&, int&) override { return false; }
};

}  // namespace eng
