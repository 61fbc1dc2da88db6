/*
 * Keeps the running actions grouped by node and advances them on each update. _targets owns the
 * groups in order and _index finds a group by its node. Actions and callbacks may add, remove or
 * pause while a step is under way, so removal only sets flags on an entry, and compact() erases
 * and releases later, when no update is on the stack. The destroy hook tells every live manager
 * when an object dies, so that none keeps a dead node's address.
 */
#include "action/ActionManager.h"

#include <algorithm>

#include "action/Action.h"
#include "base/Log.h"
#include "node/Node.h"

namespace eng {

namespace {
// Live managers, so the destroy hook (a plain function) can reach each of them.
std::vector<ActionManager*>& liveManagers() {
    static std::vector<ActionManager*> m;
    return m;
}
}  // namespace

ActionManager::ActionManager() {
    Ref::addDestroyHook(&ActionManager::onRefDestroyed);
    liveManagers().push_back(this);
}

ActionManager::~ActionManager() {
    // Done while this manager is still listed, so a node that dies as its actions are released is
    // still reported to it.
    removeAllActions();
    auto& m = liveManagers();
    m.erase(std::remove(m.begin(), m.end(), this), m.end());
}

void ActionManager::onRefDestroyed(Ref* r) {
    // A manager may go away while another one forgets; work on a copy.
    std::vector<ActionManager*> managers = liveManagers();
    for (ActionManager* m : managers) m->forgetDestroyed(r);
}

ActionManager::Target* ActionManager::find(const Node* node) const {
    auto it = _index.find(static_cast<const Ref*>(node));
    return it == _index.end() ? nullptr : it->second;
}

bool ActionManager::isStepping(const Action* action) const {
    return std::find(_stepping.begin(), _stepping.end(), action) != _stepping.end();
}

// removed hides the entry from callers at once, and stopped records that stop() has been called or
// must not be. Both are set before stop(), so a call that comes back here for the same entry
// returns at the first line.
void ActionManager::retire(Entry& e) {
    if (e.removed) return;
    e.removed = true;
    e.action->_inManager = false;
    _dirty = true;
    // An action removed from inside its own step finishes the step; update() stops it after.
    if (!isStepping(e.action)) {
        e.stopped = true;
        e.action->stop();
    }
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: null %s ignored", action ? "target" : "action");
        return;
    }
    // An action removed within its own step still has its stop() to come, which would end the new
    // run if it were added again now.
    if (action->_inManager || isStepping(action)) {
        log("ActionManager::addAction: the action is already running; ignored");
        return;
    }
    target->markObserved();
    // A true paused pauses the whole node, including actions it already has; false does not resume
    // a paused node.
    if (paused && _paused.insert(target).second) ++_pauseChanges;
    RefGuard keep(action);
    action->startWithTarget(target);
    // Looked up only after the start, because startWithTarget may call back into the manager and
    // change the groups.
    Target* t = find(target);
    if (!t) {
        _targets.push_back(std::make_unique<Target>());
        t = _targets.back().get();
        t->node = target;
        _index[target] = t;
    }
    action->retain();
    action->_inManager = true;
    t->actions.push_back(Entry{action, _frame, false, false});
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->_inManager) return;
    auto retireIn = [&](Target* t) {
        if (!t) return false;
        for (auto& e : t->actions)
            if (e.action == action && !e.removed) {
                retire(e);
                return true;
            }
        return false;
    };
    // The group of the original target is tried first as the short way; the scan of all groups
    // finds the action if it is not there.
    if (!retireIn(find(action->getOriginalTarget())))
        for (auto& t : _targets)
            if (!t->removed && retireIn(t.get())) break;
    if (!_updating) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Target* t = find(target);
    if (!t) return;
    // Goes by index with the size read on each turn, since a stop() may add actions to this node;
    // those are retired too.
    for (size_t i = 0; i < t->actions.size(); ++i) retire(t->actions[i]);
    if (!_updating) compact();
}

