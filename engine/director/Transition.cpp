#include "director/Transition.h"

#include <algorithm>

#include "director/Director.h"
#include "render/Renderer.h"

namespace eng {

TransitionScene::TransitionScene() = default;

TransitionScene::~TransitionScene() {
    safeRelease(_inScene);
    safeRelease(_outScene);
}

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return createAutoreleasedWith<TransitionScene>(&TransitionScene::initWithDuration, duration, scene);
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene || !Scene::init()) return false;
    _duration = std::max(0.0f, duration);
    assignRetained(_inScene, scene);
    return true;
}

void TransitionScene::start(Scene* outgoing) {
    assignRetained(_outScene, outgoing);
    _started = true;
    if (_outScene) _outScene->onExitTransitionDidStart();
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (_inScene) _inScene->onEnter();
    scheduleUpdateWithPriority(-100);
}

void TransitionScene::update(float dt) {
    if (_finished) return;
    _elapsed += dt;
    // The tolerance absorbs float rounding. Three ticks of 0.1f add up to about 0.3000000045, just
    // below a duration of 0.3f, about 0.3000000119; without it the change would take a fourth
    // tick.
    if (_elapsed + 1e-6 >= _duration) _finished = true;
}

void TransitionScene::onExit() {
    Scene::onExit();
}
void TransitionScene::cleanup() {
    Scene::cleanup();
}

void TransitionScene::finishNow() {
    _finished = true;
    // The flag lets the outgoing scene exit once only, however often this is called.
    if (_outScene && !_outExited) {
        _outExited = true;
        _outScene->onExit();
    }
}

float TransitionScene::progress() const {
    // A zero duration avoids the division and shows the incoming scene from the first draw.
    if (_duration <= 0) return 1.0f;
    return static_cast<float>(std::min(1.0, _elapsed / _duration));
}

void TransitionScene::visit(Renderer* renderer, const AffineTransform& parentTransform,
                            uint8_t parentOpacity) {
    if (!_visible) return;
    drawChange(renderer, parentTransform, progress());
    // Nodes added to the transition itself (a lock layer, a dialog) draw on top.
    Scene::visit(renderer, parentTransform, parentOpacity);
}

void TransitionScene::drawChange(Renderer* renderer, const AffineTransform& parentTransform, float p) {
    if (p < 0.5f) {
        // A scene that has exited is not drawn again.
        if (_outScene && !_outExited) _outScene->visit(renderer, parentTransform, 255);
    } else if (_inScene) {
        _inScene->visit(renderer, parentTransform, 255);
    }
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::BLACK);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return createAutoreleasedWith<TransitionFade>([&](TransitionFade* t) {
        if (!t->initWithDuration(duration, scene)) return false;
        t->_fadeColor = color;
        return true;
    });
}

void TransitionFade::drawChange(Renderer* renderer, const AffineTransform& parentTransform, float p) {
    TransitionScene::drawChange(renderer, parentTransform, p);
    // First half: the old scene goes to the colour; second half: the new one comes out of it.
    float cover = p < 0.5f ? p * 2.0f : (1.0f - p) * 2.0f;
    DrawQuad q;
    q.size = Director::getInstance()->getVisibleSize();
    q.transform = parentTransform;
    // The cover peaks at the midpoint, where the scenes switch. At p = 0.25 or 0.75 it is 0.5,
    // giving alpha 128; at p = 0.5 it is 1, giving 255. Adding 0.5 rounds to the nearest step.
    q.color = Color4B(_fadeColor, static_cast<uint8_t>(std::clamp(cover, 0.0f, 1.0f) * 255.0f + 0.5f));
    renderer->drawQuad(q);
}

}  // namespace eng
