#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "tool/ToolBean.h"

namespace eng {
class Node;
class ParticleSystem;
}  // namespace eng

namespace studio {

class ScribbleNode;
class Tool;

// What a tool does to the model while the finger is down. The tool manager calls the slots in
// the order of a touch; points are world positions of the tool's response point. The base plays
// the loop and click sounds, shows the bean's particle at the action point while the finger is
// down, and keeps a list of result nodes (retained, no duplicates).
//
// A logic is a schedule target that is not a node: its schedules die with it, and stop() ends
// them (and the sound and particle) when the scene it works in leaves.
class OperateLogic : public eng::Ref {
public:
    OperateLogic();
    ~OperateLogic() override;
    static OperateLogic* create();

    virtual bool init();
    // Run when the bean is set: the bean's particle, hidden at (-100, -100), depth 50 in the
    // content layer; a refresh replaces the particle rather than adding one.
    virtual void dataRefresh();
    virtual void touchDown(const eng::Vec2& point);
    virtual void touchMove(const eng::Vec2& previous, const eng::Vec2& current);
    virtual void touchEnd(const eng::Vec2& point);
    virtual void touchClick(const eng::Vec2& point);
    virtual void addResult(eng::Node* node);
    virtual void clearResults();

    const std::vector<eng::Node*>& getLogicResults() const { return _results; }

    // Loop sound and particle off, every schedule of this logic gone.
    virtual void stop();

    // Not retained: the tool owns its logic.
    void setTool(Tool* tool) { _tool = tool; }
    Tool* getTool() const { return _tool; }
    // Not retained: the layer of the scene the tool manager is registered on.
    void setContentLayer(eng::Node* layer) { _contentLayer = layer; }
    eng::Node* getContentLayer() const { return _contentLayer; }
    void setToolBean(const ToolBean& bean) { _bean = bean; }
    const ToolBean& getToolBean() const { return _bean; }
    eng::ParticleSystem* getParticle() const { return _particle; }
    unsigned int getLoopSoundId() const { return _loopSoundId; }

    // Sends a custom event with LogicData {tool, name}, synchronously.
    static void sendLogicEvent(const std::string& event, Tool* tool, const std::string& name);
    // Fades a painting node's canvas out and tints it black together over the time, then clears
    // it and makes it opaque again. The node is entered for the fade (a bone's display is not)
    // and left after it; a fade started during another replaces it.
    static void fadeCanvasOut(ScribbleNode* node, float seconds);

protected:
    // Scheduler entries with this logic as their target.
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // The tool's action point, or the given point when there is no tool.
    eng::Vec2 actionPointOr(const eng::Vec2& fallback) const;
    void stopLoopSound();
    void hideParticle();
    // Empties the results list; each result still on a parent fades out over the time and goes.
    void fadeOutResults(double seconds);
    // Takes one result out of the list; on a parent it shrinks to a tenth over the time and goes.
    void shrinkOutResult(eng::Node* result, double seconds);

    Tool* _tool = nullptr;
    eng::Node* _contentLayer = nullptr;
    ToolBean _bean;
    std::vector<eng::Node*> _results;  // retained
    unsigned int _loopSoundId = 0;
    eng::ParticleSystem* _particle = nullptr;  // retained; a child of the content layer
};

}  // namespace studio
