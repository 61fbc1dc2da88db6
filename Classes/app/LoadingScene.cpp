#include "app/LoadingScene.h"

#include "app/SceneController.h"
#include "render/TextureCache.h"

using namespace eng;

LoadingScene* LoadingScene::create() {
    return createAutoreleased<LoadingScene>();
}

bool LoadingScene::init() {
    if (!Scene::init()) return false;
    SceneController::getInstance()->loadingComplete();
    traceInit();
    return true;
}

void LoadingScene::onEnterTransitionDidFinish() {
    Scene::onEnterTransitionDidFinish();
    TextureCache::getInstance()->removeUnusedTextures();
}

void LoadingScene::addLoadingLayer(Node* layer) {
    if (layer && !layer->getParent()) addChild(layer);
}

void LoadingScene::loadRes(const std::string& path) {
    if (!resLoadingStarted) {
        resLoadingStarted = true;
        SceneController::getInstance()->resLoading();
    }
    // Counted before the load, because the callback runs inside this call: the first path gives 1
    // of 1 and reports completion.
    ++resTotal;
    // Textures load synchronously here; the completion still arrives as a callback.
    loadCallback(TextureCache::getInstance()->addImage(path));
}

void LoadingScene::loadCallback(Texture2D*) {
    ++resLoaded;
    if (resLoaded >= resTotal) SceneController::getInstance()->loadingComplete();
}
