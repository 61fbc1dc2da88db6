#include "base/Geometry.h"

namespace eng {

const Vec2 Vec2::ZERO{0, 0};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};
const AffineTransform AffineTransform::IDENTITY{};
const Color3B Color3B::WHITE{255, 255, 255}, Color3B::BLACK{0, 0, 0}, Color3B::RED{255, 0, 0},
    Color3B::GREEN{0, 255, 0}, Color3B::BLUE{0, 0, 255}, Color3B::YELLOW{255, 255, 0},
    Color3B::GRAY{166, 166, 166};
const Color4B Color4B::WHITE{255, 255, 255, 255}, Color4B::BLACK{0, 0, 0, 255},
    Color4B::TRANSPARENT{0, 0, 0, 0};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE{blend::SRC_ALPHA, blend::ONE};
const BlendFunc BlendFunc::DISABLE{blend::ONE, blend::ZERO};

// An empty rect still counts as a point at its origin: joining ZERO with {10, 10, 5, 5} gives {0,
// 0, 15, 15}.
Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX()), minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX()), maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::rotationDegrees(float deg) {
    // Exact values at quarter turns keep hit tests of rotated nodes free of rounding noise.
    float s, c;
    float m = std::fmod(deg, 360.0f);
    if (m < 0) m += 360.0f;
    if (m == 0) {
        s = 0;
        c = 1;
    } else if (m == 90) {
        s = 1;
        c = 0;
    } else if (m == 180) {
        s = 0;
        c = -1;
    } else if (m == 270) {
        s = -1;
        c = 0;
    } else {
        double r = deg * M_PI / 180.0;
        s = static_cast<float>(std::sin(r));
        c = static_cast<float>(std::cos(r));
    }
    // Clockwise in y-up: (x, y) -> (x c + y s, -x s + y c)
    return {c, -s, s, c, 0, 0};
}

Rect AffineTransform::apply(const Rect& r) const {
    Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                 apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // A transform that flattens the plane, such as a scale of 0, has no inverse; callers get
    // IDENTITY, not an error.
    if (det == 0) return IDENTITY;
    float id = 1.0f / det;
    // With a = d = 2 and tx = 10, det is 4 and the result has a = 0.5 and tx = -5, so 16 maps back
    // to 3.
    return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
}

}  // namespace eng
