/*
 * Runs a state machine for one finger at a time: a press becomes a click, a use or a refusal, and
 * the tool's logic, its named effects and the scene's callbacks are told along the way.
 * onTouchBegan picks the tool, startUsing turns the press into a use, and endTouch or click
 * finishes it. Those calls may remove the tool or start another touch, so the steps hold a
 * RefGuard on the tool and compare _serial, which resetTouch raises, before they go on.
 */
#include "tool/ToolManager.h"

#include <algorithm>

#include "base/Log.h"
#include "event/Touch.h"
#include "node/Sprite.h"
#include "tool/Effect.h"
#include "tool/OperateLogic.h"
#include "tool/RuntimeFactory.h"
#include "tool/Tool.h"
#include "tool/ToolTouchLayer.h"

namespace studio {

namespace {
const char* const kTimerKey = "tool_using_timer";
const ToolManager::EffectNames kNoNames;
}  // namespace

ToolManager::ToolManager() = default;

ToolManager* ToolManager::getInstance() {
    // Never destroyed: tools may still go after static destruction has begun.
    static ToolManager* manager = new ToolManager();
    return manager;
}

// The scene's callbacks survive this; clearToolfnCall drops them. With unregister, _node goes null
// before the removal, so a layerExited or layerDestroyed set off by it no longer matches and
// returns at once. The timer is cancelled first because cancelTimer reaches it through _node.
void ToolManager::clear(bool unregister) {
    cancelTimer();
    resetTouch();
    _active = nullptr;
    _tools.clear();
    for (auto& n : _names) n.clear();
    if (unregister && _node) {
        ToolTouchLayer* node = _node;
        _node = nullptr;
        _layer = nullptr;
        node->removeFromParent();
    }
}

void ToolManager::clearToolfnCall() {
    _touchTool = nullptr;
    _toolCanNotUse = nullptr;
    _toolBegin = nullptr;
    _toolMove = nullptr;
    _toolEnd = nullptr;
    _toolClick = nullptr;
}

void ToolManager::registerManager(eng::Node* layer, int depth) {
    if (!layer) {
        eng::log("ToolManager::registerManager: no layer; touches stay off");
        return;
    }
    // Registering again ends a touch in flight silently, but keeps the tools, the active tool and
    // the callbacks.
    if (_node) {
        cancelTimer();
        resetTouch();
        ToolTouchLayer* old = _node;
        _node = nullptr;
        old->removeFromParent();
    }
    ToolTouchLayer* node = ToolTouchLayer::create();
    if (!node) return;
    _layer = layer;
    _node = node;
    layer->addChild(node, depth);
}

void ToolManager::addTool(Tool* tool) {
    if (!tool || isKnown(tool)) return;
    _tools.push_back(tool);
    // The names are copied here, so a later setEffectName on the tool does not reach the effects
    // the manager runs.
    for (int i = 0; i < Tool::kStateCount; ++i) _names[static_cast<size_t>(i)][tool] = tool->getEffectName(i);
    runEffect(tool, Tool::kDefault, false);
}

// _tools holds bare pointers, so a tool must pass through here before it is gone. If it is the
// current tool it must still be alive, since resetTouch calls setCurrentTouch on it.
void ToolManager::removeTool(Tool* tool) {
    if (!tool) return;
    auto it = std::find(_tools.begin(), _tools.end(), tool);
    if (it != _tools.end()) _tools.erase(it);
    for (auto& n : _names) n.erase(tool);
    if (_active == tool) _active = nullptr;
    if (_current == tool) {
        cancelTimer();
        resetTouch();
    }
}

bool ToolManager::isKnown(const Tool* tool) const {
    return tool && std::find(_tools.begin(), _tools.end(), tool) != _tools.end();
}

const ToolManager::EffectNames& ToolManager::getEffectNames(int index) const {
    if (index < 0 || index >= Tool::kStateCount) return kNoNames;
    return _names[static_cast<size_t>(index)];
}

void ToolManager::enterActive(Tool* tool) {
    if (tool == _active) return;
    if (_active) exitActive();
    _active = tool;
}

void ToolManager::exitActive() {
    Tool* tool = _active;
    if (!tool) return;
    // Cleared first: an after effect tells a held tool by it being active.
    _active = nullptr;
    eng::RefGuard keep(tool);
    if (OperateLogic* logic = tool->getLogic()) {
        eng::RefGuard keepLogic(logic);
        logic->touchEnd(responsePoint(tool));
    }
    if (isKnown(tool)) runEffect(tool, Tool::kAfter, false);
}

void ToolManager::toolExitUse() {
    if (_current) endTouch(false);
}

void ToolManager::executeEffect(Tool* tool, int index, const EffectNames& names, bool flag) {
    if (index < 0 || index >= Tool::kStateCount) {
        eng::log("无效的效果下标:%d", index);
        return;
    }
    if (!tool) return;
    auto it = names.find(tool);
    const std::string name = it == names.end() ? std::string("none") : it->second;
    if (name.empty() || name == "none" || tool->isActionLock()) return;
    Effect* effect = RuntimeFactory::getRuntimeByName<Effect>(name);
    if (!effect) {
        eng::log("没有找到名为%s的效果", name.c_str());
        return;
    }
    eng::RefGuard keepTool(tool);
    eng::RefGuard keepEffect(effect);
    effect->execute(tool, flag);
}

void ToolManager::runEffect(Tool* tool, int state, bool flag) {
    executeEffect(tool, state, _names[static_cast<size_t>(state)], flag);
}

// Tools are tried in the order they were added, not by depth, so where two overlap the earlier one
// wins.
Tool* ToolManager::hitTool(const eng::Vec2& worldPoint) const {
    for (Tool* t : _tools) {
        if (t->isActionLock() || !t->isRunning() || !t->isAncestorsVisible()) continue;
        if (t->hitTest(worldPoint, !isActive(t))) return t;
    }
    return nullptr;
}

void ToolManager::raise(Tool* tool) {
    eng::Node* parent = tool->getParent();
    if (!parent) return;
    // Siblings at the same depth count as above it. With the tool at 0 and siblings at 0 and 3,
    // top ends at 3 and the tool moves to 4; if its siblings are all lower, its depth stays.
    int top = tool->getLocalZOrder();
    bool below = false;
    for (eng::Node* sibling : parent->getChildren()) {
        if (sibling == tool || sibling->getLocalZOrder() < top) continue;
        top = sibling->getLocalZOrder();
        below = true;
    }
    if (below) tool->setLocalZOrder(top + 1);
}

bool ToolManager::askTouchTool(Tool* tool) {
    if (!_touchTool) return true;
    TouchToolCallback cb = _touchTool;
    eng::RefGuard keep(tool);
    return cb(tool);
}

void ToolManager::call(const ToolCallback& cb, Tool* tool) {
    if (!cb) return;
    ToolCallback copy = cb;  // the callback may replace itself
    eng::RefGuard keep(tool);
    copy(tool);
}

eng::Vec2 ToolManager::responsePoint(const Tool* tool) const {
    return tool->getResponseWorldPoint();
}

void ToolManager::followFinger() {
    if (!_current || !_touch) return;
    _current->getUseSprite()->setPosition(_current->convertToNodeSpace(_touch->getLocation()));
}

void ToolManager::refuse(Tool* tool) {
    cancelTimer();
    // _refused keeps the touch but makes onTouchMoved ignore it until the finger lifts. The flag
    // is read before the callback, since a reset inside it would clear _flag.
    _refused = true;
    const uint64_t serial = _serial;
    const bool flag = _flag;
    call(_toolCanNotUse, tool);
    if (serial != _serial || !isKnown(tool)) return;
    runEffect(tool, Tool::kAfter, flag);
    if (isKnown(tool)) tool->setActionLock(false);
}

bool ToolManager::onTouchBegan(ToolTouchLayer* from, eng::Touch* touch) {
    if (from != _node || !touch) return false;
    const eng::Vec2 point = touch->getLocation();
    // A second finger ends the first one's use.
    if (_current) endTouch(false);

    // The hit test waits until the earlier use has ended, because that use's logic and effects may
    // move, lock or remove tools.
    Tool* tool = hitTool(point);
    bool flag = false;
    if (tool) {
        eng::RefGuard keep(tool);
        if (_active && _active != tool) exitActive();
        if (!isKnown(tool)) return false;
    } else if (_active) {
        tool = _active;
        flag = true;
    } else {
        return false;
    }

    resetTouch();
    _current = tool;
    eng::assignRetained(_touch, touch);
    _start = point;
    _flag = flag;
    _hitOnTool = !flag;
    tool->setCurrentTouch(touch);
    // Taken after resetTouch, so it stands for this touch; a later reset makes it differ.
    const uint64_t serial = _serial;
    eng::RefGuard keep(tool);
    raise(tool);

    if (!askTouchTool(tool)) {
        if (serial == _serial) refuse(tool);
        return true;
    }
    if (serial != _serial) return true;
    runEffect(tool, Tool::kBefore, flag);
    if (serial != _serial || !_node) return true;
    _node->scheduleOnce(
        [this, serial](float) {
            // The serial stops a timer of an earlier touch from starting a use on the present one.
            if (serial == _serial && _current && !_using && !_refused) startUsing(false);
        },
        kUsingDelay, kTimerKey);
    return true;
}

void ToolManager::startUsing(bool byTravel) {
    Tool* tool = _current;
    eng::RefGuard keep(tool);
    const uint64_t serial = _serial;
    const bool flag = _flag;
    // Set before the first call out, so that ending the touch from inside touchDown or toolBegin
    // counts as ending a use and still sends touchEnd. followFinger comes before touchDown so that
    // the logic gets the response point of the moved picture.
    _using = true;
    followFinger();
    if (OperateLogic* logic = tool->getLogic()) {
        eng::RefGuard keepLogic(logic);
        logic->touchDown(responsePoint(tool));
    }
    if (serial != _serial) return;
    if (byTravel) {
        call(_toolBegin, tool);
        if (serial != _serial) return;
        runEffect(tool, Tool::kUsing, flag);
    } else {
        runEffect(tool, Tool::kUsing, flag);
        if (serial != _serial) return;
        call(_toolBegin, tool);
    }
}

void ToolManager::onTouchMoved(ToolTouchLayer* from, eng::Touch* touch) {
    if (from != _node || !touch || touch != _touch || !_current || _refused) return;
    Tool* tool = _current;
    eng::RefGuard keep(tool);
    const uint64_t serial = _serial;
    if (!_using) {
        // Travel is the straight distance from the start, not the length of the path: at exactly
        // 10 points it is still a press, at 10.5 a use begins. Small movements therefore leave a
        // click possible until the timer fires.
        if (touch->getLocation().distance(_start) <= kUsingTravel) return;
        cancelTimer();
        if (!askTouchTool(tool)) {
            if (serial == _serial) refuse(tool);
            return;
        }
        if (serial == _serial) startUsing(true);
        return;
    }
    // Measured before and after followFinger, the two points give the logic the segment its
    // response point covered in this move.
    const eng::Vec2 previous = responsePoint(tool);
    followFinger();
    const eng::Vec2 current = responsePoint(tool);
    if (OperateLogic* logic = tool->getLogic()) {
        eng::RefGuard keepLogic(logic);
        logic->touchMove(previous, current);
    }
    if (serial != _serial) return;
    call(_toolMove, tool);
}

void ToolManager::onTouchEnded(ToolTouchLayer* from, eng::Touch* touch) {
    if (from != _node || !touch || touch != _touch) return;
    if (!_current || _refused) {
        cancelTimer();
        resetTouch();
        return;
    }
    if (_using)
        endTouch(true);
    else
        click();
}

void ToolManager::onTouchCancelled(ToolTouchLayer* from, eng::Touch* touch) {
    if (from != _node || !touch || touch != _touch) return;
    if (!_current || _refused) {
        cancelTimer();
        resetTouch();
        return;
    }
    endTouch(true);
}

void ToolManager::endTouch(bool withToolEnd) {
    Tool* tool = _current;
    if (!tool) return;
    eng::RefGuard keep(tool);
    const bool wasUsing = _using;
    const bool refused = _refused;
    const bool flag = _flag;
    // What the ending needs is read before resetTouch clears it. Dropping the touch ahead of the
    // calls out means that a toolExitUse made from inside them finds no current tool and cannot
    // end it twice.
    const eng::Vec2 point = responsePoint(tool);
    cancelTimer();
    resetTouch();
    if (refused) return;
    if (wasUsing) {
        if (OperateLogic* logic = tool->getLogic()) {
            eng::RefGuard keepLogic(logic);
            logic->touchEnd(point);
        }
        if (!isKnown(tool)) return;
    }
    runEffect(tool, Tool::kAfter, flag);
    if (wasUsing && withToolEnd && isKnown(tool)) call(_toolEnd, tool);
}

void ToolManager::click() {
    Tool* tool = _current;
    eng::RefGuard keep(tool);
    const bool flag = _flag;
    const eng::Vec2 point = responsePoint(tool);
    cancelTimer();
    resetTouch();
    if (OperateLogic* logic = tool->getLogic()) {
        eng::RefGuard keepLogic(logic);
        logic->touchClick(point);
    }
    // The logic may have removed the tool, and then neither the callback nor the effect runs; the
    // callback is followed by the same test.
    if (!isKnown(tool)) return;
    call(_toolClick, tool);
    if (isKnown(tool)) runEffect(tool, Tool::kClick, flag);
}

void ToolManager::resetTouch() {
    if (_current) _current->setCurrentTouch(nullptr);
    _current = nullptr;
    eng::safeRelease(_touch);
    _using = false;
    _refused = false;
    _flag = false;
    _hitOnTool = false;
    // Tells a step further up the stack, or a pending timer, that its touch is gone, even if the
    // same tool has become current again.
    ++_serial;
}

void ToolManager::cancelTimer() {
    if (_node) _node->unschedule(kTimerKey);
}

void ToolManager::layerExited(ToolTouchLayer* node) {
    if (node != _node) return;
    // The scene is leaving: a touch in flight ends without a word to anyone, and the logics
    // stop their sounds, particles and schedules.
    cancelTimer();
    resetTouch();
    std::vector<Tool*> tools = _tools;
    for (Tool* t : tools)
        if (OperateLogic* logic = t->getLogic()) logic->stop();
}

void ToolManager::layerDestroyed(ToolTouchLayer* node) {
    if (node != _node) return;
    // Nulled first, so that cancelTimer inside clear does not call into a node that is being
    // destroyed. The scene's callbacks go as well, since they may capture its objects.
    _node = nullptr;
    _layer = nullptr;
    clear(false);
    clearToolfnCall();
}

}  // namespace studio
