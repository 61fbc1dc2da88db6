#include "scene/SceneFactories.h"

#include "scene/DefaultScene.h"
#include "scene/DesignCrownScene.h"
#include "scene/DressUpScene.h"
#include "scene/HIDDScene.h"
#include "scene/HomeScene.h"
#include "scene/MakeUpScene.h"
#include "scene/PhotoScene.h"
#include "scene/SpaScene.h"
#include "scene/StreetViewScene.h"

namespace scenes {

eng::Scene* splash() {
    return DefaultScene::scene();
}

eng::Scene* home() {
    return HomeScene::createScene();
}
eng::Scene* map() {
    return StreetViewScene::createScene();
}
eng::Scene* spa() {
    return SpaScene::scene();
}
eng::Scene* makeup() {
    return MakeUpScene::scene();
}
eng::Scene* dress() {
    return DressUpScene::createScene();
}
eng::Scene* photo() {
    return PhotoScene::scene();
}
eng::Scene* mini1() {
    return HIDDScene::createScene();
}
eng::Scene* mini2() {
    return DesignCrownScene::createScene();
}

}  // namespace scenes
