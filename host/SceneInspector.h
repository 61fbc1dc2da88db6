#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "base/Geometry.h"

namespace eng {
class Node;
}

namespace host {

// Read-only views of a running graph for the script's `dump` and `tap-node`.
class SceneInspector final {
public:
    // The node and its subtree, children sorted as they draw (z, then arrival), numbers rounded
    // to 1/1000.
    static nlohmann::ordered_json dump(const eng::Node* node);
    // The front-most (last drawn) node of that name whose whole ancestry is visible; null if none.
    static eng::Node* frontMostVisible(eng::Node* root, const std::string& name);
    // The centre of the node's content box in world space.
    static eng::Vec2 worldCentre(const eng::Node* node);
};

}  // namespace host
