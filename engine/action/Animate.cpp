/*
 * Maps elapsed time to a frame index and hands that frame to the sprite. The update and seek paths
 * both end in showAt, which remembers the last index and touches the sprite only when it changes.
 * Starting saves the sprite's frame if the animation wants it back, and stopping restores it
 * before the references are dropped.
 */
#include "action/Animate.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "node/Animation.h"
#include "node/Sprite.h"
#include "node/SpriteFrame.h"

namespace eng {

Animate* Animate::create(Animation* animation) {
    return createAutoreleased<Animate>(animation);
}

Animate::~Animate() {
    safeRelease(_originalFrame);
    safeRelease(_animation);
}

bool Animate::init(Animation* animation) {
    if (!animation) {
        log("Animate: no animation");
        return false;
    }
    if (animation->getFrames().empty()) log("Animate: the animation has no frames");
    assignRetained(_animation, animation);
    return initWithDuration(animation->getTotalDuration());
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _sprite = dynamic_cast<Sprite*>(target);
    if (target && !_sprite) log("Animate: the target is not a sprite; nothing is shown");
    // -1 matches no index, so the first showAt of a run sets a frame even if it is frame 0.
    _shown = -1;
    safeRelease(_originalFrame);
    _restore = _sprite && _animation->getRestoreOriginalFrame();
    if (_restore) {
        _originalFrame = _sprite->getSpriteFrame();
        if (_originalFrame) _originalFrame->retain();
    }
}

void Animate::update(float t) {
    // At the end the exact duration is passed, so showAt picks the last frame instead of wrapping
    // round to the first.
    showAt(t >= 1.0f ? _duration : static_cast<double>(t) * _duration);
}

void Animate::seek(double time) {
    showAt(time);
}

void Animate::showAt(double time) {
    const auto& frames = _animation->getFrames();
    if (!_sprite || frames.empty()) return;
    const size_t count = frames.size();
    // The last frame stands once the time reaches the duration, and also when the delay is not
    // positive, which avoids dividing by zero.
    size_t index = count - 1;
    const double delay = _animation->getDelayPerUnit();
    if (time < _duration && delay > 0) {
        // The small bias keeps a step that lands on a frame boundary, through the rounding of
        // summed frame times, from showing the previous frame.
        double played = std::floor(std::max(0.0, time) / delay + 1e-6);
        // The remainder wraps later loops: with 4 frames and a delay of 0.1, time 0.5 gives 5
        // played frames and index 1.
        index = static_cast<size_t>(std::fmod(played, static_cast<double>(count)));
    }
    if (static_cast<long long>(index) == _shown) return;
    _shown = static_cast<long long>(index);
    _sprite->setSpriteFrame(frames[index]);
}

void Animate::stop() {
    if (_restore && _sprite) {
        // A sprite that reported no frame at the start has its texture cleared instead; the cast
        // selects the texture overload for the null.
        if (_originalFrame)
            _sprite->setSpriteFrame(_originalFrame);
        else
            _sprite->setTexture(static_cast<Texture2D*>(nullptr));
    }
    safeRelease(_originalFrame);
    _restore = false;
    _sprite = nullptr;
    ActionInterval::stop();
}

}  // namespace eng
