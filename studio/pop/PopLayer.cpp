#include "pop/PopLayer.h"

#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"

using namespace eng;

namespace studio {

PopLayer* PopLayer::create(const Color4B& color) {
    return eng::createAutoreleasedWith<PopLayer>(&PopLayer::initWithColor, color);
}

bool PopLayer::initWithColor(const Color4B& color) {
    if (!LayerColor::initWithColor(color)) return false;
    _listener = EventListenerTouchOneByOne::create();
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [this](Touch*, Event*) {
        if (auto call = _popTouchCall) call();  // a copy: the call may clear or replace it
        // Tested after the callback, so a callback that hides the layer lets the same touch
        // through.
        for (const Node* n = this; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, this);
    return true;
}

PopLayer::~PopLayer() = default;

}  // namespace studio
