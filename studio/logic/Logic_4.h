#pragma once

#include <vector>

#include "tool/OperateLogic.h"

namespace studio {

class CreateDynamic;

// Removes the results the finger passes over: a check every 0.3 s looks at the path the finger
// took since the last check; each result it crossed (its box as drawn, scale and anchor
// included) shrinks to 0.1 in 0.3 s, leaves its parent and the list. At most 10 go a check; the
// rest of that path waits for the next one.
class Logic_4 : public OperateLogic {
public:
    static constexpr float kCheckInterval = 0.3f;
    static constexpr int kMaxRemovals = 10;

    static CreateDynamic* Logic_4gd;
    static Logic_4* createRuntime();

    void touchDown(const eng::Vec2& point) override;
    void touchMove(const eng::Vec2& previous, const eng::Vec2& current) override;
    void touchEnd(const eng::Vec2& point) override;
    // Every result fades out in 0.3 s and goes; the list is emptied at once.
    void clearResults() override;

    virtual void checkBubbles(float dt);
    // The segment from `from` to `to` (world) meets the node's box in the world.
    static bool isCrossRect(const eng::Node* node, const eng::Vec2& from, const eng::Vec2& to);

    const eng::Vec2& getCurrentPoint() const { return _current; }

protected:
    // Starts the check at the given interval, the finger's path beginning at `point`.
    void startChecking(const eng::Vec2& point, float interval);

    eng::Vec2 _current;
    std::vector<eng::Vec2> _path;  // the finger's points since the last check
    float _shrinkSeconds = 0.3f;
};

}  // namespace studio
