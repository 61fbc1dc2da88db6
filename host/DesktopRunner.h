#pragma once

#include "HostOptions.h"

namespace eng {
class Application;
}

namespace host {

// The game in a window: portrait, fitted to the screen with its aspect kept; the mouse is the
// finger, Escape is the back key, minimising sends the game to the background. Real wall time,
// paced to 60 frames a second.
class DesktopRunner final {
public:
    explicit DesktopRunner(HostOptions options) : _options(std::move(options)) {}
    // 0 when the window closed normally; 1 when it could not open.
    int run(eng::Application& app);

private:
    HostOptions _options;
};

}  // namespace host
