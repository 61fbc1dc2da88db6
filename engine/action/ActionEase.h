#pragma once

#include "action/Action.h"

namespace eng {

// Wraps an interval action and bends its progress through a curve. The curve is 0 at 0 and
// exactly 1 at 1, so the wrapped action still ends on its exact end state; the back curves
// overshoot on the way.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    bool init(ActionInterval* inner);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return _inner; }

protected:
    virtual double ease(double t) const = 0;

private:
    ActionInterval* _inner = nullptr;
};

// The curves of the back kind pull back by this much before they go (or after they arrive).
constexpr double kEaseBackOvershoot = 1.70158;

class EaseBackIn final : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* inner);

protected:
    double ease(double t) const override;
};

class EaseBackOut final : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* inner);

protected:
    double ease(double t) const override;
};

class EaseBackInOut final : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* inner);

protected:
    double ease(double t) const override;
};

class EaseSineIn final : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* inner);

protected:
    double ease(double t) const override;
};

class EaseSineOut final : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* inner);

protected:
    double ease(double t) const override;
};

class EaseSineInOut final : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* inner);

protected:
    double ease(double t) const override;
};

// Power curves: t^rate, and its mirror images.
class EaseRateAction : public ActionEase {
public:
    bool init(ActionInterval* inner, float rate);
    float getRate() const { return _rate; }

protected:
    float _rate = 2;
};

class EaseIn final : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* inner, float rate);

protected:
    double ease(double t) const override;
};

class EaseOut final : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* inner, float rate);

protected:
    double ease(double t) const override;
};

class EaseInOut final : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* inner, float rate);

protected:
    double ease(double t) const override;
};

}  // namespace eng
