#pragma once

#include "base/Geometry.h"
#include "base/Ref.h"

namespace eng {

// The drawing surface the host made: its frame size in pixels and the design size the game
// chose. The visible area is the design size, with its origin at (0, 0).
class GLView : public Ref {
public:
    static GLView* create(const Size& frameSize);
    bool init(const Size& frameSize);

    const Size& getFrameSize() const { return _frameSize; }
    void setFrameSize(const Size& s);
    // Design points fitted to the frame; points per pixel follow from the two sizes.
    void setDesignResolutionSize(float width, float height);
    const Size& getDesignResolutionSize() const { return _designSize; }
    Size getVisibleSize() const { return _designSize; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    float getScaleX() const { return _frameSize.width / _designSize.width; }
    float getScaleY() const { return _frameSize.height / _designSize.height; }
    // A point of the frame (pixels, origin bottom left) in design points.
    Vec2 frameToDesign(const Vec2& p) const { return {p.x / getScaleX(), p.y / getScaleY()}; }

    struct SurfaceAttributes {
        int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
    };
    static void setSurfaceAttributes(const SurfaceAttributes& a);
    static SurfaceAttributes getSurfaceAttributes();

private:
    Size _frameSize;
    Size _designSize;
};

}  // namespace eng
