/*
 * Carries what a listener needs to know about one event. The type tag is fixed at construction,
 * and the dispatcher relies on it to cast to the matching subclass, so each subclass passes its
 * own tag.
 */
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"

namespace eng {

class Node;
class Touch;

class Event {
public:
    enum class Type { Touch, Keyboard, Custom };
    explicit Event(Type t) : _type(t) {}
    virtual ~Event() = default;
    Type getType() const { return _type; }
    // Ends delivery of a began touch, key or custom event to later listeners. Moved, ended and
    // cancelled touches still go to all their active claimers.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* n) { _currentTarget = n; }

private:
    Type _type;
    bool _stopped = false;
    // Set anew before each handler; null for a listener with a fixed priority.
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { Began, Moved, Ended, Cancelled };
    explicit EventTouch(EventCode code) : Event(Type::Touch), _code(code) {}
    EventCode getEventCode() const { return _code; }

private:
    EventCode _code;
};

enum class KeyCode { None = 0, Back = 6, Escape = 7, Menu = 15, Enter = 35, Space = 40 };

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode key, bool pressed) : Event(Type::Keyboard), _key(key), _pressed(pressed) {}
    KeyCode getKeyCode() const { return _key; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _key;
    bool _pressed;
};

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& name) : Event(Type::Custom), _name(name) {}
    const std::string& getEventName() const { return _name; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

private:
    std::string _name;
    // Not owned: the sender keeps the data valid until dispatch returns.
    void* _userData = nullptr;
};

}  // namespace eng
