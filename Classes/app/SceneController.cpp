#include "app/SceneController.h"

#include "app/LoadingScene.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "director/Director.h"
#include "director/Transition.h"
#include "node/Layer.h"
#include "sched/Scheduler.h"

using namespace eng;

SceneController* SceneController::s_instance = nullptr;

namespace {
const bool kResets = eng::ResetRegistry::add(eng::ResetRegistry::Stage::Game, "SceneController",
                                             [] { SceneController::destroyInstance(); });
}  // namespace

SceneController* SceneController::getInstance() {
    if (!s_instance) {
        s_instance = new SceneController();
        studio::LoadingLayerBase::setController(s_instance);
    }
    return s_instance;
}

void SceneController::destroyInstance() {
    if (SceneController* old = s_instance) {
        s_instance = nullptr;
        studio::LoadingLayerBase::setController(nullptr);
        old->release();
    }
}

SceneController::SceneController() = default;
SceneController::~SceneController() = default;

// Returns the fade that wraps the loading scene, not the LoadingScene itself, or null when that
// cannot be made; both callers then leave the current scene alone.
eng::Scene* SceneController::getLoadingScene(Layer* layer) {
    auto* loading = LoadingScene::create();
    if (!loading) return nullptr;
    loading->addLoadingLayer(layer);
    return TransitionFade::create(0.5f, loading, Color3B::WHITE);
}

void SceneController::pushLoaing(Layer* layer) {
    if (auto* s = getLoadingScene(layer)) pushScene(s);
}

void SceneController::replaceLoaing(Layer* layer) {
    if (auto* s = getLoadingScene(layer)) replaceScene(s);
}

void SceneController::startWaiting() {
    minTimeReached = false;
    adShowing = false;
    adClosed = false;
    WallClock::now(&loadingStartSec, &loadingStartUsec);
    // Scheduling it again while it runs only sets the same interval: one check runs.
    Director::getInstance()->getScheduler()->schedule(ENG_SEL(SceneController::timeCheckSchedule), this,
                                                      0.25f, kRepeatForever, 0.0f, false);
}

void SceneController::pushScene(Scene* scene) {
    Scene* running = Director::getInstance()->getRunningScene();
    // A push during a fade or on top of a loading scene is dropped before startWaiting, so the
    // wait already running keeps its start time.
    if (Director::getInstance()->isTransitionRunning() || dynamic_cast<LoadingScene*>(running)) return;
    if (!scene) return;
    Director::getInstance()->pushScene(scene);
    startWaiting();
}

void SceneController::replaceScene(Scene* scene) {
    if (!scene) {
        log("SceneController::replaceScene: no scene");
        return;
    }
    Director::getInstance()->replaceScene(scene);
    startWaiting();
}

eng::Scene* SceneController::getNextScene() {
    return nextSceneFactory ? nextSceneFactory() : nullptr;
}

void SceneController::setNextScene(std::function<Scene*()> factory) {
    nextSceneFactory = std::move(factory);
}

bool SceneController::isWaiting() const {
    return Director::getInstance()->getScheduler()->isScheduled(ENG_SEL(SceneController::timeCheckSchedule),
                                                                this);
}

void SceneController::timeCheckSchedule(float) {
    int64_t nowSec = 0;
    WallClock::now(&nowSec, nullptr);
    // A clock set back would never reach the minimum: count from the new time instead.
    if (nowSec < loadingStartSec) loadingStartSec = nowSec;
    // Only whole seconds count: with a start at 100 and a minimum of 2, the check passes once the
    // clock's second reads 102.
    float elapsed = static_cast<float>(nowSec - loadingStartSec);
    if (elapsed >= loadingMinTime) minTimeReached = true;
    // The time limit stands in for both missing signals, but not while an ad is showing: then the
    // wait lasts until setAdClose(true).
    if (elapsed >= loadingMaxTime && !adShowing) {
        loadingDone = true;
        adClosed = true;
    }
    checkGotoNext();
}

void SceneController::checkGotoNext() {
    if (minTimeReached && loadingDone && adClosed) {
        adClosed = false;
        if (gotoNextScene())
            Director::getInstance()->getScheduler()->unschedule(ENG_SEL(SceneController::timeCheckSchedule),
                                                                this);
    }
}

bool SceneController::gotoNextScene() {
    auto* director = Director::getInstance();
    if (director->isTransitionRunning()) return false;
    exitLoading();
    if (dynamic_cast<LoadingScene*>(director->getRunningScene())) {
        Scene* next = getNextScene();
        if (next)
            director->replaceScene(next);
        else
            director->popScene();
        nextSceneFactory = nullptr;
    } else {
        log("当前场景不是LoadingScene类,直接调用popScene弹出");
        director->popScene();
    }
    return true;
}
