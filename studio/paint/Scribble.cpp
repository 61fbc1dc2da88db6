#include "paint/Scribble.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "render/Texture2D.h"

namespace studio {

namespace {

constexpr float kInv255 = 1.0f / 255.0f;

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Where a picture centred on the canvas puts its lower-left corner.
int centredOffset(int canvas, int picture) { return static_cast<int>(std::floor((canvas - picture) / 2.0)); }

// Straight alpha of a centred picture at a canvas pixel; -1 outside the picture.
int alphaAt(const eng::Texture2D* picture, const ScribbleCanvas& canvas, int x, int y) {
    const int w = picture->getPixelsWide(), h = picture->getPixelsHigh();
    const int col = x - centredOffset(canvas.width, w);
    const int rowUp = y - centredOffset(canvas.height, h);
    if (col < 0 || rowUp < 0 || col >= w || rowUp >= h) return -1;
    return picture->getPixels()[(static_cast<size_t>(h - 1 - rowUp) * w + col) * 4 + 3];
}

// Clips the segment to the box, as parameters t0 <= t1 along it; false when it misses the box.
bool clipSegment(const eng::Vec2& a, const eng::Vec2& b, float minX, float minY, float maxX, float maxY,
                 float& t0, float& t1) {
    t0 = 0;
    t1 = 1;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {a.x - minX, maxX - a.x, a.y - minY, maxY - a.y};
    for (int i = 0; i < 4; ++i) {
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
    eng::safeRelease(_target);
    eng::safeRelease(_shape);
    eng::safeRelease(_brush);
}

void Scribble::setTarget(eng::Texture2D* target) {
    eng::assignRetained(_target, target);
    _useColor = false;
}

void Scribble::setTargetColor(const eng::Color4F& color) {
    _color = color;
    _useColor = true;
}

void Scribble::setShape(eng::Texture2D* shape) { eng::assignRetained(_shape, shape); }

void Scribble::setBrush(eng::Texture2D* brush, float scale) {
    if (!(scale > 0) || !std::isfinite(scale)) {
        eng::log("Scribble: brush scale %g is not positive; 1 used", static_cast<double>(scale));
        scale = 1;
    }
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

bool Scribble::targetAt(const ScribbleCanvas& canvas, int x, int y, float out[4]) const {
    if (_useColor) {
        const float a = std::clamp(_color.a, 0.0f, 1.0f);
        out[0] = std::clamp(_color.r, 0.0f, 1.0f) * a;
        out[1] = std::clamp(_color.g, 0.0f, 1.0f) * a;
        out[2] = std::clamp(_color.b, 0.0f, 1.0f) * a;
        out[3] = a;
    } else {
        if (!_target) return false;
        const int w = _target->getPixelsWide(), h = _target->getPixelsHigh();
        const int col = x - centredOffset(canvas.width, w);
        const int rowUp = y - centredOffset(canvas.height, h);
        // Outside the target picture there is nothing to copy, as with a quad that is not there.
        if (col < 0 || rowUp < 0 || col >= w || rowUp >= h) return false;
        const uint8_t* p = &_target->getPixels()[(static_cast<size_t>(h - 1 - rowUp) * w + col) * 4];
        const float a = p[3] * kInv255;
        out[0] = p[0] * kInv255 * a;
        out[1] = p[1] * kInv255 * a;
        out[2] = p[2] * kInv255 * a;
        out[3] = a;
    }
    if (_shape) {
        const int sa = alphaAt(_shape, canvas, x, y);
        if (sa <= 0) return false;
        for (int i = 0; i < 4; ++i) out[i] *= sa * kInv255;
    }
    return true;
}

bool Scribble::stamp(ScribbleCanvas& canvas, int left, int bottom) const {
    bool changed = false;
    for (int r = 0; r < _maskH; ++r) {
        const int y = bottom + (_maskH - 1 - r);
        if (y < 0 || y >= canvas.height) continue;
        const uint8_t* maskRow = &_mask[static_cast<size_t>(r) * _maskW];
        for (int c = 0; c < _maskW; ++c) {
            const int x = left + c;
            if (x < 0 || x >= canvas.width) continue;
            const float ba = maskRow[c] * kInv255;
            if (ba <= _brushTest) continue;
            float t[4];
            if (!targetAt(canvas, x, y, t) || t[3] < _targetTest) continue;

            uint8_t* d = &canvas.pixels[(static_cast<size_t>(y) * canvas.width + x) * 4];
            const float dst[4] = {d[0] * kInv255, d[1] * kInv255, d[2] * kInv255, d[3] * kInv255};
            float res[4];
            if (_type == kErase) {
                // The eraser's strength is the brush's own alpha, whatever the solid flag says.
                for (int i = 0; i < 4; ++i) res[i] = dst[i] * (1 - ba);
            } else if (_type == kClear) {
                for (float& v : res) v = 0;
            } else {
                float src[4];
                if (_solid) {
                    for (int i = 0; i < 4; ++i) src[i] = t[i];
                } else {
                    src[0] = src[1] = src[2] = 0;
                    src[3] = 1 - _rate;
                }
                if (_antiAliased)
                    for (float& v : src) v *= ba;
                const float sa = src[3];
                if (_type == kReplace && !_antiAliased) {
                    for (int i = 0; i < 4; ++i) res[i] = src[i];
                } else if (_type == kAlpha) {
                    for (int i = 0; i < 4; ++i) res[i] = src[i] * sa + dst[i] * (1 - sa);
                } else {
                    for (int i = 0; i < 4; ++i) res[i] = src[i] + dst[i] * (1 - sa);
                }
            }
            const uint8_t out[4] = {toByte(res[0]), toByte(res[1]), toByte(res[2]), toByte(res[3])};
            if (out[0] != d[0] || out[1] != d[1] || out[2] != d[2] || out[3] != d[3]) {
                for (int i = 0; i < 4; ++i) d[i] = out[i];
                changed = true;
            }
        }
    }
    return changed;
}

bool Scribble::paint(ScribbleCanvas& canvas, const eng::Vec2& from, const eng::Vec2& to) const {
    if (_mask.empty() || (!_useColor && !_target) || canvas.width <= 0 || canvas.height <= 0) return false;
    if (canvas.pixels.size() != static_cast<size_t>(canvas.width) * canvas.height * 4) return false;
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y))
        return false;
    // Only the part of the segment whose stamps can touch the canvas is walked.
    float t0, t1;
    if (!clipSegment(from, to, -static_cast<float>(_maskW), -static_cast<float>(_maskH),
                     static_cast<float>(canvas.width + _maskW), static_cast<float>(canvas.height + _maskH), t0,
                     t1))
        return false;
    const eng::Vec2 a = from + (to - from) * t0, b = from + (to - from) * t1;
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
        changed |= stamp(canvas, left, bottom);
    }
    return changed;
}

}  // namespace studio
