#pragma once

#include "node/Node.h"

namespace eng {

// The root of a running graph: at the origin, the size of the visible area.
// Anchor (0.5, 0.5) for scale and rotation, position at the lower-left corner.
class Scene : public Node {
public:
    Scene();
    static Scene* create();
    bool init() override;

    // Each hook writes a `scene` trace line named after the scene's top layer (the scene's own
    // class, or that of its first child for a plain scene).
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    // The `init` line: scene factories call it once the scene holds its layer.
    void traceInit();
    std::string getTraceName() const;
    // Names the scene in its trace lines instead of its layer's class.
    void setTraceName(const std::string& name) { _traceName = name; }

protected:
    // Transitions are no scenes of the game and write no lines.
    virtual bool tracesHooks() const { return true; }
    void traceEvent(const char* event);

private:
    std::string _traceName;
};

}  // namespace eng
