#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Ref.h"

namespace eng {

class Action;
class Node;

// Steps every running action once a frame. Targets are visited in the order they first got
// an action, actions in the order they were run, so runs are repeatable.
// Removal is safe at any time, from inside an action's own step too: entries are marked and
// erased after the frame's loop; an action removed during its own step finishes that step
// (its node kept alive) and is stopped when the step returns.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Retains the action, calls startWithTarget, and steps it from the next frame on.
    // `paused` pauses the target (a node that has not entered yet); an already paused target
    // stays paused. An action that is already running is refused with a log line.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void beginFrame() { ++_frame; }
    void update(float dt);

private:
    struct Entry {
        Action* action = nullptr;  // retained while the entry lives
        uint64_t addedFrame = 0;
        bool removed = false;
        bool stopped = false;
    };
    struct Target {
        Node* node = nullptr;
        bool removed = false;  // the node was destroyed; `node` must not be read
        std::vector<Entry> actions;
    };

    Target* find(const Node* node) const;
    // Marks an entry removed and stops its action, unless the action is in its own step.
    void retire(Entry& entry);
    bool isStepping(const Action* action) const;
    void compact();
    void forgetDestroyed(const Ref* r);
    static void onRefDestroyed(Ref* r);

    std::vector<std::unique_ptr<Target>> _targets;
    std::unordered_map<const Ref*, Target*> _index;  // lookups only, never iterated
    std::unordered_set<const Ref*> _paused;          // lookups only, never iterated
    std::vector<Action*> _stepping;
    uint64_t _frame = 0;
    uint64_t _pauseChanges = 0;  // lets a step that paused nothing skip the lookup
    int _updating = 0;
    bool _dirty = false;
};

}  // namespace eng
