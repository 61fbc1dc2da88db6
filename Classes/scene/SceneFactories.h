#pragma once

namespace eng {
class Scene;
}

// The scene each route builds, kept in one place so routes and tests share them.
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
