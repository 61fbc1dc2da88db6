#pragma once

#include "node/Scene.h"

namespace eng {

// A scene that shows the change from the running scene to a new one.
// Hook order (as the game relies on it):
//  on start: outgoing onExitTransitionDidStart, incoming onEnter (with all its descendants);
//  at the end: outgoing onExit, incoming onEnterTransitionDidFinish, then the incoming scene
//  becomes the running scene and the outgoing one is released.
class TransitionScene : public Scene {
public:
    TransitionScene();
    static TransitionScene* create(float duration, Scene* scene);
    bool initWithDuration(float duration, Scene* scene);
    ~TransitionScene() override;

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }
    bool isFinished() const { return _finished; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void cleanup() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) override;

    // Director side: starts the change from `outgoing` (may be null).
    void start(Scene* outgoing);
    // Ends the change at once: the outgoing scene exits (it is released with the transition).
    void finishNow();
    // Progress 0..1 of the change.
    float progress() const;

protected:
    bool tracesHooks() const override { return false; }
    virtual void drawChange(Renderer* renderer, const AffineTransform& parentTransform, float progress);

    Scene* _inScene = nullptr;   // retained
    Scene* _outScene = nullptr;  // retained until the end
    float _duration = 0;
    double _elapsed = 0;
    bool _started = false;
    bool _finished = false;
    bool _outExited = false;
};

// Fades the outgoing scene to a colour in the first half, the incoming one in from it in the second.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    const Color3B& getFadeColor() const { return _fadeColor; }

protected:
    void drawChange(Renderer* renderer, const AffineTransform& parentTransform, float progress) override;
    Color3B _fadeColor = Color3B::BLACK;
};

}  // namespace eng
