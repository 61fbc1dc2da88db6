#pragma once

#include "node/Node.h"

namespace eng {
class EventListenerTouchOneByOne;
}

namespace studio {

// The tool manager's foothold in a scene: a node of the registered layer whose swallowing touch
// listener and timer belong to the scene, so they pause, stop and die with it.
class ToolTouchLayer final : public eng::Node {
public:
    ToolTouchLayer();
    ~ToolTouchLayer() override;
    static ToolTouchLayer* create();
    bool init() override;

    void onExit() override;

private:
    eng::EventListenerTouchOneByOne* _listener = nullptr;  // retained
};

}  // namespace studio
