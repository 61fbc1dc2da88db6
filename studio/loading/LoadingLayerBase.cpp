#include "loading/LoadingLayerBase.h"

#include "base/ResetRegistry.h"

namespace studio {

namespace {
LoadingController* g_controller = nullptr;
LoadingLayerBase* g_newest = nullptr;
}  // namespace

LoadingLayerBase::~LoadingLayerBase() {
    if (g_newest == this) g_newest = nullptr;
}

bool LoadingLayerBase::init() {
    if (!Layer::init()) return false;
    LoadingLayerBase* old = g_newest;
    retain();
    g_newest = this;
    // The release follows retain(), so a second init() on the same screen, where old is this,
    // never drops its last reference.
    if (old) old->release();
    return true;
}

void LoadingLayerBase::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    if (g_controller) {
        g_controller->enterLoading();
        // No advert is ever pending on a loading screen of this game.
        g_controller->setAdClose(true);
    }
}

void LoadingLayerBase::onExit() {
    Layer::onExit();
    if (g_controller) g_controller->exitLoading();
}

void LoadingLayerBase::setController(LoadingController* controller) {
    g_controller = controller;
}
LoadingController* LoadingLayerBase::getController() {
    return g_controller;
}
LoadingLayerBase* LoadingLayerBase::getNewest() {
    return g_newest;
}

void LoadingLayerBase::releaseNewest() {
    LoadingLayerBase* old = g_newest;
    g_newest = nullptr;
    if (old) old->release();
}

namespace {
const bool kResets = eng::ResetRegistry::add(eng::ResetRegistry::Stage::Framework, "loading layer",
                                             [] { LoadingLayerBase::releaseNewest(); });
}  // namespace

}  // namespace studio
