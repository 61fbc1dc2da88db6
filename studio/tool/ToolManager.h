#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Geometry.h"

namespace eng {
class Node;
class Touch;
}  // namespace eng

namespace studio {

class Tool;
class ToolTouchLayer;

// The one touch manager of the process. Each tool scene clears it and registers it on its
// content layer; the pager adds the tools; the manager then turns touches into effects, logic
// calls and the scene's callbacks:
// - down: a tool still current ends; tools are tried in order (unlocked, shown, a picture under
//   the finger; the use picture only when the tool is not active); another active tool is
//   released; a touch that hits no tool goes to the active tool (effect flag true). The tool is
//   raised; touchTool false: toolCanNotUse, after effect, unlock; true: before effect and a
//   0.3 s timer;
// - using starts at the timer (touchDown, using effect, toolBegin) or after 10 points of travel
//   (touchTool again, then touchDown, toolBegin, using effect);
// - a move while using: the use picture follows, touchMove, toolMove;
// - up while using, or cancel: touchEnd, after effect, toolEnd; up before using: touchClick,
//   toolClick, click effect.
// Everything it holds of a scene goes when the registered layer is destroyed; while the layer is
// not entered nothing fires.
class ToolManager final {
public:
    using TouchToolCallback = std::function<bool(Tool*)>;
    using ToolCallback = std::function<void(Tool*)>;
    // Per tool, the effect name of one state.
    using EffectNames = std::map<const Tool*, std::string>;

    static constexpr float kUsingDelay = 0.3f;
    static constexpr float kUsingTravel = 10.0f;

    static ToolManager* getInstance();

    // Forgets the tools, the active tool and any touch in flight; with unregister the manager
    // also leaves its layer.
    void clear(bool unregister);
    void clearToolfnCall();
    // Listens for touches from a node at `depth` in the layer; logics put their particles there.
    void registerManager(eng::Node* layer, int depth);
    eng::Node* getLayer() const { return _layer; }

    // A new tool joins the hit order; its default effect runs now, once.
    void addTool(Tool* tool);
    void removeTool(Tool* tool);
    const std::vector<Tool*>& getTools() const { return _tools; }

    void setTouchToolCallback(const TouchToolCallback& cb) { _touchTool = cb; }
    void setToolCanNotUseCallback(const ToolCallback& cb) { _toolCanNotUse = cb; }
    void setToolBeginCallback(const ToolCallback& cb) { _toolBegin = cb; }
    void setToolMoveCallback(const ToolCallback& cb) { _toolMove = cb; }
    void setToolEndCallback(const ToolCallback& cb) { _toolEnd = cb; }
    void setToolClickCallback(const ToolCallback& cb) { _toolClick = cb; }

    // The sticky tool: it keeps a touch that hits no tool.
    void enterActive(Tool* tool);
    // The active tool stops being active first, then its logic gets touchEnd and its after
    // effect runs.
    void exitActive();
    bool isActive(const Tool* tool) const { return tool && tool == _active; }
    bool isActive() const { return _active != nullptr; }
    Tool* getActiveTool() const { return _active; }

    // Ends the current use as a cancel would, without the scene's toolEnd.
    void toolExitUse();
    Tool* getCurrentTool() const { return _current; }
    bool isUsing() const { return _current && _using; }
    // The touch in flight went down on a tool itself (not handed to the active tool).
    bool isTouchOnTool() const { return _current && _hitOnTool; }

    // index 0..4: default, before, using, after, click. A bad index logs; "none" or a locked tool
    // does nothing; a name nobody registered logs; otherwise a new effect runs execute once.
    void executeEffect(Tool* tool, int index, const EffectNames& names, bool flag);
    const EffectNames& getEffectNames(int index) const;
    const EffectNames& getClickNames() const { return getEffectNames(4); }

    // The touch entry points of the registered node.
    bool onTouchBegan(ToolTouchLayer* from, eng::Touch* touch);
    void onTouchMoved(ToolTouchLayer* from, eng::Touch* touch);
    void onTouchEnded(ToolTouchLayer* from, eng::Touch* touch);
    void onTouchCancelled(ToolTouchLayer* from, eng::Touch* touch);
    // The registered node's lifecycle.
    void layerExited(ToolTouchLayer* node);
    void layerDestroyed(ToolTouchLayer* node);

private:
    ToolManager();
    void runEffect(Tool* tool, int state, bool flag);
    Tool* hitTool(const eng::Vec2& worldPoint) const;
    void raise(Tool* tool);
    void refuse(Tool* tool);
    void startUsing(bool byTravel);
    // Ends the touch in flight: a use gets touchEnd and the after effect (and the scene's
    // toolEnd when asked); a press that never became a use gets the after effect only.
    void endTouch(bool withToolEnd);
    void click();
    bool isKnown(const Tool* tool) const;
    void resetTouch();
    void cancelTimer();
    void call(const ToolCallback& cb, Tool* tool);
    bool askTouchTool(Tool* tool);
    eng::Vec2 responsePoint(const Tool* tool) const;
    void followFinger();

    std::vector<Tool*> _tools;  // not retained: a tool leaves the list as it goes
    std::array<EffectNames, 5> _names;
    eng::Node* _layer = nullptr;
    ToolTouchLayer* _node = nullptr;

    TouchToolCallback _touchTool;
    ToolCallback _toolCanNotUse, _toolBegin, _toolMove, _toolEnd, _toolClick;

    Tool* _active = nullptr;
    Tool* _current = nullptr;
    eng::Touch* _touch = nullptr;  // retained while in flight
    eng::Vec2 _start;
    bool _using = false;
    bool _refused = false;
    bool _flag = false;
    bool _hitOnTool = false;
    // Changes whenever the touch state is dropped, so a step can tell that a callback it made
    // ended the touch.
    uint64_t _serial = 0;
    int _raise = 0;
};

}  // namespace studio
