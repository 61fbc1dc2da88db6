#include "screen/CMVisibleRect.h"

#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "node/Node.h"

using namespace eng;

namespace studio {

namespace {
Size g_design(640, 960);
Size g_visible(640, 960);
float g_designScale = 1.0f;

float place(float value, int flags, float visible, float offset, float size, float anchor, bool xAxis) {
    if (flags & kBorderCenter) return value + offset;
    if (xAxis ? (flags & kBorderLeft) : (flags & kBorderBottom)) return value + anchor * size;
    if (xAxis ? (flags & kBorderRight) : (flags & kBorderTop))
        return visible - value - (1.0f - anchor) * size;
    return value;
}
}  // namespace

void CMVisibleRect::setupVisibleRect(float designWidth, float designHeight) {
    if (designWidth <= 0 || designHeight <= 0) {
        log("CMVisibleRect: design size %gx%g ignored", designWidth, designHeight);
        return;
    }
    g_design = Size(designWidth, designHeight);
    GLView* view = Director::getInstance()->getOpenGLView();
    Size frame = view ? view->getFrameSize() : g_design;
    // Worked in doubles, the fitted side comes out exact (720, not 719.99994).
    double fw = frame.width, fh = frame.height, dw = designWidth, dh = designHeight;
    // A frame without area would divide by zero below; the design size in its place gives scale 1.
    if (fw <= 0 || fh <= 0) fw = dw, fh = dh;
    // Cross-multiplied form of fw / dw <= fh / dh, true when the width is the tighter side. A
    // 1080x1920 frame with a 640x960 design keeps width 640 and gets height 1920 * 640 / 1080 =
    // 1137.8, so the vertical offset is 88.9.
    if (fw * dh <= fh * dw) {
        g_visible = Size(designWidth, static_cast<float>(fh * dw / fw));
        g_designScale = static_cast<float>(dw / fw);
    } else {
        g_visible = Size(static_cast<float>(fw * dh / fh), designHeight);
        g_designScale = static_cast<float>(dh / fh);
    }
    if (view) view->setDesignResolutionSize(g_visible.width, g_visible.height);
}

Size CMVisibleRect::getVisibleSize() {
    return g_visible;
}
Size CMVisibleRect::getDesignSize() {
    return g_design;
}
Vec2 CMVisibleRect::getDesignOffset() {
    return Vec2((g_visible.width - g_design.width) / 2, (g_visible.height - g_design.height) / 2);
}
Vec2 CMVisibleRect::getDesignCenter() {
    return getDesignOffset() + Vec2(g_design.width / 2, g_design.height / 2);
}
float CMVisibleRect::getRealDesignScale() {
    return g_designScale;
}

void CMVisibleRect::setPosition(Node* node, float x, float y, int xFlags, int yFlags) {
    if (!node) {
        log("CMVisibleRect::setPosition: null node");
        return;
    }
    Vec2 off = getDesignOffset();
    Size size = node->getContentSize();
    // A node that ignores its anchor for position is placed by its lower-left corner.
    Vec2 anchor = node->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : node->getAnchorPoint();
    node->setPosition(place(x, xFlags, g_visible.width, off.x, size.width, anchor.x, true),
                      place(y, yFlags, g_visible.height, off.y, size.height, anchor.y, false));
}

void CMVisibleRect::setPosition(Node* node, const Vec2& p, int xFlags, int yFlags) {
    setPosition(node, p.x, p.y, xFlags, yFlags);
}

Vec2 CMVisibleRect::getPosition(float x, float y, int xFlags, int yFlags) {
    Vec2 off = getDesignOffset();
    // Size and anchor of zero cancel the node's terms in place, leaving the bare point.
    return Vec2(place(x, xFlags, g_visible.width, off.x, 0, 0, true),
                place(y, yFlags, g_visible.height, off.y, 0, 0, false));
}

Vec2 CMVisibleRect::getPosition(const Vec2& p, int xFlags, int yFlags) {
    return getPosition(p.x, p.y, xFlags, yFlags);
}

namespace {
const bool kResets = eng::ResetRegistry::add(eng::ResetRegistry::Stage::Framework, "visible rect", [] {
    g_design = g_visible = Size(640, 960);
    g_designScale = 1.0f;
});
}  // namespace

}  // namespace studio
