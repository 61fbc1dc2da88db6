#pragma once

#include "base/Ref.h"

namespace eng {

class Node;

// An action changes its target over time. Stepped by the ActionManager once a frame,
// starting the frame after it was run (never inside runAction).
class Action : public Ref {
public:
    ~Action() override;

    // Records the start values; called once when the action is run on a node.
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is stopped; the target pointer is cleared.
    virtual void stop();
    virtual bool isDone() const = 0;
    // Advances by dt seconds. Returns the part of dt left over once the action finished
    // (>= 0), or a negative value while it goes on; sequences hand the rest to the next item.
    virtual double advance(double dt) = 0;
    // Progress in [0, 1] for interval actions (eases may go a little outside).
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }

    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }

protected:
    Action() = default;
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = -1;

private:
    friend class ActionManager;
    bool _inManager = false;  // a live manager entry holds it; running it again is refused
};

// An action with a known duration (seconds).
class FiniteTimeAction : public Action {
public:
    double getDuration() const { return _duration; }
    void setDuration(double d) { _duration = d; }

    // Puts the action at `time` seconds from its start. Composites drive their items this
    // way, so an item that ends inside a step hands the rest of the step to the next one.
    // Reaching exactly the duration writes the exact end state.
    virtual void seek(double time);

protected:
    double _duration = 0;
};

// Runs over its duration, calling update(t) with t from 0 to exactly 1.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(double d);
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    double advance(double dt) override;
    double getElapsed() const { return _elapsed; }

protected:
    double _elapsed = 0;
    bool _done = false;
};

// Happens at once on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return _done; }
    double advance(double dt) override;
    // Fires once the time reaches its place (0).
    void seek(double time) override;

protected:
    bool _done = false;
};

}  // namespace eng
