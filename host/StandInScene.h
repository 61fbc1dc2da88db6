#pragma once

#include "node/Scene.h"

namespace host {

// The host's own first scene: a few coloured layers, a button, a spinner that turns for ever,
// and listeners that log taps, drags and the back key, so a script has something to act on.
class StandInScene final : public eng::Scene {
public:
    static StandInScene* create();
    bool init() override;


private:
    void addListeners(eng::Node* button);
    int _presses = 0;
};

}  // namespace host
