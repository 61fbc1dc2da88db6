#include "render/soft/SoftRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "base/Log.h"
#include "render/Texture2D.h"

namespace eng {

namespace {

constexpr uint32_t kNearest = 0x2600, kNearestMipmapNearest = 0x2700, kNearestMipmapLinear = 0x2702;
constexpr uint32_t kRepeat = 0x2901, kMirroredRepeat = 0x8370;
constexpr uint32_t kSrcAlphaSaturate = 0x0308;

struct RGBA {
    float r = 0, g = 0, b = 0, a = 0;
};

// The mipmap filters here pick a single texel within a level, so they count as nearest; any other
// value samples linearly.
bool isNearest(uint32_t filter) {
    return filter == kNearest || filter == kNearestMipmapNearest || filter == kNearestMipmapLinear;
}

// Maps any texel index into 0..n-1; n must be positive. With n = 4, index -1 gives 3 when
// repeating, 0 when mirrored (-1 becomes 7, then 8 - 1 - 7) and 0 when clamped.
int wrapIndex(int i, int n, uint32_t mode) {
    if (mode == kRepeat) {
        i %= n;
        return i < 0 ? i + n : i;
    }
    if (mode == kMirroredRepeat) {
        int period = 2 * n;
        i %= period;
        if (i < 0) i += period;
        return i < n ? i : period - 1 - i;
    }
    return std::clamp(i, 0, n - 1);
}

// Reads textures by storage row: row 0 is the first row of the pixel buffer, whatever the
// picture's orientation, as GL samples an uploaded buffer.
class Sampler {
    // 2^24: floats up to here still hold every whole number, and the casts to int and the +1
    // neighbours stay far from overflow.
    static constexpr float kFar = 1 << 24;

public:
    // Keeps a pointer to the pixels, not a copy, so the texture's buffer must stay in place while
    // the sampler lives.
    explicit Sampler(const Texture2D& t)
        : _px(t.getPixels().data()), _w(t.getPixelsWide()), _h(t.getPixelsHigh()), _p(t.getTexParameters()) {}

