#pragma once

#include <string>

#include "node/Scene.h"

namespace eng {
class Texture2D;
}

// The scene that holds a loading screen during a scene change; its content counts as ready
// as soon as it is made.
class LoadingScene : public eng::Scene {
public:
    static LoadingScene* create();
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void addLoadingLayer(eng::Node* layer);
    virtual void loadRes(const std::string& path);

private:
    void loadCallback(eng::Texture2D* texture);

    int resTotal = 0;
    int resLoaded = 0;
    bool resLoadingStarted = false;
};
