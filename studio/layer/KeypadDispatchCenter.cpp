#include "layer/KeypadDispatchCenter.h"

#include <algorithm>

#include "base/Ref.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "layer/KeypadDelegate.h"

namespace studio {

KeypadDelegate::~KeypadDelegate() {
    KeypadDispatchCenter::getInstance()->removeDelegate(this);
}

KeypadDispatchCenter* KeypadDispatchCenter::getInstance() {
    static KeypadDispatchCenter center;
    return &center;
}

void KeypadDispatchCenter::ensureListener() {
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // The engine may have dropped every listener (a reset between runs); register again then.
    if (_listener && dispatcher->isRegistered(_listener)) return;
    if (_listener) _listener->release();
    _listener = eng::EventListenerKeyboard::create();
    _listener->retain();
    _listener->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::Back || key == eng::KeyCode::Escape) dispatchBackKey();
    };
    dispatcher->addEventListenerWithFixedPriority(_listener, 1);
}

void KeypadDispatchCenter::addDelegate(KeypadDelegate* delegate) {
    if (!delegate) return;
    ensureListener();
    removeDelegate(delegate);
    _delegates.push_back(delegate);
}

void KeypadDispatchCenter::removeDelegate(KeypadDelegate* delegate) {
    _delegates.erase(std::remove(_delegates.begin(), _delegates.end(), delegate), _delegates.end());
}

bool KeypadDispatchCenter::dispatchBackKey() {
    // A handler may change the list (a scene change, a dialog); walk a snapshot, skipping
    // delegates that left meanwhile.
    std::vector<KeypadDelegate*> snapshot = _delegates;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (std::find(_delegates.begin(), _delegates.end(), *it) == _delegates.end()) continue;
        // A layer that leaves the scene from its own handler must outlive the call.
        eng::RefGuard keep(dynamic_cast<eng::Ref*>(*it));
        if ((*it)->onBackKeyDown()) return true;
    }
    return false;
}

}  // namespace studio