    RGBA sample(float u, float v, bool minifying) const {
        // Far outside the picture every wrap mode repeats or clamps; keep the indexes in range.
        u = std::clamp(u, -kFar, kFar);
        v = std::clamp(v, -kFar, kFar);
        return isNearest(minifying ? _p.minFilter : _p.magFilter) ? nearest(u, v) : linear(u, v);
    }

private:
    RGBA texel(int x, int y) const {
        const uint8_t* p = _px + (static_cast<size_t>(wrapIndex(y, _h, _p.wrapT)) * static_cast<size_t>(_w) +
                                  static_cast<size_t>(wrapIndex(x, _w, _p.wrapS))) *
                                     4;
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
    RGBA nearest(float u, float v) const {
        return texel(static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
    }
    // Texel centres lie at half coordinates, hence the 0.5 shift: u = 2.5 reads column 2 alone, u
    // = 3.0 mixes columns 2 and 3 equally. Neighbours are wrapped one by one, so at a repeating
    // edge the opposite side blends in.
    RGBA linear(float u, float v) const {
        const float x = u - 0.5f, y = v - 0.5f;
        const float fx0 = std::floor(x), fy0 = std::floor(y);
        const float ax = x - fx0, ay = y - fy0;
        const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
        const RGBA t00 = texel(x0, y0), t10 = texel(x0 + 1, y0), t01 = texel(x0, y0 + 1),
                   t11 = texel(x0 + 1, y0 + 1);
        auto mix = [&](float a, float b, float c, float d) {
            return (a * (1 - ax) + b * ax) * (1 - ay) + (c * (1 - ax) + d * ax) * ay;
        };
        return {mix(t00.r, t10.r, t01.r, t11.r), mix(t00.g, t10.g, t01.g, t11.g),
                mix(t00.b, t10.b, t01.b, t11.b), mix(t00.a, t10.a, t01.a, t11.a)};
    }

    const uint8_t* _px;
    int _w, _h;
    Texture2D::TexParams _p;
};

// One blend factor for one channel; `s` and `d` are that channel of the source and destination.
float factor(uint32_t f, float s, float d, const RGBA& src, const RGBA& dst, bool alphaChannel) {
    switch (f) {
        case blend::ZERO:
            return 0;
        case blend::ONE:
            return 1;
        case blend::SRC_COLOR:
            return s;
        case blend::ONE_MINUS_SRC_COLOR:
            return 1 - s;
        case blend::SRC_ALPHA:
            return src.a;
        case blend::ONE_MINUS_SRC_ALPHA:
            return 1 - src.a;
        case blend::DST_ALPHA:
            return dst.a;
        case blend::ONE_MINUS_DST_ALPHA:
            return 1 - dst.a;
        case blend::DST_COLOR:
            return d;
        case blend::ONE_MINUS_DST_COLOR:
            return 1 - d;
        case kSrcAlphaSaturate:
            return alphaChannel ? 1 : std::min(src.a, 1 - dst.a);
        // An unlisted factor weighs as ONE.
        default:
            return 1;
    }
}

// Clamps before scaling because additive blends can pass 1: a sum of 1.4 becomes 255 instead of
// wrapping round.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// One level is enough for the caller, since its `allowed` already includes the enclosing ones. The
// pointer goes stale once a clip is pushed or popped.
const SoftRenderer::Clip* SoftRenderer::activeClip(const Surface& s) const {
    for (auto it = s.clips.rbegin(); it != s.clips.rend(); ++it)
        if (!it->writing) return &*it;
    return nullptr;
}

void SoftRenderer::beginFrame(const Size& designSize, const Color4B& clear) {
    ++_frames;
    int w = 0, h = 0;
    framePixelSize(designSize, w, h);
    _frame.width = w;
    _frame.height = h;
    _frame.design = designSize;
    _frame.clips.clear();
    // resize may keep the last frame's bytes; the loop below overwrites every pixel.
    _frame.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < _frame.pixels.size(); i += 4) {
        _frame.pixels[i] = clear.r;
        _frame.pixels[i + 1] = clear.g;
        _frame.pixels[i + 2] = clear.b;
        _frame.pixels[i + 3] = clear.a;
    }
}

// Reads the frame even while a target is open, and returns false before any frame has pixels.
bool SoftRenderer::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (_frame.pixels.empty()) return false;
    width = _frame.width;
    height = _frame.height;
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(_frame.pixels.size());
    // Storage is bottom-up and the output top-down: with height 3, output row 0 comes from stored
    // row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[row * static_cast<size_t>(y)],
                    &_frame.pixels[row * static_cast<size_t>(height - 1 - y)], row);
    return true;
}

bool SoftRenderer::beginTarget(Texture2D* target) {
    if (!target || target->getPixelsWide() <= 0 || target->getPixelsHigh() <= 0) {
        log("SoftRenderer: a render target needs a texture with pixels");
        return false;
    }
    Surface s;
    s.width = target->getPixelsWide();
    s.height = target->getPixelsHigh();
    s.design = Size(static_cast<float>(s.width), static_cast<float>(s.height));
    s.target = target;
    const PixelBuffer& stored = target->getPixels();
    s.pixels.assign(stored.begin(), stored.end());
    _targets.push_back(std::move(s));
    return true;
}

// Ignores clips, and fills the frame when no target is open.
void SoftRenderer::clearTarget(const Color4B& c) {
    Surface& s = current();
    for (size_t i = 0; i < s.pixels.size(); i += 4) {
        s.pixels[i] = c.r;
        s.pixels[i + 1] = c.g;
        s.pixels[i + 2] = c.b;
        s.pixels[i + 3] = c.a;
    }
}

void SoftRenderer::endTarget() {
    if (_targets.empty()) {
        log("SoftRenderer: endTarget without beginTarget ignored");
        return;
    }
    // Taken off the stack before the upload, together with any clips still open in it. The texture
    // must still be alive here.
    Surface s = std::move(_targets.back());
    _targets.pop_back();
    s.target->updatePixels(s.pixels.data(), s.width, s.height);
}

void SoftRenderer::beginClipMask(bool inverted, float alphaThreshold) {
    Surface& s = current();
    Clip c;
    c.inverted = inverted;
    c.threshold = alphaThreshold;
    // A normal mask starts closed and quads open it; an inverted one starts open and quads cut
    // holes.
    c.mask.assign(static_cast<size_t>(s.width) * static_cast<size_t>(s.height), inverted ? 1 : 0);
    s.clips.push_back(std::move(c));
}

void SoftRenderer::beginClipContent() {
    Surface& s = current();
    // A second call, or one without a mask, changes nothing.
    if (s.clips.empty() || !s.clips.back().writing) return;
    // Must be looked up while this level is still writing; afterwards activeClip would return this
    // level itself and the enclosing limit would be lost.
    const Clip* outer = activeClip(s);
    Clip& c = s.clips.back();
    c.allowed = c.mask;
    if (outer)
        for (size_t i = 0; i < c.allowed.size(); ++i) c.allowed[i] &= outer->allowed[i];
    c.writing = false;
}

// Works in either phase; the enclosing level, if there is one, takes over again as it was.
void SoftRenderer::endClip() {
    Surface& s = current();
    if (!s.clips.empty()) s.clips.pop_back();
}

void SoftRenderer::drawQuad(const DrawQuad& q) {
    ++_quads;
    Surface& s = current();
    const float w = q.size.width, h = q.size.height;
    if (s.pixels.empty() || !(w > 0 && h > 0) || !(s.design.width > 0 && s.design.height > 0)) return;
    const Texture2D* tex = q.texture;
    if (tex && (tex->getPixelsWide() <= 0 || tex->getPixelsHigh() <= 0 || tex->getPixels().empty())) return;

    const AffineTransform m =
        AffineTransform::scaling(s.width / s.design.width, s.height / s.design.height) * q.transform;
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return;
    const AffineTransform inv = m.inverse();

    const Vec2 corners[4] = {m.apply(Vec2(0, 0)), m.apply(Vec2(w, 0)), m.apply(Vec2(0, h)),
                             m.apply(Vec2(w, h))};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return;
    // Clamped as floats first: a far-off quad must not overflow the integer bounds.
    const auto fw = static_cast<float>(s.width), fh = static_cast<float>(s.height);
    const int x0 = static_cast<int>(std::floor(std::clamp(minX, 0.0f, fw)));
    const int x1 = static_cast<int>(std::ceil(std::clamp(maxX, 0.0f, fw)));
    const int y0 = static_cast<int>(std::floor(std::clamp(minY, 0.0f, fh)));
    const int y1 = static_cast<int>(std::ceil(std::clamp(maxY, 0.0f, fh)));
    if (x0 >= x1 || y0 >= y1) return;

    Clip* writing = (!s.clips.empty() && s.clips.back().writing) ? &s.clips.back() : nullptr;
    const Clip* limit = writing ? nullptr : activeClip(s);

    const Color4F tint = quadColor(q, tex && tex->hasPremultipliedAlpha());
    const BlendFunc cb = quadBlend(q);
    const BlendFunc ab = alphaBlendFor(cb);

    // Texel coordinates as affine functions of the local point: u = tu0 + du * x, v = tv0 + dv * y.
    const Rect& r = q.texRect;
    const float du = (q.flipX ? -r.size.width : r.size.width) / w;
    const float tu0 = q.flipX ? r.getMaxX() : r.getMinX();
    // Local y grows upwards; texture rows grow downwards from the rect's first row.
    const float dv = (q.flipY ? r.size.height : -r.size.height) / h;
    const float tv0 = q.flipY ? r.getMinY() : r.getMaxY();
    if (tex && !(std::isfinite(tu0) && std::isfinite(du) && std::isfinite(tv0) && std::isfinite(dv))) return;
    bool minifying = false;
    if (tex) {
        const float dudx = du * inv.a, dudy = du * inv.c, dvdx = dv * inv.b, dvdy = dv * inv.d;
        minifying = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy) > 1.0f;
    }
    std::optional<Sampler> sampler;
    if (tex) sampler.emplace(*tex);

    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Vec2 l = inv.apply(Vec2(x + 0.5f, y + 0.5f));
            if (!(l.x >= 0 && l.x < w && l.y >= 0 && l.y < h)) continue;
            const size_t idx = static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x);
            if (limit && !limit->allowed[idx]) continue;
            RGBA src{tint.r, tint.g, tint.b, tint.a};
            if (tex) {
                const RGBA t = sampler->sample(tu0 + du * l.x, tv0 + dv * l.y, minifying);
                src = {t.r * tint.r, t.g * tint.g, t.b * tint.b, t.a * tint.a};
            }
            if (writing) {
                if (writing->threshold >= 1 || src.a > writing->threshold)
                    writing->mask[idx] = writing->inverted ? 0 : 1;
                continue;
            }
            uint8_t* p = &s.pixels[idx * 4];
            const RGBA dst{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
            auto channel = [&](float sc, float dc, bool alpha) {
                const BlendFunc& f = alpha ? ab : cb;
                return sc * factor(f.src, sc, dc, src, dst, alpha) +
                       dc * factor(f.dst, sc, dc, src, dst, alpha);
            };
            p[0] = toByte(channel(src.r, dst.r, false));
            p[1] = toByte(channel(src.g, dst.g, false));
            p[2] = toByte(channel(src.b, dst.b, false));
            p[3] = toByte(channel(src.a, dst.a, true));
        }
    }
}

}  // namespace eng
