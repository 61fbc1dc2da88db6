#include "app/SceneEnterController.h"

#include "app/LoadingScene.h"
#include "app/SceneController.h"
#include "base/ResetRegistry.h"
#include "common/LoadingLayer.h"
#include "director/Director.h"
#include "director/Transition.h"
#include "pop/PopDialog.h"
#include "scene/SceneFactories.h"

using namespace eng;

bool SceneEnterController::s_bRewardable = false;

namespace {
const bool kResets = eng::ResetRegistry::add(eng::ResetRegistry::Stage::Game, "SceneEnterController",
                                             [] { SceneEnterController::s_bRewardable = false; });
}  // namespace

namespace {
// The target scene wrapped in its 1-second fade through black; built only when the change is made.
std::function<Scene*()> faded(Scene* (*make)()) {
    return [make]() -> Scene* {
        Scene* s = make();
        // A null scene is passed on unwrapped, which makes SceneController pop the loading scene
        // instead of replacing it.
        return s ? TransitionFade::create(1.0f, s) : nullptr;
    };
}
}  // namespace

void SceneEnterController::transitionScene(const std::string& loadingName, std::function<Scene*()> factory) {
    // Open dialogs go first, before the scene under them is replaced.
    studio::PopDialog::clearDialog();
    LoadingScene* loading = LoadingScene::create();
    if (!loading) return;
    loading->addLoadingLayer(LoadingLayer::createWithName(loadingName));
    // The factory is stored before replaceScene starts the wait, so the check that ends the wait
    // finds it.
    SceneController::getInstance()->setNextScene(std::move(factory));
    SceneController::getInstance()->replaceScene(TransitionFade::create(1.0f, loading));
}

void SceneEnterController::persistEnteredRewardable() {
    s_bRewardable = true;
}

void SceneEnterController::enterHomeScene() {
    transitionScene("general", faded(&scenes::home));
}
void SceneEnterController::enterMapScene() {
    transitionScene("general", faded(&scenes::map));
}
void SceneEnterController::enterMapSceneWithAds() {
    transitionScene("general", faded(&scenes::map));
}

void SceneEnterController::enterSpaScene() {
    transitionScene("spa", faded(&scenes::spa));
    persistEnteredRewardable();
}
void SceneEnterController::enterMakeupScene() {
    transitionScene("make", faded(&scenes::makeup));
    persistEnteredRewardable();
}
void SceneEnterController::enterDressScene() {
    transitionScene("dress", faded(&scenes::dress));
    persistEnteredRewardable();
}
void SceneEnterController::enterPhotoScene() {
    transitionScene("photo", faded(&scenes::photo));
    persistEnteredRewardable();
}
void SceneEnterController::enterMini1Scene() {
    transitionScene("general", faded(&scenes::mini1));
    persistEnteredRewardable();
}
void SceneEnterController::enterMini2Scene() {
    transitionScene("general", faded(&scenes::mini2));
    persistEnteredRewardable();
}

// The lambda captures nothing and looks up the controller when it runs, so it does not depend on
// origin still existing.
void SceneEnterController::dialogEnterHomeScene(Node* origin) {
    studio::PopDialog::showInNode(
        Director::getInstance()->getRunningScene(), "text1",
        [] { SceneEnterController::getInstance()->enterHomeScene(); }, origin, nullptr, "popup_home.csb");
}
