#pragma once

#include <functional>
#include <memory>

#include "HostOptions.h"
#include "base/Geometry.h"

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
    // 0 when the window closed normally; 1 when it could not open. The game is made once the
    // window stands, so that a failure to open is the first thing said.
    int run(const std::function<std::unique_ptr<eng::Application>()>& makeApp);

    // The window for the frame on a screen whose usable area is `usable`: as large as 95% of that
    // area allows in both directions, larger or smaller than the frame, its aspect kept.
    static eng::Size windowSize(const eng::Size& frame, const eng::Size& usable);

private:
    HostOptions _options;
};

}  // namespace host
