#include "event/EventDispatcher.h"

#include <algorithm>

#include "base/Log.h"
#include "director/Director.h"
#include "event/Touch.h"
#include "node/Node.h"
#include "node/Scene.h"

namespace eng {

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addListener(EventListener* listener) {
    listener->retain();
    listener->_registered = true;
    listener->_removed = false;
    listener->_order = ++_order;
    _listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        log("EventDispatcher: listener or node is null; ignored");
        return;
    }
    if (listener->_registered) {
        log("EventDispatcher: listener is already registered; ignored");
        return;
    }
    listener->_node = node;
    // A listener on a node that is not running yet starts paused and gets nothing until its node's
    // listeners are resumed.
    listener->_paused = !node->isRunning();
    addListener(listener);
    _byNode[node].push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    if (listener->_registered) {
        log("EventDispatcher: listener is already registered; ignored");
        return;
    }
    if (priority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners; using 1");
        // A priority of 0 becomes 1, which puts the listener after the node listeners.
        priority = 1;
    }
    listener->_node = nullptr;
    listener->_fixedPriority = priority;
    listener->_paused = false;
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& name, const std::function<void(EventCustom*)>& callback) {
    auto* l = EventListenerCustom::create(name, callback);
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

bool EventDispatcher::isRegistered(const EventListener* listener) const {
    for (auto* l : _listeners)
        if (l == listener) return !l->_removed;
    return false;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    // Compare pointers only: the caller may hand us a listener that is long gone.
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    // The order of the tests matters: the listener is read only after the search has found it, and
    // one that is found is alive because the list holds a reference.
    if (it == _listeners.end() || listener->_removed) return;
    listener->_removed = true;
    listener->_registered = false;
    if (listener->_node) {
        auto nit = _byNode.find(listener->_node);
        if (nit != _byNode.end()) {
            auto& v = nit->second;
            v.erase(std::remove(v.begin(), v.end(), listener), v.end());
            if (v.empty()) _byNode.erase(nit);
        }
    }
    // During a dispatch the marked entry keeps its place and its reference, so a handler can
    // remove its own listener while it runs.
    if (!_dispatching) compact();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto nit = _byNode.find(node);
    if (nit != _byNode.end()) {
        // Copied because removeEventListener() edits this vector and erases the map entry when it
        // becomes empty.
        std::vector<EventListener*> copy = nit->second;
        for (auto* l : copy) removeEventListener(l);
    }
    if (recursive)
        for (Node* c : node->getChildren()) removeEventListenersForTarget(c, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    // A copy again, since each removal outside a dispatch compacts _listeners.
    std::vector<EventListener*> copy = _listeners;
    for (auto* l : copy)
        if (!l->_removed && l->getType() == EventListener::Type::Custom &&
            static_cast<EventListenerCustom*>(l)->_name == name)
            removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    // Active touches are dropped without telling their claimers; a caller that wants the cancelled
    // callbacks calls cancelAllTouches() first, as Director::reset() does.
    for (auto& at : _touches) {
        for (auto* c : at.claimers) c->release();
        at.touch->release();
    }
    _touches.clear();
    std::vector<EventListener*> copy = _listeners;
    for (auto* l : copy) removeEventListener(l);
    if (!_dispatching) compact();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    auto nit = _byNode.find(node);
    if (nit != _byNode.end())
        for (auto* l : nit->second) l->_paused = true;
    if (recursive)
        for (Node* c : node->getChildren()) pauseEventListenersForTarget(c, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    auto nit = _byNode.find(node);
    if (nit != _byNode.end())
        for (auto* l : nit->second) l->_paused = false;
    if (recursive)
        for (Node* c : node->getChildren()) resumeEventListenersForTarget(c, true);
}

size_t EventDispatcher::listenerCount() const {
    size_t n = 0;
    for (auto* l : _listeners)
        if (!l->_removed) ++n;
    return n;
}

void EventDispatcher::compact() {
    // Entries leave the list before any is released, so a destructor that calls back into the
    // dispatcher finds the list in order.
    std::vector<EventListener*> dead;
    _listeners.erase(std::remove_if(_listeners.begin(), _listeners.end(),
                                    [&](EventListener* l) {
                                        if (!l->_removed) return false;
                                        dead.push_back(l);
                                        return true;
                                    }),
                     _listeners.end());
    for (auto* l : dead) {
        // The listener may outlive its registration if someone else retains it, so it must not
        // keep a pointer to a node that can go away.
        l->_node = nullptr;
        l->release();
    }
}

// --- touches ---

void EventDispatcher::collect(Node* node, std::vector<Node*>& order) {
    // Builds back-to-front order and relies on children being sorted by local z-order. Children at
    // -1, 0 and 2 give: child -1, the node, child 0, child 2. Callers walk the result backwards to
    // get the front-most node first.
    const auto& kids = node->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collect(kids[i], order);
    order.push_back(node);
    for (; i < kids.size(); ++i) collect(kids[i], order);
}

std::vector<EventListenerTouchOneByOne*> EventDispatcher::touchListenersInOrder() {
    std::vector<EventListenerTouchOneByOne*> out;
    Scene* scene = Director::getInstance()->getRunningScene();
    // Touch listeners are looked up through nodes under the running scene, so one attached
    // elsewhere gets no new touches.
    if (!scene || _byNode.empty()) return out;
    std::vector<Node*> order;
    collect(scene, order);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto nit = _byNode.find(*it);
        if (nit == _byNode.end()) continue;
        for (auto* l : nit->second)
            if (l->getType() == EventListener::Type::TouchOneByOne)
                out.push_back(static_cast<EventListenerTouchOneByOne*>(l));
    }
    return out;
}

void EventDispatcher::touchBegan(int id, const Vec2& point) {
    dispatchTouch(EventTouch::EventCode::Began, id, point);
}
void EventDispatcher::touchMoved(int id, const Vec2& point) {
    dispatchTouch(EventTouch::EventCode::Moved, id, point);
}
void EventDispatcher::touchEnded(int id, const Vec2& point) {
    dispatchTouch(EventTouch::EventCode::Ended, id, point);
}

// Serves moved touches as well as ended and cancelled ones, and only the last two detach the touch
// from its claimers. The caller keeps the touch alive and gives up the claimers' references
// itself.
void EventDispatcher::endTouch(ActiveTouch& at, EventTouch::EventCode code) {
    EventTouch event(code);
    std::vector<EventListenerTouchOneByOne*> claimers = at.claimers;
    for (auto* l : claimers) l->retain();
    for (auto* l : claimers) {
        // Checked for each listener just before its call, because an earlier handler may have
        // removed, paused or disabled it.
        if (l->_removed || l->_paused || !l->_enabled) continue;
        auto& handler = code == EventTouch::EventCode::Moved   ? l->onTouchMoved
                        : code == EventTouch::EventCode::Ended ? l->onTouchEnded
                                                               : l->onTouchCancelled;
        if (!handler) continue;
        // The handler may remove its own node from the scene; the guard keeps the node alive until
        // the call returns.
        RefGuard keepNode(l->_node);
        event.setCurrentTarget(l->_node);
        handler(at.touch, &event);
    }
    // Runs for skipped claimers too, so a paused or disabled listener does not keep a pointer to a
    // touch that is over.
    if (code != EventTouch::EventCode::Moved) {
        for (auto* l : claimers) {
            auto& v = l->_claimed;
            v.erase(std::remove(v.begin(), v.end(), at.touch), v.end());
        }
    }
    for (auto* l : claimers) l->release();
}

void EventDispatcher::dispatchTouch(EventTouch::EventCode code, int id, const Vec2& point) {
    if (!_enabled) return;
    ++_dispatching;
    // Keeps the dispatcher alive through the handlers and the final compact(), as the guard is
    // released last.
    RefGuard self(this);
    auto find = [&]() {
        return std::find_if(_touches.begin(), _touches.end(),
                            [&](const ActiveTouch& t) { return t.touch->getId() == id; });
    };
    if (code == EventTouch::EventCode::Began) {
        auto old = find();
        if (old != _touches.end()) {
            // A new touch with a live id: the old one never ended, so cancel it first.
            ActiveTouch at = *old;
            // Taken out of the list before the handlers run, since they may change _touches and
            // make the iterator invalid.
            _touches.erase(old);
            endTouch(at, EventTouch::EventCode::Cancelled);
            for (auto* c : at.claimers) c->release();
            at.touch->release();
        }
        ActiveTouch at;
        // The creation reference belongs to the entry in _touches and is released when the touch
        // ends or is cancelled.
        at.touch = new Touch();
        at.touch->setTouchInfo(id, point);
        std::vector<EventListenerTouchOneByOne*> order = touchListenersInOrder();
        for (auto* l : order) l->retain();
        EventTouch event(code);
        for (auto* l : order) {
            if (l->_removed || l->_paused || !l->_enabled || !l->onTouchBegan) continue;
            RefGuard keepNode(l->_node);
            event.setCurrentTarget(l->_node);
            bool claimed = l->onTouchBegan(at.touch, &event);
            // A listener that removed itself in its handler does not become a claimer, even if it
            // returned true.
            if (claimed && !l->_removed) {
                l->retain();
                at.claimers.push_back(l);
                l->_claimed.push_back(at.touch);
                // Without swallowing, several listeners can claim one touch. If the front one
                // claims, and the second claims and swallows, both follow the touch and a third
                // never sees it.
                if (l->_swallow) break;
            }
            if (event.isStopped()) break;
        }
        for (auto* l : order) l->release();
        // Recorded even when nobody claimed it, so later phases with this id find the touch and
        // simply reach no one.
        _touches.push_back(at);
    } else {
        auto it = find();
        if (it != _touches.end()) {
            if (code == EventTouch::EventCode::Moved) {
                it->touch->moveTo(point);
                ActiveTouch at = *it;
                // A move handler may cancel all touches, which releases the list's reference; this
                // one keeps the touch valid until delivery ends.
                at.touch->retain();
                endTouch(at, code);
                at.touch->release();
            } else {
                it->touch->moveTo(point);
                ActiveTouch at = *it;
                // Erased first for the same reason as above: from here on the local copy holds the
                // references, and a nested call cannot release them again.
                _touches.erase(it);
                endTouch(at, code);
                for (auto* c : at.claimers) c->release();
                at.touch->release();
            }
        }
    }
    --_dispatching;
    if (!_dispatching) compact();
}

void EventDispatcher::cancelAllTouches() {
    ++_dispatching;
    std::vector<ActiveTouch> touches;
    // With the list swapped out, a handler that cancels again finds nothing left to do. Unlike new
    // touches, cancelling also works while the dispatcher is disabled, so claimers are not left
    // waiting.
    touches.swap(_touches);
    for (auto& at : touches) {
        endTouch(at, EventTouch::EventCode::Cancelled);
        for (auto* c : at.claimers) c->release();
        at.touch->release();
    }
    --_dispatching;
    if (!_dispatching) compact();
}

// --- keys and custom events: fixed priorities below 0, then node listeners front-most first,
// then fixed priorities above 0 ---

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || !_enabled) return;
    if (event->getType() == Event::Type::Touch) return;  // touches come through touchBegan and friends
    ++_dispatching;
    RefGuard self(this);

    std::vector<EventListener*> fixedNeg, fixedPos, graph;
    auto matches = [&](EventListener* l) {
        if (l->_removed || !l->_enabled || l->_paused) return false;
        if (event->getType() == Event::Type::Keyboard) return l->getType() == EventListener::Type::Keyboard;
        return l->getType() == EventListener::Type::Custom &&
               static_cast<EventListenerCustom*>(l)->_name ==
                   static_cast<EventCustom*>(event)->getEventName();
    };
    for (auto* l : _listeners) {
        if (!matches(l)) continue;
        if (l->_node)
            graph.push_back(l);
        else if (l->_fixedPriority < 0)
            fixedNeg.push_back(l);
        else
            fixedPos.push_back(l);
    }
    auto byPriority = [](EventListener* a, EventListener* b) {
        return a->_fixedPriority < b->_fixedPriority;
    };
    std::stable_sort(fixedNeg.begin(), fixedNeg.end(), byPriority);
    std::stable_sort(fixedPos.begin(), fixedPos.end(), byPriority);
    if (graph.size() > 1) {
        // Node listeners in front-most-first order of the running scene; others after, as registered.
        std::vector<EventListener*> sorted;
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            std::vector<Node*> order;
            collect(scene, order);
            for (auto it = order.rbegin(); it != order.rend(); ++it)
                for (auto* l : graph)
                    if (l->_node == *it) sorted.push_back(l);
        }
        for (auto* l : graph)
            if (std::find(sorted.begin(), sorted.end(), l) == sorted.end()) sorted.push_back(l);
        graph.swap(sorted);
    }
    std::vector<EventListener*> all;
    all.insert(all.end(), fixedNeg.begin(), fixedNeg.end());
    all.insert(all.end(), graph.begin(), graph.end());
    all.insert(all.end(), fixedPos.begin(), fixedPos.end());
    for (auto* l : all) l->retain();
    for (auto* l : all) {
        if (l->_removed || event->isStopped()) continue;
        RefGuard keepNode(l->_node);
        event->setCurrentTarget(l->_node);
        if (event->getType() == Event::Type::Keyboard) {
            auto* kl = static_cast<EventListenerKeyboard*>(l);
            auto* ke = static_cast<EventKeyboard*>(event);
            auto& handler = ke->isPressed() ? kl->onKeyPressed : kl->onKeyReleased;
            if (handler) handler(ke->getKeyCode(), event);
        } else {
            auto* cl = static_cast<EventListenerCustom*>(l);
            if (cl->_callback) cl->_callback(static_cast<EventCustom*>(event));
        }
    }
    for (auto* l : all) l->release();
    --_dispatching;
    if (!_dispatching) compact();
}

// Handlers run before this returns, so userData may point to a local variable of the caller.
void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    EventCustom e(name);
    e.setUserData(userData);
    dispatchEvent(&e);
}

void EventDispatcher::keyEvent(KeyCode key, bool pressed) {
    EventKeyboard e(key, pressed);
    dispatchEvent(&e);
}

}  // namespace eng
