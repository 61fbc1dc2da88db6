#pragma once

#include <deque>
#include <vector>

#include "base/Geometry.h"
#include "event/Event.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// The one running scene and the main loop. Per frame: deliver queued input, tick the
// scheduler and the actions, apply a pending scene change with its hooks, draw (when asked),
// drain the autorelease pool.
class Director {
public:
    static Director* getInstance();

    // --- scenes ---
    void runWithScene(Scene* scene);
    // Takes effect at this frame's scene switch; a transition's first tick is the next frame.
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    // Popping the only scene logs and keeps it: the loop never ends this way.
    void popScene();
    // During a transition this is the transition scene.
    Scene* getRunningScene() const { return _runningScene; }
    bool isTransitionRunning() const;
    size_t getSceneStackSize() const { return _sceneStack.size(); }
    // Ends the main loop; the host closes the program after the current frame.
    void end();
    bool isEnded() const { return _ended; }

    // --- the loop ---
    void mainLoop(double dt);
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return _animating; }
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }
    void setDisplayStats(bool on) { _displayStats = on; }
    bool isDisplayStats() const { return _displayStats; }
    uint64_t getTotalFrames() const { return _frames; }
    double getTotalTime() const { return _time; }
    // Whether key events reach the scenes while a transition runs (off by default).
    void setKeysDuringTransitions(bool on) { _keysDuringTransitions = on; }

    // --- drawing ---
    void setRenderer(Renderer* renderer);  // not owned
    Renderer* getRenderer() const { return _renderer; }
    // Draw this frame (headless runs draw only on demand); the desktop draws every frame.
    void requestDraw() { _drawRequested = true; }
    void setDrawEveryFrame(bool on) { _drawEveryFrame = on; }
    // Draws the running scene now into the renderer's frame.
    void drawScene();

    // --- the view ---
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return _view; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const { return getVisibleSize(); }

    // --- services ---
    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    TextureCache* getTextureCache() const;

    // --- input, queued by the host and delivered at the start of the next frame ---
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void queueTouch(TouchPhase phase, const Vec2& designPoint, int id = 0);
    void queueKey(KeyCode key, bool pressed);

    // Tears everything down: scenes, schedules, actions, listeners, textures. Tests and the
    // host call it between runs so each starts from nothing.
    void reset();

private:
    Director();
    void applyPendingScene();
    void setRunning(Scene* scene, bool push);
    void deliverInput();
    void finishTransition(bool enterFinished = true);

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    std::vector<Scene*> _sceneStack;  // retained
    bool _nextIsPush = false;
    bool _popPending = false;
    bool _ended = false;

    bool _animating = true;
    bool _paused = false;
    bool _displayStats = false;
    bool _keysDuringTransitions = false;
    double _animationInterval = 1.0 / 60.0;
    uint64_t _frames = 0;
    double _time = 0;

    Renderer* _renderer = nullptr;
    bool _drawRequested = false;
    bool _purgeTextures = false;  // a scene was released this frame
    bool _drawEveryFrame = false;
    GLView* _view = nullptr;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;

    struct InputEvent {
        bool isKey = false;
        TouchPhase phase = TouchPhase::Began;
        Vec2 point;
        int id = 0;
        KeyCode key = KeyCode::None;
        bool pressed = false;
    };
    std::deque<InputEvent> _input;
    friend class TransitionScene;
};

}  // namespace eng
