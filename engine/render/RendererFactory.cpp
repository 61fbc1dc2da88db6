#include "base/Log.h"
#include "render/Renderer.h"
#include "render/null/NullRenderer.h"

namespace eng {

std::unique_ptr<Renderer> createRenderer(const std::string& name) {
    if (name != "null") log("renderer \"%s\" is not available; using the null renderer", name.c_str());
    return std::make_unique<NullRenderer>();
}

}  // namespace eng
