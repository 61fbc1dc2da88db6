/*
 * Holds what a listener wants to hear, together with the bookkeeping that EventDispatcher, a
 * friend, keeps on it. The base class carries the kind, the switches and the private state; each
 * derived class passes its kind to the base constructor and adds its handlers as std::function
 * members.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "event/Event.h"

namespace eng {

class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, Custom };
    Type getType() const { return _type; }
    void setEnabled(bool on) { _enabled = on; }
    bool isEnabled() const { return _enabled; }
    // The node of a scene-graph listener, or null for a fixed-priority one.
    Node* getSceneGraphNode() const { return _node; }
    bool isPaused() const { return _paused; }
    bool isRegistered() const { return _registered; }

protected:
    explicit EventListener(Type t) : _type(t) {}

private:
    friend class EventDispatcher;
    Type _type;
    // The owner's switch, kept apart from _paused, which has no public setter: enabling a listener
    // does not resume a paused one.
    bool _enabled = true;
    bool _paused = false;
    bool _registered = false;
    bool _removed = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    uint64_t _order = 0;
};

// Single-touch listener: a began that returns true claims the touch; the claimer then gets
// its moves, end or cancel. A swallowing claim stops the touch from reaching lower listeners.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }

    // Handlers start empty, and calling an empty std::function throws std::bad_function_call, so
    // test one before calling it.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    bool hasClaimed(const Touch* t) const;

    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool init() { return true; }

private:
    friend class EventDispatcher;
    // Off by default, so a claim alone does not keep the touch from lower listeners.
    bool _swallow = false;
    // Compared by address in hasClaimed(), which never dereferences a touch.
    std::vector<Touch*> _claimed;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
    bool init() { return true; }
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& name, const std::function<void(EventCustom*)>& cb);
    const std::string& getEventName() const { return _name; }

    // Name and callback stay empty until init() fills them.
    EventListenerCustom() : EventListener(Type::Custom) {}
    bool init(const std::string& name, const std::function<void(EventCustom*)>& cb);

private:
    friend class EventDispatcher;
    std::string _name;
    std::function<void(EventCustom*)> _callback;
};

}  // namespace eng
