#include "event/EventListener.h"

#include <algorithm>

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased<EventListenerTouchOneByOne>();
}

bool EventListenerTouchOneByOne::hasClaimed(const Touch* t) const {
    return std::find(_claimed.begin(), _claimed.end(), t) != _claimed.end();
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createAutoreleased<EventListenerKeyboard>();
}

EventListenerCustom* EventListenerCustom::create(const std::string& name,
                                                 const std::function<void(EventCustom*)>& cb) {
    return createAutoreleased<EventListenerCustom>(name, cb);
}

// Both arguments are copied, so what the callback captured by value lives on in this listener.
bool EventListenerCustom::init(const std::string& name, const std::function<void(EventCustom*)>& cb) {
    _name = name;
    _callback = cb;
    return true;
}

}  // namespace eng
