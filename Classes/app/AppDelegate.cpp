#include "app/AppDelegate.h"

#include "app/SceneController.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "bridge/AdsManager.h"
#include "common/LoadingLayer.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "platform/FileUtils.h"
#include "scene/SceneFactories.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"

using namespace eng;

AppDelegate* AppDelegate::startUp() {
    platformLog(LogPriority::Debug, "main", "starting the game");
    return new AppDelegate();
}

void AppDelegate::drawingSurfaceAttributes() {
    // The flashlight of the hidden-object minigame clips through the stencil.
    GLView::setSurfaceAttributes({8, 8, 8, 8, 24, 8});
}

bool AppDelegate::launchFinished() {
    auto* director = Director::getInstance();
    // A missing view is only logged; launch carries on and still returns true.
    if (!director->getOpenGLView()) log("AppDelegate: the host made no drawing view");
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    studio::CMVisibleRect::setupVisibleRect(640, 960);
    studio::CMAudioUtil::loadAudioConfig();
    studio::AdsManager::preloadAllAds();
    FileUtils::getInstance()->addSearchPath("content/");
    FileUtils::getInstance()->addSearchPath("studio/ui/");
    director->runWithScene(scenes::splash());
    // Kept by the loading-layer base until the first scene change makes the next one.
    LoadingLayer::createWithName("general");
    return true;
}

void AppDelegate::enteredBackground() {
    Director::getInstance()->stopAnimation();
    AudioEngine::getInstance()->pauseBackgroundMusic();
    // Effects are stopped for good, while the music is only paused so that willEnterForeground can
    // resume it.
    AudioEngine::getInstance()->stopAllEffects();
    SceneController::getInstance()->enterBackground();
}

void AppDelegate::willEnterForeground() {
    Director::getInstance()->startAnimation();
    AudioEngine::getInstance()->resumeBackgroundMusic();
    SceneController::getInstance()->enterForeground();
}
