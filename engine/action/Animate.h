#pragma once

#include "action/Action.h"

namespace eng {

class Animation;
class Sprite;
class SpriteFrame;

// Shows an animation's frames on a sprite. Duration = frames x delay x loops. When it ends or
// is stopped, the sprite gets back the frame it had at the start only if the animation asks
// for it; otherwise it keeps the last frame shown.
class Animate final : public ActionInterval {
public:
    // Null (and one log line) for a null animation.
    static Animate* create(Animation* animation);
    Animate() = default;
    ~Animate() override;
    bool init(Animation* animation);

    Animation* getAnimation() const { return _animation; }

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void seek(double time) override;
    void stop() override;

private:
    void showAt(double time);

    Animation* _animation = nullptr;        // retained
    Sprite* _sprite = nullptr;              // the target, when it is a sprite
    SpriteFrame* _originalFrame = nullptr;  // retained while running, when restoring
    bool _restore = false;
    long long _shown = -1;
};

}  // namespace eng
