/*
 * Paints brush strokes into a premultiplied RGBA8 canvas on the CPU. The setters turn pictures
 * into plain byte arrays up front: the target premultiplied, the shape and the brush reduced to
 * alpha, the brush also scaled. paint() clips the segment and walks it in steps of at most a
 * pixel, calling stamp() at each new position. stamp() intersects the footprint with canvas,
 * target and shape, then tests and blends pixel by pixel. Without a brush, or without a picture or
 * colour to paint with, paint() returns false and leaves the canvas alone.
 */
#include "paint/Scribble.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "render/Texture2D.h"

namespace studio {

namespace {

constexpr float kInv255 = 1.0f / 255.0f;

// Rounds to the nearest byte; every value here is at least 0.
inline uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Where a picture centred on the canvas puts its lower-left corner.
int centredOffset(int canvas, int picture) {
    // Negative when the picture is larger than the canvas. A canvas of 4 and a picture of 7 give
    // -1.5 and so -2, where integer division would give -1.
    return static_cast<int>(std::floor((canvas - picture) / 2.0));
}

// Clips the segment to the box, as parameters t0 <= t1 along it; false when it misses the box.
bool clipSegment(const eng::Vec2& a, const eng::Vec2& b, float minX, float minY, float maxX, float maxY,
                 float& t0, float& t1) {
    t0 = 0;
    t1 = 1;
    const float dx = b.x - a.x, dy = b.y - a.y;
    // One entry per box edge: left, right, bottom, top. A negative p means the segment enters
    // across that edge and can only raise t0; a positive p means it leaves and can only lower t1.
    // With a.x = -10, b.x = 10 and minX = 0, p is -20 and q is -10, so t0 becomes 0.5.
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {a.x - minX, maxX - a.x, a.y - minY, maxY - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge, so there is no crossing to divide for. A single tap, with both
        // ends equal, takes this path for all four edges.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

Scribble::~Scribble() {
    eng::safeRelease(_brush);
}

void Scribble::setTarget(eng::Texture2D* target) {
    _useColor = false;
    _source.clear();
    _sourceW = _sourceH = 0;
    if (!target || target->getPixelsWide() <= 0 || target->getPixelsHigh() <= 0) return;
    const auto& px = target->getPixels();
    _sourceW = target->getPixelsWide();
    _sourceH = target->getPixelsHigh();
    _source.resize(px.size());
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        const unsigned a = px[i + 3];
        // Adding 127 rounds the division to nearest: 200 at alpha 128 is 25600, and 25727 / 255
        // gives 100.
        for (size_t c = 0; c < 3; ++c) _source[i + c] = static_cast<uint8_t>((px[i + c] * a + 127) / 255);
        _source[i + 3] = static_cast<uint8_t>(a);
    }
}

void Scribble::setTargetColor(const eng::Color4F& color) {
    const float a = std::clamp(color.a, 0.0f, 1.0f);
    _color[0] = std::clamp(color.r, 0.0f, 1.0f) * a;
    _color[1] = std::clamp(color.g, 0.0f, 1.0f) * a;
    _color[2] = std::clamp(color.b, 0.0f, 1.0f) * a;
    _color[3] = a;
    _useColor = true;
}

void Scribble::setShape(eng::Texture2D* shape) {
    _shape.clear();
    _shapeW = _shapeH = 0;
    if (!shape || shape->getPixelsWide() <= 0 || shape->getPixelsHigh() <= 0) return;
    const auto& px = shape->getPixels();
    _shapeW = shape->getPixelsWide();
    _shapeH = shape->getPixelsHigh();
    _shape.resize(px.size() / 4);
    for (size_t i = 0; i < _shape.size(); ++i) _shape[i] = px[i * 4 + 3];
}

void Scribble::setBrush(eng::Texture2D* brush, float scale) {
    // Written as a negation so that NaN, which fails the comparison, is caught too.
    if (!(scale > 0) || !std::isfinite(scale)) {
        eng::log("Scribble: brush scale %g is not positive; 1 used", static_cast<double>(scale));
        scale = 1;
    }
    // The mask is kept for the same texture at the same scale, so pixels changed inside that
    // texture later are not picked up.
    if (brush == _brush && scale == _brushScale) return;
    eng::assignRetained(_brush, brush);
    _brushScale = scale;
    _mask.clear();
    _maskW = _maskH = 0;
    if (!brush || brush->getPixelsWide() <= 0 || brush->getPixelsHigh() <= 0) return;
    const int w = brush->getPixelsWide(), h = brush->getPixelsHigh();
    _maskW = std::max(1, static_cast<int>(std::lround(w * scale)));
    _maskH = std::max(1, static_cast<int>(std::lround(h * scale)));
    _mask.resize(static_cast<size_t>(_maskW) * _maskH);
    const auto& px = brush->getPixels();
    for (int y = 0; y < _maskH; ++y) {
        // Nearest sampling at pixel centres. The min matters where the size was rounded up: 3 rows
        // at 0.5 make 2, and row 1 maps to 1.5 / 0.5 = 3, one past the last row.
        const int sy = std::min(h - 1, static_cast<int>((y + 0.5f) / scale));
        for (int x = 0; x < _maskW; ++x) {
            const int sx = std::min(w - 1, static_cast<int>((x + 0.5f) / scale));
            _mask[static_cast<size_t>(y) * _maskW + x] = px[(static_cast<size_t>(sy) * w + sx) * 4 + 3];
        }
    }
}

void Scribble::setBrushType(int type) {
    if (type < kReplace || type > kClear) {
        eng::log("Scribble: brush type %d is unknown; replace used", type);
        type = kReplace;
    }
    _type = type;
}

void Scribble::setTargetSolid(bool solid, float rate) {
    _solid = solid;
    _rate = std::isfinite(rate) ? std::clamp(rate, 0.0f, 1.0f) : 1.0f;
}

bool Scribble::stamp(ScribbleCanvas& canvas, int left, int bottom, const bool* brushPasses) const {
    // The columns every row may touch: the stamp, the canvas, and the pictures that bound the source.
    int minX = std::max(0, left), maxX = std::min(canvas.width, left + _maskW);
    const int sourceX = centredOffset(canvas.width, _sourceW),
              sourceY = centredOffset(canvas.height, _sourceH);
    const int shapeX = centredOffset(canvas.width, _shapeW), shapeY = centredOffset(canvas.height, _shapeH);
    if (!_useColor) minX = std::max(minX, sourceX), maxX = std::min(maxX, sourceX + _sourceW);
    const bool masked = !_shape.empty();
    if (masked) minX = std::max(minX, shapeX), maxX = std::min(maxX, shapeX + _shapeW);
    if (minX >= maxX) return false;

    bool changed = false;
    for (int r = 0; r < _maskH; ++r) {
        // Mask rows run from the top and canvas rows from the bottom: with 4 rows and bottom 10,
        // mask row 0 lands on y = 13. The target and shape rows below are flipped the same way.
        const int y = bottom + (_maskH - 1 - r);
        if (y < 0 || y >= canvas.height) continue;
        // Outside the target picture there is nothing to copy, as with a quad that is not there.
        const uint8_t* sourceRow = nullptr;
        if (!_useColor) {
            const int up = y - sourceY;
            if (up < 0 || up >= _sourceH) continue;
            sourceRow = &_source[static_cast<size_t>(_sourceH - 1 - up) * _sourceW * 4];
        }
        const uint8_t* shapeRow = nullptr;
        if (masked) {
            const int up = y - shapeY;
            if (up < 0 || up >= _shapeH) continue;
            shapeRow = &_shape[static_cast<size_t>(_shapeH - 1 - up) * _shapeW];
        }
        const uint8_t* maskRow = &_mask[static_cast<size_t>(r) * _maskW];
        uint8_t* canvasRow = &canvas.pixels[static_cast<size_t>(y) * canvas.width * 4];

        for (int x = minX; x < maxX; ++x) {
            const uint8_t m = maskRow[x - left];
            if (!brushPasses[m]) continue;
            float t[4];
            if (sourceRow) {
                const uint8_t* p = sourceRow + static_cast<size_t>(x - sourceX) * 4;
                for (int i = 0; i < 4; ++i) t[i] = p[i] * kInv255;
            } else {
                for (int i = 0; i < 4; ++i) t[i] = _color[i];
            }
            if (shapeRow) {
                const uint8_t sa = shapeRow[x - shapeX];
                if (sa == 0) continue;
                for (float& v : t) v *= sa * kInv255;
            }
            // At the default threshold of 0 nothing is dropped here, so a solid replace without
            // anti-aliasing copies fully transparent target pixels too and empties the canvas
            // under them.
            if (t[3] < _targetTest) continue;

            const float ba = m * kInv255;
            uint8_t* d = canvasRow + static_cast<size_t>(x) * 4;
            float res[4];
            if (_type == kErase) {
                // The eraser's strength is the brush's own alpha, whatever the solid flag says.
                for (int i = 0; i < 4; ++i) res[i] = d[i] * kInv255 * (1 - ba);
            } else if (_type == kClear) {
                for (float& v : res) v = 0;
            } else {
                float src[4];
                if (_solid) {
                    for (int i = 0; i < 4; ++i) src[i] = t[i];
                } else {
                    // The target's colour is dropped and black with alpha 1 - rate is laid down
                    // instead. In over mode at rate 0.75, a stamp adds 0.25 alpha and keeps 0.75
                    // of the canvas.
                    src[0] = src[1] = src[2] = 0;
                    src[3] = 1 - _rate;
                }
                // Without anti-aliasing the brush alpha has only decided whether the pixel is
                // painted. With it, the alpha also weights the source, and replace moves to the
                // last blend below so that soft edges keep some of the canvas.
                if (_antiAliased)
                    for (float& v : src) v *= ba;
                const float sa = src[3];
                if (_type == kReplace && !_antiAliased) {
                    for (int i = 0; i < 4; ++i) res[i] = src[i];
                } else if (_type == kAlpha) {
                    // The source is already premultiplied and is multiplied by its alpha once
                    // more: alpha 0.5 over an empty canvas ends at 0.25.
                    for (int i = 0; i < 4; ++i) res[i] = src[i] * sa + d[i] * kInv255 * (1 - sa);
                } else {
                    for (int i = 0; i < 4; ++i) res[i] = src[i] + d[i] * kInv255 * (1 - sa);
                }
            }
            for (int i = 0; i < 4; ++i) {
                const uint8_t out = toByte(res[i]);
                changed |= out != d[i];
                d[i] = out;
            }
        }
    }
    return changed;
}

bool Scribble::paint(ScribbleCanvas& canvas, const eng::Vec2& from, const eng::Vec2& to) const {
    if (_mask.empty() || (!_useColor && _source.empty()) || canvas.width <= 0 || canvas.height <= 0)
        return false;
    // stamp() indexes rows by width and height alone, so a buffer of another size is turned away
    // here.
    if (canvas.pixels.size() != static_cast<size_t>(canvas.width) * canvas.height * 4) return false;
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y))
        return false;
    bool brushPasses[256];
    // The comparison is strict: at the default test of 0, brush alpha 0 does not paint and alpha 1
    // of 255 does.
    for (int m = 0; m < 256; ++m) brushPasses[m] = m * kInv255 > _brushTest;

