#pragma once

namespace eng {
class Scene;
}

// The scene each route builds. A scene that has not been built yet is a stand-in that shows
// its name and goes back to the map on the back key.
namespace scenes {
eng::Scene* splash();
eng::Scene* home();
eng::Scene* map();
eng::Scene* spa();
eng::Scene* makeup();
eng::Scene* dress();
eng::Scene* photo();
eng::Scene* mini1();
eng::Scene* mini2();
}  // namespace scenes
