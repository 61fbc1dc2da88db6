#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "event/Event.h"
#include "event/EventListener.h"

namespace eng {

class Node;
class Touch;

// Delivers touches, keys and custom events.
// Touch listeners at scene-graph priority are asked front-most first: in reverse draw order
// of the running scene. Visibility is not tested here; each handler tests it itself.
// Listeners are paused while their node is not running; only the running scene is asked.
// Adding or removing listeners during a dispatch is safe and counts after that dispatch.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Keyboard and custom listeners not tied to a node; lower priority is asked first.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    EventListenerCustom* addCustomEventListener(const std::string& name,
                                                const std::function<void(EventCustom*)>& callback);
    // A listener that is unknown or already removed is ignored, and never dereferenced.
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);
    void dispatchEvent(Event* event);

    // Input entry points, called by the director with world points.
    void touchBegan(int id, const Vec2& point);
    void touchMoved(int id, const Vec2& point);
    void touchEnded(int id, const Vec2& point);
    // Cancels every touch in flight (claimers get their cancelled handler).
    void cancelAllTouches();
    void keyEvent(KeyCode key, bool pressed);

    void setEnabled(bool on) { _enabled = on; }
    bool isEnabled() const { return _enabled; }

    // Number of live listeners; tests read it to find leaks.
    size_t listenerCount() const;
    bool isRegistered(const EventListener* listener) const;

private:
    struct ActiveTouch {
        Touch* touch = nullptr;
        std::vector<EventListenerTouchOneByOne*> claimers;  // retained
    };

    void addListener(EventListener* listener);
    std::vector<EventListenerTouchOneByOne*> touchListenersInOrder();
    void collect(Node* node, std::vector<Node*>& order);
    void dispatchTouch(EventTouch::EventCode code, int id, const Vec2& point);
    void endTouch(ActiveTouch& at, EventTouch::EventCode code);
    void compact();

    std::vector<EventListener*> _listeners;  // retained, in order of registration
    std::unordered_map<const Node*, std::vector<EventListener*>> _byNode;
    std::vector<ActiveTouch> _touches;
    uint64_t _order = 0;
    int _dispatching = 0;
    bool _enabled = true;
};

}  // namespace eng
