/*
 * Turns elapsed seconds into progress on a target. startWithTarget has to come before the first
 * advance, as it sets the target and clears the state that advance reads. For intervals, advance
 * goes through seek to update.
 */
#include "action/Action.h"

#include <cmath>

#include "base/Log.h"

namespace eng {

Action::~Action() = default;

void Action::startWithTarget(Node* target) {
    _target = target;
    _originalTarget = target;
}

void Action::stop() {
    _target = nullptr;
}

void Action::update(float) {}

void FiniteTimeAction::seek(double time) {
    // A zero duration goes straight to the end state, which also avoids dividing by zero.
    update(_duration > 0 ? static_cast<float>(time / _duration) : 1.0f);
}

bool ActionInterval::initWithDuration(double d) {
    if (!std::isfinite(d) || d < 0) {
        log("ActionInterval: duration %g is not valid; using 0", d);
        d = 0;
    }
    _duration = d;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _done = false;
}

bool ActionInterval::isDone() const {
    return _done;
}

double ActionInterval::advance(double dt) {
    if (_done) return dt;
    _elapsed += dt;
    bool finished = _elapsed >= _duration;
    // The last step lands on the duration itself, so the end state is exact.
    seek(finished ? _duration : _elapsed);
    if (!finished) return -1;
    _done = true;
    // With a duration of 1 and 0.9 elapsed, a step of 0.25 leaves about 0.15.
    return _elapsed - _duration;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

double ActionInstant::advance(double dt) {
    if (!_done) {
        _done = true;
        update(1.0f);
    }
    return dt;
}

void ActionInstant::seek(double time) {
    // A negative time fires nothing; repeated calls fire once, because advance checks _done.
    if (time >= 0) advance(0);
}

}  // namespace eng
