/*
 * Carries touches from a scene to the tool manager. init hooks a swallowing listener to the node's
 * place in the scene graph, and each callback passes the manager this node along with the touch.
 * onExit and the destructor tell the manager that the node is leaving.
 */
#include "tool/ToolTouchLayer.h"

#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "tool/ToolManager.h"

namespace studio {

ToolTouchLayer::ToolTouchLayer() = default;

// The callbacks hold a bare `this`, and another owner may keep the listener alive past this node.
// They are therefore emptied before the reference goes.
ToolTouchLayer::~ToolTouchLayer() {
    ToolManager::getInstance()->layerDestroyed(this);
    if (_listener) {
        if (auto* d = eng::Director::getInstance()->getEventDispatcher()) d->removeEventListener(_listener);
        _listener->onTouchBegan = nullptr;
        _listener->onTouchMoved = nullptr;
        _listener->onTouchEnded = nullptr;
        _listener->onTouchCancelled = nullptr;
        eng::safeRelease(_listener);
    }
}

ToolTouchLayer* ToolTouchLayer::create() {
    return eng::createAutoreleased<ToolTouchLayer>();
}

bool ToolTouchLayer::init() {
    if (!Node::init()) return false;
    _listener = eng::EventListenerTouchOneByOne::create();
    // The node's own reference, given back by safeRelease in the destructor.
    _listener->retain();
    _listener->setSwallowTouches(true);
    // The manager ignores a node it is no longer registered on.
    _listener->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
        return ToolManager::getInstance()->onTouchBegan(this, t);
    };
    _listener->onTouchMoved = [this](eng::Touch* t, eng::Event*) {
        ToolManager::getInstance()->onTouchMoved(this, t);
    };
    _listener->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
        ToolManager::getInstance()->onTouchEnded(this, t);
    };
    _listener->onTouchCancelled = [this](eng::Touch* t, eng::Event*) {
        ToolManager::getInstance()->onTouchCancelled(this, t);
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener,
                                                                                               this);
    return true;
}

void ToolTouchLayer::onExit() {
    // The manager hears of the exit before the base class handles it.
    ToolManager::getInstance()->layerExited(this);
    Node::onExit();
}

}  // namespace studio
