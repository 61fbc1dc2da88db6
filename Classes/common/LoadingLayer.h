#pragma once

#include <string>

#include "loading/LoadingLayerBase.h"

// The loading screen of a scene change: the picture named by the route under the common
// overlay and an endless particle effect, with a chime; the banner is hidden while it shows.
class LoadingLayer : public studio::LoadingLayerBase {
public:
    static LoadingLayer* createWithName(const std::string& name);
    ~LoadingLayer() override = default;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    virtual bool initWithName(std::string name);
};
