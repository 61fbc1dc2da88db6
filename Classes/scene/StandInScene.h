#pragma once

#include <string>

#include "layer/CFLayer.h"

namespace eng {
class Scene;
}

// Holds the place of a scene not built yet: shows its name; the back key leads to the map.
class StandInScene : public studio::CFLayer {
public:
    static eng::Scene* createScene(const std::string& name);
    static StandInScene* create(const std::string& name);
    bool init(const std::string& name);
    using studio::CFLayer::init;
    bool onBackKeyDown() override;
    const std::string& getTargetName() const { return _target; }

private:
    std::string _target;
};