void ActionManager::removeAllActions() {
    for (size_t ti = 0; ti < _targets.size(); ++ti) {
        Target* t = _targets[ti].get();
        if (t->removed) continue;
        for (size_t i = 0; i < t->actions.size(); ++i) retire(t->actions[i]);
    }
    if (!_updating) compact();
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Target* t = find(target);
    if (!t) return 0;
    return static_cast<size_t>(
        std::count_if(t->actions.begin(), t->actions.end(), [](const Entry& e) { return !e.removed; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const auto& t : _targets)
        if (!t->removed)
            for (const auto& e : t->actions)
                if (!e.removed) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (!target) return;
    target->markObserved();
    // Counts only real changes to the set, so update can skip looking the node up while the number
    // stays the same.
    if (_paused.insert(target).second) ++_pauseChanges;
}

void ActionManager::resumeTarget(Node* target) {
    if (_paused.erase(target)) ++_pauseChanges;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    return _paused.count(target) != 0;
}

// r serves only as a key, as the object is being destroyed. Marking the entries stopped as well
// keeps update from calling stop() on one that is in the middle of its step.
void ActionManager::forgetDestroyed(const Ref* r) {
    _paused.erase(r);
    auto it = _index.find(r);
    if (it == _index.end()) return;
    Target* t = it->second;
    _index.erase(it);
    // The node is gone: its actions are dropped without a stop, which would reach into it.
    t->removed = true;
    for (auto& e : t->actions) {
        if (!e.removed) e.action->_inManager = false;
        e.removed = e.stopped = true;
    }
    _dirty = true;
    if (!_updating) compact();
}

void ActionManager::update(float dt) {
    ++_updating;
    // Targets and actions added during the loop are appended; indices stay valid and the new
    // entries wait for the next frame.
    for (size_t ti = 0; ti < _targets.size(); ++ti) {
        Target* t = _targets[ti].get();
        if (t->removed || _paused.count(t->node)) continue;
        // A step may drop the last other reference to the node, and t->node is still read on later
        // turns.
        RefGuard keepNode(t->node);
        uint64_t pauses = _pauseChanges;
        for (size_t ai = 0; ai < t->actions.size(); ++ai) {
            // A step may pause its own node; the rest of its actions then wait.
            if (t->removed || (pauses != _pauseChanges && _paused.count(t->node))) break;
            if (t->actions[ai].removed || t->actions[ai].addedFrame == _frame) continue;
            Action* a = t->actions[ai].action;
            RefGuard keepAction(a);
            _stepping.push_back(a);
            a->advance(dt);
            _stepping.pop_back();
            // Fetched again because advance may have added actions and moved the vector's storage.
            // t itself stays valid: groups live behind unique_ptr, and compact does not run while
            // _updating is above 0.
            Entry& e = t->actions[ai];
            if (e.stopped) continue;
            // Either the action retired itself during its step, and its delayed stop() is due now,
            // or it has finished.
            if (e.removed || a->isDone()) {
                if (!e.removed) {
                    e.removed = true;
                    a->_inManager = false;
                    _dirty = true;
                }
                e.stopped = true;
                a->stop();
            }
        }
    }
    // A depth count, not a flag: an update called from within a step must not compact while the
    // outer loop still holds its indices.
    --_updating;
    if (!_updating) compact();
}

void ActionManager::compact() {
    if (!_dirty) return;
    _dirty = false;
    std::vector<Action*> released;
    for (auto& t : _targets) {
        auto& list = t->actions;
        for (auto& e : list)
            if (e.removed) released.push_back(e.action);
        list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return e.removed; }),
                   list.end());
    }
    auto gone = [this](const std::unique_ptr<Target>& t) {
        if (!t->removed && !t->actions.empty()) return false;
        // For a group marked removed the key went in forgetDestroyed. Erasing it again could hit a
        // new node that was given the same address.
        if (!t->removed) _index.erase(t->node);
        return true;
    };
    _targets.erase(std::remove_if(_targets.begin(), _targets.end(), gone), _targets.end());
    // Released last: an action's destructor may reach back into the manager.
    for (Action* a : released) a->release();
}

}  // namespace eng
