#include <cstdlib>

#include "base/Log.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"
#include "render/gl/GlRenderer.h"
#include "render/null/NullRenderer.h"
#include "render/soft/SoftRenderer.h"

namespace eng {

std::unique_ptr<Renderer> createRenderer(const std::string& name, SDL_Window* window) {
    if (name == "null") return std::make_unique<NullRenderer>();
    if (name == "soft") return std::make_unique<SoftRenderer>();
    if (name == "gl") {
        auto gl = std::make_unique<GlRenderer>();
        // GLIM_DRAW_HIDDEN=1 draws what cannot be seen too: the same pixels, for comparisons.
        if (const char* all = std::getenv("GLIM_DRAW_HIDDEN"); all && std::string(all) == "1")
            gl->setSkipHidden(false);
        std::string error;
        // Headless, GL starts at the first draw and pictures are decoded when first drawn or
        // read: most runs never draw.
        TextureCache::getInstance()->setDecodeOnFirstUse(window == nullptr);
        if (window ? gl->initWithWindow(window, error) : gl->initHeadless(error, true)) return gl;
        log("renderer \"gl\" cannot start (tried %s); using the null renderer", error.c_str());
        return std::make_unique<NullRenderer>();
    }
    log("renderer \"%s\" is not known (gl, soft, null); using the null renderer", name.c_str());
    return std::make_unique<NullRenderer>();
}

}  // namespace eng
