#pragma once

#include <functional>

#include "base/Ref.h"
#include "loading/LoadingLayerBase.h"

namespace eng {
class Layer;
class Scene;
}  // namespace eng

// The timed change between the game's scenes through a loading scene: at least loadingMinTime
// and at most loadingMaxTime whole wall-clock seconds, checked every 0.25 s.
class SceneController : public eng::Ref, public studio::LoadingController {
public:
    static SceneController* getInstance();
    // Forgets the instance, its pending scene and its flags, as a new process would.
    static void destroyInstance();
    ~SceneController() override;

    virtual void pushLoaing(eng::Layer* layer);
    virtual void replaceLoaing(eng::Layer* layer);
    virtual eng::Scene* getLoadingScene(eng::Layer* layer);
    virtual void pushScene(eng::Scene* scene);
    virtual void replaceScene(eng::Scene* scene);
    virtual eng::Scene* getNextScene();
    // Takes a factory rather than a scene, so nothing is built until the loading scene is about to
    // leave; it is used for one change.
    virtual void setNextScene(std::function<eng::Scene*()> factory);
    virtual void timeCheckSchedule(float dt);
    virtual float getLoadingMaxTime() const { return loadingMaxTime; }
    virtual void setLoadingMaxTime(float t) { loadingMaxTime = t; }
    virtual float getLoadingMinTime() const { return loadingMinTime; }
    virtual void setLoadingMinTime(float t) { loadingMinTime = t; }
    virtual bool gotoNextScene();
    virtual void checkGotoNext();

    void loadingComplete() { loadingDone = true; }
    void resLoading() { loadingDone = false; }
    void setAdClose(bool closed) override { adClosed = closed; }
    // Lifts the maximum time for the current wait; startWaiting clears it again.
    void setAdsShow() { adShowing = true; }
    void enterLoading() override { inLoading = true; }
    void exitLoading() override { inLoading = false; }
    bool isInloading() const { return inLoading; }
    void enterBackground() { inBackground = true; }
    void enterForeground() { inBackground = false; }
    bool isEnterBackground() const { return inBackground; }
    bool isWaiting() const;

    // Test hooks: the flags as they stand.
    bool isLoadingDone() const { return loadingDone; }
    bool isMinTimeReached() const { return minTimeReached; }
    bool isAdClosed() const { return adClosed; }
    bool isAdShowing() const { return adShowing; }
    bool hasNextScene() const { return static_cast<bool>(nextSceneFactory); }

private:
    SceneController();
    void startWaiting();

    // Limits in seconds, read afresh at each check. With 2 and 5, an ad closed after 1 second lets
    // the change happen at 2, and no ad signal at all lets it happen at 5.
    float loadingMaxTime = 5.0f;
    float loadingMinTime = 2.0f;
    std::function<eng::Scene*()> nextSceneFactory;
    bool loadingDone = false;
    bool minTimeReached = false;
    // Used up by each attempt to leave the loading scene: checkGotoNext clears it before it calls
    // gotoNextScene.
    bool adClosed = false;
    bool adShowing = false;
    bool inBackground = false;
    bool inLoading = false;
    int64_t loadingStartSec = 0;
    int64_t loadingStartUsec = 0;

    static SceneController* s_instance;
};
