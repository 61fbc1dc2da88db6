#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "director/Director.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "render/gl/GlRenderer.h"
#include "support/BackendFixture.h"
#include "support/EngineFixture.h"

namespace gltest {

// Whether this process has made the shared GL renderer: a second context would take its place as
// the current one.
bool sharedGlRendererMade();

// A texture whose pixel (x, row from the top) is f(x, row); autoreleased.
inline eng::Texture2D* makeTexture(int w, int h, const std::function<eng::Color4B(int, int)>& f) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const eng::Color4B c = f(x, y);
            uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    auto* t = new eng::Texture2D();
    t->initWithData(px.data(), w, h);
    t->autorelease();
    return t;
}

inline eng::Texture2D* solidTexture(int w, int h, eng::Color4B c) {
    return makeTexture(w, h, [c](int, int) { return c; });
}

// A picture as rows from the top, read at design points of a frame drawn one point a pixel.
struct Picture {
    std::vector<uint8_t> px;
    int width = 0, height = 0;

    eng::Color4B atRow(int x, int rowFromTop) const {
        const uint8_t* p =
            &px[(static_cast<size_t>(rowFromTop) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // The pixel whose centre is nearest the design point (x, y), y up.
    eng::Color4B at(float x, float y) const {
        return atRow(static_cast<int>(x), height - 1 - static_cast<int>(y));
    }
};

inline std::string str(const eng::Color4B& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// Each channel within `tolerance` of the expected value.
inline ::testing::AssertionResult near(const eng::Color4B& got, const eng::Color4B& want, int tolerance = 2) {
    auto d = [](uint8_t a, uint8_t b) { return a > b ? a - b : b - a; };
    if (d(got.r, want.r) <= tolerance && d(got.g, want.g) <= tolerance && d(got.b, want.b) <= tolerance &&
        d(got.a, want.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << str(got) << ", want " << str(want) << " within " << tolerance;
}

// The engine fixture with the shared GL renderer as the director's; skips without GL.
class GlFixture : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string why;
        gl = sharedGlRenderer(why);
        if (!gl) GTEST_SKIP() << "no OpenGL ES 3.0 context on this machine: " << why;
        gl->setFramePixelSize(0, 0);
        eng::Director::getInstance()->setRenderer(gl);
    }

    eng::GlRenderer* gl = nullptr;
};

}  // namespace gltest
