#pragma once

#include <vector>

#include "render/Renderer.h"

namespace testing_support {

// Keeps the quads it is given and the textures it is told are gone; draws nothing.
class RecordingRenderer final : public eng::Renderer {
public:
    const char* getName() const override { return "recording"; }
    void beginFrame(const eng::Size&, const eng::Color4B&) override {}
    void drawQuad(const eng::DrawQuad& q) override { quads.push_back(q); }
    void endFrame() override {}
    bool readFrame(std::vector<uint8_t>&, int&, int&) override { return false; }
    void textureReleased(const eng::Texture2D* t) override { released.push_back(t); }

    std::vector<eng::DrawQuad> quads;
    std::vector<const eng::Texture2D*> released;
};

}  // namespace testing_support