    // Only the part of the segment whose stamps can touch the canvas is walked.
    float t0, t1;
    // The box is widened by a whole brush on each side, more than the half a stamp reaches from
    // its centre, so stamps that overlap an edge are kept.
    if (!clipSegment(from, to, -static_cast<float>(_maskW), -static_cast<float>(_maskH),
                     static_cast<float>(canvas.width + _maskW), static_cast<float>(canvas.height + _maskH),
                     t0, t1))
        return false;
    const eng::Vec2 a = from + (to - from) * t0, b = from + (to - from) * t1;
    // Rounded up so that neighbouring points are at most a pixel apart: a length of 2.3 gives 3
    // steps and 4 points, both ends included. A tap gives 0 steps and one point.
    const int steps = static_cast<int>(std::ceil(a.distance(b)));
    bool changed = false;
    int lastLeft = 0, lastBottom = 0;
    for (int k = 0; k <= steps; ++k) {
        const eng::Vec2 p = steps == 0 ? a : a + (b - a) * (static_cast<float>(k) / steps);
        const int left = static_cast<int>(std::floor(p.x - _maskW / 2.0f + 0.5f));
        const int bottom = static_cast<int>(std::floor(p.y - _maskH / 2.0f + 0.5f));
        // Sub-pixel steps would coat the same pixels twice.
        if (k > 0 && left == lastLeft && bottom == lastBottom) continue;
        lastLeft = left;
        lastBottom = bottom;
        changed |= stamp(canvas, left, bottom, brushPasses);
    }
    return changed;
}

}  // namespace studio
