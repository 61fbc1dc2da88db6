#pragma once

#include "node/Layer.h"

namespace studio {

// What a loading screen tells the game's scene change. The game implements it and registers it:
// the framework never includes the game's headers.
class LoadingController {
public:
    virtual ~LoadingController() = default;
    virtual void enterLoading() = 0;
    virtual void exitLoading() = 0;
    virtual void setAdClose(bool closed) = 0;
};

// Base of the loading screens. The newest one made stays retained until the next is made, so a
// screen made ahead of time (and its pictures) is kept ready.
class LoadingLayerBase : public eng::Layer {
public:
    ~LoadingLayerBase() override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    static void setController(LoadingController* controller);
    static LoadingController* getController();
    static LoadingLayerBase* getNewest();
    // Lets the newest screen go (tests, and the end of a run).
    static void releaseNewest();
};

}  // namespace studio
