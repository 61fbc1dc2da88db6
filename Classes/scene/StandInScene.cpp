/*
 * Builds a scene with one layer that shows a plain colour and the given name, and sends the back
 * key to the map. createScene wraps the layer from create, which runs init first.
 */
#include "scene/StandInScene.h"

#include "app/SceneEnterController.h"
#include "node/Label.h"
#include "node/Layer.h"
#include "node/Scene.h"

using namespace eng;

Scene* StandInScene::createScene(const std::string& name) {
    auto* scene = Scene::create();
    auto* layer = create(name);
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    scene->setTraceName(name);
    scene->traceInit();
    return scene;
}

StandInScene* StandInScene::create(const std::string& name) {
    auto* layer = new (std::nothrow) StandInScene();
    // A layer whose init fails never reaches the autorelease pool, so it is deleted below;
    // deleting null does nothing if the allocation itself failed.
    if (layer && layer->init(name)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool StandInScene::init(const std::string& name) {
    if (!CFLayer::init()) return false;
    _target = name;
    setName(name);
    addToBgLayer(LayerColor::create(Color4B(60, 60, 90, 255)), 0);
    if (auto* label = Label::create(name, 48)) {
        Size v = getContentSize();
        label->setPosition(v.width / 2, v.height / 2);
        addToUILayer(label, 0);
    }
    return true;
}

bool StandInScene::onBackKeyDown() {
    SceneEnterController::getInstance()->enterMapScene();
    return true;
}
