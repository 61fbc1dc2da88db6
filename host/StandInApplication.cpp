/*
 * A small application that puts the host's scene on the director and pairs its pause and resume
 * hooks. Launch needs a view to be there already, and reports failure without one or without a
 * scene. Going to the background stops the animation and pauses the music; coming back undoes
 * both.
 */
#include "StandInApplication.h"

#include "StandInScene.h"
#include "audio/AudioEngine.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "director/Director.h"
#include "director/GLView.h"

namespace host {

void StandInApplication::drawingSurfaceAttributes() {
    // The game's drawing needs a stencil for clipping and depth for nothing; ask for both as it will.
    eng::GLView::SurfaceAttributes a;
    a.depth = 24;
    a.stencil = 8;
    eng::GLView::setSurfaceAttributes(a);
}

bool StandInApplication::launchFinished() {
    auto* director = eng::Director::getInstance();
    eng::GLView* view = director->getOpenGLView();
    if (!view) {
        eng::log("stand-in: no view to run on");
        return false;
    }
    // Set before the scene is built, whose nodes are placed in these 640 by 960 units.
    view->setDesignResolutionSize(640, 960);
    director->setAnimationInterval(1.0 / 60.0);
    director->setDisplayStats(false);
    StandInScene* scene = StandInScene::create();
    if (!scene) return false;
    director->runWithScene(scene);
    return true;
}

void StandInApplication::enteredBackground() {
    eng::Director::getInstance()->stopAnimation();
    eng::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void StandInApplication::willEnterForeground() {
    // Logging the wall time shows how far the clock moved while away.
    eng::log("stand-in: foreground at wall time %lld ms",
             static_cast<long long>(eng::WallClock::nowMillis()));
    eng::Director::getInstance()->startAnimation();
    eng::AudioEngine::getInstance()->resumeBackgroundMusic();
}

}  // namespace host
