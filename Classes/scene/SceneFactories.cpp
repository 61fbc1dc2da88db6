#include "scene/SceneFactories.h"

#include "scene/StandInScene.h"

namespace scenes {

eng::Scene* splash() { return StandInScene::createScene("DefaultScene"); }

eng::Scene* home() { return StandInScene::createScene("HomeScene"); }
eng::Scene* map() { return StandInScene::createScene("StreetViewScene"); }
eng::Scene* spa() { return StandInScene::createScene("SpaScene"); }
eng::Scene* makeup() { return StandInScene::createScene("MakeUpScene"); }
eng::Scene* dress() { return StandInScene::createScene("DressUpScene"); }
eng::Scene* photo() { return StandInScene::createScene("PhotoScene"); }
eng::Scene* mini1() { return StandInScene::createScene("HIDDScene"); }
eng::Scene* mini2() { return StandInScene::createScene("DesignCrownScene"); }

}  // namespace scenes
