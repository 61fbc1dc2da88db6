#include "director/GLView.h"

#include "base/Log.h"

namespace eng {

namespace {
GLView::SurfaceAttributes g_attributes;
}

GLView* GLView::create(const Size& frameSize) {
    return createAutoreleased<GLView>(frameSize);
}

bool GLView::init(const Size& frameSize) {
    if (frameSize.width <= 0 || frameSize.height <= 0) {
        log("GLView: frame size %gx%g is not usable", frameSize.width, frameSize.height);
        return false;
    }
    _frameSize = frameSize;
    // Until a design size is chosen, the scale is 1.
    _designSize = frameSize;
    return true;
}

void GLView::setFrameSize(const Size& s) {
    // A size that is not positive is ignored, since the scale is later used as a divisor.
    if (s.width > 0 && s.height > 0) _frameSize = s;
}

void GLView::setDesignResolutionSize(float width, float height) {
    if (width <= 0 || height <= 0) {
        log("GLView: design size %gx%g ignored", width, height);
        return;
    }
    _designSize = Size(width, height);
}

void GLView::setSurfaceAttributes(const SurfaceAttributes& a) {
    g_attributes = a;
}
GLView::SurfaceAttributes GLView::getSurfaceAttributes() {
    return g_attributes;
}

}  // namespace eng
