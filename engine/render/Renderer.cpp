#include "render/Renderer.h"

#include <cmath>

#include "base/Log.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "render/Texture2D.h"

namespace eng {

// Colour and alpha bytes become 0..1. For a premultiplied texture the tint is scaled by its alpha
// too: red 255 with alpha 128 gives about 0.5 instead of 1.
Color4F Renderer::quadColor(const DrawQuad& quad, bool premultipliedTexture) {
    const float a = quad.color.a / 255.0f;
    const float k = premultipliedTexture ? a : 1.0f;
    return {quad.color.r / 255.0f * k, quad.color.g / 255.0f * k, quad.color.b / 255.0f * k, a};
}

// Alpha gets its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 * (1 -
// 0.5) = 0.75. A zero destination factor means replacing, so alpha is replaced as well.
BlendFunc Renderer::alphaBlendFor(const BlendFunc& colorBlend) {
    if (colorBlend.dst == blend::ZERO) return {blend::ONE, blend::ZERO};
    return {blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
}

BlendFunc Renderer::quadBlend(const DrawQuad& quad) {
    const BlendFunc b = checkedBlend(quad.blend);
    if (b == BlendFunc::ALPHA_PREMULTIPLIED && quad.texture && !quad.texture->hasPremultipliedAlpha())
        return BlendFunc::ALPHA_NON_PREMULTIPLIED;
    return b;
}

// One bad factor replaces the whole pair, not just that factor. The log line comes once per run,
// for the first bad pair.
BlendFunc Renderer::checkedBlend(const BlendFunc& b) {
    auto known = [](uint32_t f) {
        return f == blend::ZERO || f == blend::ONE ||
               (f >= blend::SRC_COLOR && f <= 0x0308 /*SRC_ALPHA_SATURATE*/);
    };
    // SRC_ALPHA_SATURATE is a source factor only.
    if (known(b.src) && known(b.dst) && b.dst != 0x0308) return b;
    static bool logged = false;
    if (!logged) {
        logged = true;
        log("Renderer: blend factors 0x%x, 0x%x are not valid; drawing with normal alpha blending", b.src,
            b.dst);
    }
    return BlendFunc{};
}

// A fixed frame size wins only when both sides are positive; otherwise the view's size is used, or
// the design size without a view.
void Renderer::framePixelSize(const Size& designSize, int& width, int& height) const {
    if (_frameWidth > 0 && _frameHeight > 0) {
        width = _frameWidth;
        height = _frameHeight;
        return;
    }
    Size s = designSize;
    if (GLView* view = Director::getInstance()->getOpenGLView()) s = view->getFrameSize();
    // Rounds to whole pixels and keeps at least one: 0.3 would round to 0 and gives 1.
    width = std::max(1, static_cast<int>(std::lround(s.width)));
    height = std::max(1, static_cast<int>(std::lround(s.height)));
}

}  // namespace eng
