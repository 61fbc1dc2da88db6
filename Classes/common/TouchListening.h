#pragma once

#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"

// The one-by-one touch listener a game node keeps for itself: its own four handlers, in the scene
// graph's order.
template <class T>
eng::EventListenerTouchOneByOne* listenToTouches(T* owner, bool swallow,
                                                 bool (T::*began)(eng::Touch*, eng::Event*),
                                                 void (T::*moved)(eng::Touch*, eng::Event*),
                                                 void (T::*ended)(eng::Touch*, eng::Event*),
                                                 void (T::*cancelled)(eng::Touch*, eng::Event*)) {
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallow);
    listener->onTouchBegan = [owner, began](eng::Touch* t, eng::Event* e) { return (owner->*began)(t, e); };
    listener->onTouchMoved = [owner, moved](eng::Touch* t, eng::Event* e) { (owner->*moved)(t, e); };
    listener->onTouchEnded = [owner, ended](eng::Touch* t, eng::Event* e) { (owner->*ended)(t, e); };
    listener->onTouchCancelled = [owner, cancelled](eng::Touch* t, eng::Event* e) {
        (owner->*cancelled)(t, e);
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                               owner);
    return listener;
}

// Takes the node's listener off the dispatcher, when there still is one.
inline void stopListening(eng::EventListenerTouchOneByOne*& listener) {
    if (!listener) return;
    if (auto* d = eng::Director::getInstance()->getEventDispatcher()) d->removeEventListener(listener);
    listener = nullptr;
}
