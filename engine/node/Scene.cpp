#include "node/Scene.h"

#include "base/Trace.h"
#include "director/Director.h"

namespace eng {

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

std::string Scene::getTraceName() const {
    if (!_traceName.empty()) return _traceName;
    std::string name = getClassName();
    // A plain Scene takes the class name of its first child in sorted order, which tells such
    // scenes apart.
    if (name == "Scene" && !getChildren().empty()) name = getChildren().front()->getClassName();
    size_t colons = name.rfind("::");
    // Keeps only the part after the last namespace: game::Menu gives Menu.
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

void Scene::traceEvent(const char* event) {
    if (tracesHooks()) Trace::write("scene", {{"event", event}, {"name", getTraceName()}});
}

void Scene::traceInit() {
    traceEvent("init");
}

void Scene::onEnter() {
    Node::onEnter();
    traceEvent("enter");
}

void Scene::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    traceEvent("enter-finished");
}

void Scene::onExitTransitionDidStart() {
    traceEvent("exit-start");
    Node::onExitTransitionDidStart();
}

void Scene::onExit() {
    traceEvent("exit");
    Node::onExit();
}

}  // namespace eng
