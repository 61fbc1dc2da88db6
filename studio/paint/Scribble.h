#pragma once

#include <cstdint>
#include <vector>

#include "base/Geometry.h"

namespace eng {
class Texture2D;
}

namespace studio {

// Canvas pixels as a render texture stores them: RGBA8, premultiplied, rows bottom-up.
struct ScribbleCanvas {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

// The brush painter. It stamps a brush along a segment; where the brush passes, each pixel takes
// the colour of the target picture under it (or a flat colour, masked by a shape picture) and is
// blended into the canvas by the brush type. Pictures are centred on the canvas. Colours are
// premultiplied throughout, as the canvas keeps them.
class Scribble final {
public:
    // Source and destination factors: replace (ONE, ZERO), over (ONE, ONE_MINUS_SRC_ALPHA),
    // alpha (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), erase (ZERO, ONE_MINUS_SRC_ALPHA), clear (ZERO, ZERO).
    enum BrushType { kReplace = 0, kOver = 1, kAlpha = 2, kErase = 3, kClear = 4 };

    Scribble() = default;
    ~Scribble();
    Scribble(const Scribble&) = delete;
    Scribble& operator=(const Scribble&) = delete;

    // A picture target (rows from the top, straight alpha), copied; null leaves nothing to paint with.
    void setTarget(eng::Texture2D* target);
    // A flat colour target, in place of a picture.
    void setTargetColor(const eng::Color4F& color);
    // Paint lands only where this picture is not transparent (copied); null lifts the mask.
    void setShape(eng::Texture2D* shape);
    // The brush's alpha is its footprint, scaled; a scale that is not positive counts as 1.
    void setBrush(eng::Texture2D* brush, float scale);
    void setBrushType(int type);
    int getBrushType() const { return _type; }
    // One flag and rate, whichever setter a caller reaches for.
    void setTargetSolid(bool solid, float rate);
    bool isSolid() const { return _solid; }
    float getRate() const { return _rate; }
    void setBrushAlphaTest(float v) { _brushTest = v; }
    void setTargetAlphaTest(float v) { _targetTest = v; }
    void setAntiAliasingBrush(bool on) { _antiAliased = on; }
    bool isAntiAliasingBrush() const { return _antiAliased; }
    bool hasBrush() const { return !_mask.empty(); }

    // Stamps the brush every pixel from `from` to `to` (canvas points, origin bottom left).
    // True when a pixel changed.
    bool paint(ScribbleCanvas& canvas, const eng::Vec2& from, const eng::Vec2& to) const;

private:
    bool stamp(ScribbleCanvas& canvas, int left, int bottom, const bool* brushPasses) const;

    // The target premultiplied, rows from the top; the shape as its alpha alone.
    std::vector<uint8_t> _source;
    int _sourceW = 0, _sourceH = 0;
    std::vector<uint8_t> _shape;
    int _shapeW = 0, _shapeH = 0;
    bool _useColor = false;
    float _color[4] = {1, 1, 1, 1};  // premultiplied

    eng::Texture2D* _brush = nullptr;  // retained, to know the brush again
    float _brushScale = 1;
    std::vector<uint8_t> _mask;  // brush alpha, scaled, rows from the top
    int _maskW = 0, _maskH = 0;
    int _type = kReplace;
    bool _solid = true;
    float _rate = 1;
    float _brushTest = 0;
    float _targetTest = 0;
    bool _antiAliased = false;
};

}  // namespace studio
