#pragma once

#include "app/Application.h"

namespace host {

// Stands in for the game's own application until it exists: the host's first scene, and the
// background and foreground hooks a mobile game has.
class StandInApplication final : public eng::Application {
public:
    void drawingSurfaceAttributes() override;
    bool launchFinished() override;
    void enteredBackground() override;
    void willEnterForeground() override;
};

}  // namespace host
