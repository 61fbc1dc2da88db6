#pragma once

#include <functional>
#include <string>

#include "app/SingleTon.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng

// One route per scene of the game, each through the loading scene with its named screen.
class SceneEnterController : public SingleTon<SceneEnterController> {
public:
    ~SceneEnterController() override = default;

    void enterHomeScene();
    void enterMapScene();
    void enterMapSceneWithAds();
    void enterSpaScene();
    void enterMakeupScene();
    void enterDressScene();
    void enterPhotoScene();
    void enterMini1Scene();
    void enterMini2Scene();

    void transitionScene(const std::string& loadingName, std::function<eng::Scene*()> factory);
    void persistEnteredRewardable();
    void dialogEnterHomeScene(eng::Node* origin);

    // Set by the activity routes, never cleared: the street map may then offer the gift itself.
    static bool s_bRewardable;
};
