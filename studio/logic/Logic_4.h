#pragma once

#include <vector>

#include "tool/OperateLogic.h"

namespace studio {

class CreateDynamic;

// Removes the results the finger passes over: a check every 0.3 s looks at the path the finger
// took since the last check; each result it crossed shrinks to 0.1 in 0.3 s, leaves its parent
// and the list, at most 10 a check.
class Logic_4 : public OperateLogic {
public:
    static constexpr float kCheckInterval = 0.3f;
    static constexpr int kMaxRemovals = 10;
    static constexpr int kSamples = 20;

    static CreateDynamic* Logic_4gd;
    static Logic_4* createRuntime();

    void touchDown(const eng::Vec2& point) override;
    void touchMove(const eng::Vec2& previous, const eng::Vec2& current) override;
    void touchEnd(const eng::Vec2& point) override;
    // Every result fades out in 0.3 s and goes; the list is emptied at once.
    void clearResults() override;

    virtual void checkBubbles(float dt);
    // The node's box in the world (scale and anchor as drawn) holds one of `samples` points
    // spread evenly along the segment from `from` to `to`, its ends included.
    static bool isCrossRect(const eng::Node* node, const eng::Vec2& from, const eng::Vec2& to, int samples);

    const eng::Vec2& getCurrentPoint() const { return _current; }

protected:
    // Starts the check at the given interval, the finger's path beginning at `point`.
    void startChecking(const eng::Vec2& point, float interval);

    eng::Vec2 _current;
    std::vector<eng::Vec2> _path;  // the finger's points since the last check
    int _samples = kSamples;
    float _shrinkSeconds = 0.3f;
};

}  // namespace studio
