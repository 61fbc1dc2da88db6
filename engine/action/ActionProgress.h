#pragma once

#include "action/Action.h"

namespace eng {

class ProgressTimer;

// Moves a progress timer's percentage from one value to another over the duration; both ends
// are clamped to 0..100. A target that is not a progress timer is logged and left alone.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(double duration, float fromPercentage, float toPercentage);
    bool init(double duration, float fromPercentage, float toPercentage);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    ProgressTimer* _timer = nullptr;
    float _from = 0;
    float _to = 0;
};

// From the timer's percentage when the action starts to the given one.
class ProgressTo final : public ProgressFromTo {
public:
    static ProgressTo* create(double duration, float percentage);
    bool init(double duration, float percentage);

    void startWithTarget(Node* target) override;
};

}  // namespace eng
