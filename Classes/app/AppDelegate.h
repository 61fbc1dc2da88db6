#pragma once

#include "application/Application.h"

// The game's entry object: configures the engine and the framework at launch and follows the
// application into the background and back.
class AppDelegate : public eng::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;
    void drawingSurfaceAttributes() override;
    bool launchFinished() override;
    void enteredBackground() override;
    void willEnterForeground() override;

    // The start-up hook of the host: one debug line, then the application object.
    static AppDelegate* startUp();
};
