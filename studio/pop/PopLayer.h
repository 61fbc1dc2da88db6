#pragma once

#include <functional>

#include "node/Layer.h"

namespace eng {
class EventListenerTouchOneByOne;
}

namespace studio {

// A full-screen colour layer that takes and swallows a touch only while it is visible, and
// tells its pop-touch callback of every touch that begins while it is in the running scene,
// hidden or not.
class PopLayer : public eng::LayerColor {
public:
    static PopLayer* create(const eng::Color4B& color);
    bool initWithColor(const eng::Color4B& color);
    ~PopLayer() override;

    // An empty function stops the calls.
    void setPopTouchCall(const std::function<void()>& call) { _popTouchCall = call; }

private:
    std::function<void()> _popTouchCall;
    eng::EventListenerTouchOneByOne* _listener = nullptr;
};

}  // namespace studio
