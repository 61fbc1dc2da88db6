#include "director/Director.h"

#include <algorithm>

#include "action/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "base/Trace.h"
#include "director/GLView.h"
#include "director/Transition.h"
#include "event/EventDispatcher.h"
#include "node/Scene.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"
#include "sched/Scheduler.h"

namespace eng {

namespace {
// First of all: the scenes exit while the rest of the process still stands.
const bool kResets =
    ResetRegistry::add(ResetRegistry::Stage::Scenes, "director", [] { Director::getInstance()->reset(); });
}  // namespace

Director* Director::getInstance() {
    static Director* d = new Director();  // lives for the process
    return d;
}

Director::Director() {
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _eventDispatcher = new EventDispatcher();
}

TextureCache* Director::getTextureCache() const {
    return TextureCache::getInstance();
}

// --- scenes ---

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director::runWithScene: null scene ignored");
        return;
    }
    if (_runningScene || !_sceneStack.empty()) {
        log("Director::runWithScene: a scene is already running; replacing it");
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director::replaceScene: null scene ignored");
        return;
    }
    // With nothing to replace, the request becomes a push, so the first scene takes the same path
    // from either call.
    if (_sceneStack.empty() && !_nextScene) {
        pushScene(scene);
        return;
    }
    // Retained before the earlier request is released, so asking twice for the same scene cannot
    // destroy it in between. This reference later passes to the stack.
    scene->retain();
    if (_nextScene) _nextScene->release();  // a later request in the same frame wins
    _nextScene = scene;
    _nextIsPush = false;
    _popPending = false;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    if (_nextScene) _nextScene->release();
    _nextScene = scene;
    _nextIsPush = true;
    _popPending = false;
}

void Director::popScene() {
    // A pending scene lets the request through even with one scene on the stack; the size is
    // checked again when the pop is applied.
    if (_sceneStack.size() <= 1 && !_nextScene) {
        log("Director::popScene: the only scene stays; the main loop goes on");
        return;
    }
    _popPending = true;
}

bool Director::isTransitionRunning() const {
    return dynamic_cast<TransitionScene*>(_runningScene) != nullptr;
}

void Director::end() {
    _ended = true;
}

// --- the loop ---

void Director::stopAnimation() {
    _animating = false;
}
void Director::startAnimation() {
    _animating = true;
}
void Director::pause() {
    _paused = true;
}
void Director::resume() {
    _paused = false;
}

void Director::mainLoop(double dt) {
    Trace::setTime(_time, static_cast<int64_t>(_frames));
    if (_animating && !_ended) {
        _scheduler->beginFrame();
        _actionManager->beginFrame();
        deliverInput();
        if (!_paused) {
            _scheduler->update(static_cast<float>(dt));
            _actionManager->update(static_cast<float>(dt));
        }
        applyPendingScene();
        if (_renderer && (_drawEveryFrame || _drawRequested)) {
            drawScene();
            _drawRequested = false;
        }
    } else {
        _input.clear();  // nothing reaches a stopped game
    }
    AutoreleasePool::getInstance()->clear();
    // A scene that has just gone leaves its pictures behind in the cache: let them go now that
    // nothing holds them, so the next scene does not carry the last one's.
    if (_purgeTextures) {
        _purgeTextures = false;
        TextureCache::getInstance()->removeUnusedTextures();
    }
    ++_frames;
    _time += dt;
}

void Director::drawScene() {
    if (!_renderer) return;
    _renderer->beginFrame(getVisibleSize(), Color4B::BLACK);
    if (_runningScene) _runningScene->visit(_renderer, AffineTransform::IDENTITY, 255);
    _renderer->endFrame();
}

void Director::applyPendingScene() {
    // The transition only marks itself finished during its update; the swap to the incoming scene
    // happens here, outside the scheduler's tick.
    if (auto* t = dynamic_cast<TransitionScene*>(_runningScene); t && t->isFinished()) finishTransition();

    if (_popPending) {
        _popPending = false;
        if (_sceneStack.size() <= 1) {
            log("Director::popScene: the only scene stays; the main loop goes on");
        } else {
            // Finishing first puts the incoming scene in the top entry, so the pop below removes a
            // real scene and not the transition that wraps it.
            if (isTransitionRunning()) finishTransition();
            Scene* top = _sceneStack.back();
            _sceneStack.pop_back();
            top->onExitTransitionDidStart();
            top->onExit();
            top->cleanup();
            // The scene below becomes the running one before the popped scene is released, so
            // _runningScene never points at a destroyed object.
            _runningScene = _sceneStack.back();
            top->release();
            _runningScene->onEnter();
            _runningScene->onEnterTransitionDidFinish();
        }
    }

    if (!_nextScene) return;
    Scene* next = _nextScene;
    bool push = _nextIsPush;
    // Cleared before the hooks run, because a hook may request another scene; that request then
    // stays for the next frame.
    _nextScene = nullptr;
    setRunning(next, push);
}

