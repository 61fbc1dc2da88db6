#pragma once

#include "node/Node.h"

namespace eng {

// The root of a running graph: at the origin, the size of the visible area.
// Anchor (0.5, 0.5) for scale and rotation, position at the lower-left corner.
class Scene : public Node {
public:
    Scene();
    static Scene* create();
    bool init() override;
};

}  // namespace eng
