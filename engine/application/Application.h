#pragma once

namespace eng {

// The game's entry object. The host makes it once and drives its hooks in the engine's order:
// drawing-surface attributes (before the view exists), launch finished, then background and
// foreground as they happen.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual void drawingSurfaceAttributes() {}
    virtual bool launchFinished() = 0;
    virtual void enteredBackground() = 0;
    virtual void willEnterForeground() = 0;
};

}  // namespace eng
