#pragma once

#include "node/Node.h"

namespace eng {

class Sprite;

// Shows part of a sprite by a percentage. A bar grows from the midpoint along the change rate:
// midpoint (0, y) with rate (1, 0) fills left to right, (x, 0) with (0, 1) bottom-up. The sprite
// is not a child; its texture, rect, flips, blend, colour and opacity are used, its placement is
// not. Content size is the sprite's.
class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    // With a null sprite: one log line and a timer that draws nothing.
    static ProgressTimer* create(Sprite* sprite);
    ProgressTimer();
    ~ProgressTimer() override;
    bool init(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return _sprite; }
    // Only the bar is drawn part by part; a radial timer shows its sprite whole when full.
    void setType(Type type) { _type = type; }
    Type getType() const { return _type; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return _midpoint; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return _barChangeRate; }
    // Clamped to 0..100: eased progress actions overshoot.
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }

    // The shown part of the content, in local points (y up).
    Rect getShownRect() const;

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;

private:
    Sprite* _sprite = nullptr;  // retained
    Type _type = Type::RADIAL;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1, 1};
    float _percentage = 0;
};

}  // namespace eng