void Director::setRunning(Scene* next, bool push) {
    // A change that arrives during a transition completes the outgoing scene's exit at once,
    // so its exit-time work is not lost; the change then starts from the incoming scene.
    if (isTransitionRunning()) finishTransition(/*enterFinished=*/false);

    Scene* old = _runningScene;
    auto* trans = dynamic_cast<TransitionScene*>(next);
    if (trans) _eventDispatcher->cancelAllTouches();

    if (push || _sceneStack.empty()) {
        if (old && !trans) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        _sceneStack.push_back(next);  // takes the reference of _nextScene
        old = push ? nullptr : old;
    } else {
        _sceneStack.back() = next;  // the stack's reference to old now belongs to `old`
    }
    _runningScene = next;

    if (trans) {
        trans->start(old);
        trans->onEnter();
    } else {
        if (old && !push) {
            // The old scene is gone before the new one enters.
            old->onExitTransitionDidStart();
            old->onExit();
            old->cleanup();
            old->release();
            old = nullptr;
            _purgeTextures = true;
        }
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
    if (old && !push) {
        old->release();
        _purgeTextures = true;
    }
}

void Director::finishTransition(bool enterFinished) {
    auto* t = dynamic_cast<TransitionScene*>(_runningScene);
    if (!t) return;
    Scene* in = t->getInScene();
    in->retain();
    t->finishNow();  // the outgoing scene's onExit
    if (enterFinished) in->onEnterTransitionDidFinish();
    _sceneStack.back() = in;  // the transition's stack reference is released below
    _runningScene = in;
    t->onExit();
    t->cleanup();
    if (Scene* out = t->getOutScene()) out->cleanup();
    t->release();  // releases the outgoing scene with it
    _purgeTextures = true;
}

// --- drawing and view ---

void Director::setRenderer(Renderer* renderer) {
    _renderer = renderer;
}

void Director::setOpenGLView(GLView* view) {
    assignRetained(_view, view);
}

Size Director::getVisibleSize() const {
    return _view ? _view->getVisibleSize() : Size(640, 960);
}
Vec2 Director::getVisibleOrigin() const {
    return _view ? _view->getVisibleOrigin() : Vec2::ZERO;
}

// --- input ---

void Director::queueTouch(TouchPhase phase, const Vec2& designPoint, int id) {
    InputEvent e;
    e.phase = phase;
    e.point = designPoint;
    e.id = id;
    _input.push_back(e);
}

void Director::queueKey(KeyCode key, bool pressed) {
    InputEvent e;
    e.isKey = true;
    e.key = key;
    e.pressed = pressed;
    _input.push_back(e);
}

void Director::deliverInput() {
    std::deque<InputEvent> events;
    events.swap(_input);
    for (const auto& e : events) {
        bool changing = isTransitionRunning();
        if (e.isKey) {
            if (changing && !_keysDuringTransitions) continue;
            _eventDispatcher->keyEvent(e.key, e.pressed);
            continue;
        }
        if (changing) continue;  // touches are off while a transition runs
        switch (e.phase) {
            case TouchPhase::Began:
                _eventDispatcher->touchBegan(e.id, e.point);
                break;
            case TouchPhase::Moved:
                _eventDispatcher->touchMoved(e.id, e.point);
                break;
            case TouchPhase::Ended:
                _eventDispatcher->touchEnded(e.id, e.point);
                break;
            case TouchPhase::Cancelled:
                _eventDispatcher->cancelAllTouches();
                break;
        }
    }
}

void Director::reset() {
    _input.clear();
    if (_nextScene) {
        _nextScene->release();
        _nextScene = nullptr;
    }
    // Touches are cancelled while the scenes still exist, so their claimers get the callback.
    _eventDispatcher->cancelAllTouches();
    if (isTransitionRunning()) finishTransition(false);
    while (!_sceneStack.empty()) {
        Scene* s = _sceneStack.back();
        _sceneStack.pop_back();
        // Scenes lower in the stack have normally exited already when another was pushed over
        // them, so only a running one gets the exit hooks.
        if (s->isRunning()) {
            s->onExitTransitionDidStart();
            s->onExit();
        }
        s->cleanup();
        s->release();
    }
    _runningScene = nullptr;
    _popPending = false;
    AutoreleasePool::getInstance()->clear();
    _eventDispatcher->removeAllEventListeners();
    _scheduler->unscheduleAll();
    _actionManager->removeAllActions();
    TextureCache::getInstance()->removeAllTextures();
    // Drained a second time for objects autoreleased by the removals above. The renderer pointer
    // is not reset; it belongs to the host.
    AutoreleasePool::getInstance()->clear();
    safeRelease(_view);
    _ended = false;
    _animating = true;
    _paused = false;
    _displayStats = false;
    _keysDuringTransitions = false;
    _animationInterval = 1.0 / 60.0;
    _frames = 0;
    _time = 0;
    _drawRequested = false;
    _drawEveryFrame = false;
    Trace::setTime(0, 0);
}

}  // namespace eng
