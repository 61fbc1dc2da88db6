/*
 * Writes a progress timer's percentage as a linear mix of two ends, driven by the interval's t.
 * Starting looks up the timer, updates write through it and stopping clears the pointer, so an
 * update outside a run changes nothing.
 */
#include "action/ActionProgress.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "node/ProgressTimer.h"

namespace eng {

namespace {
float clampPercent(float p) {
    // NaN is tested first because comparisons with it are false, so std::clamp would hand it back
    // unchanged.
    return std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 100.0f);
}
}  // namespace

ProgressFromTo* ProgressFromTo::create(double duration, float fromPercentage, float toPercentage) {
    return createAutoreleased<ProgressFromTo>(duration, fromPercentage, toPercentage);
}

bool ProgressFromTo::init(double duration, float fromPercentage, float toPercentage) {
    _from = clampPercent(fromPercentage);
    _to = clampPercent(toPercentage);
    return initWithDuration(duration);
}

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _timer = dynamic_cast<ProgressTimer*>(target);
    if (target && !_timer) log("ProgressFromTo: the target is not a progress timer");
}

void ProgressFromTo::update(float t) {
    if (_timer) _timer->setPercentage(_from + (_to - _from) * t);
}

void ProgressFromTo::stop() {
    _timer = nullptr;
    ActionInterval::stop();
}

ProgressTo* ProgressTo::create(double duration, float percentage) {
    return createAutoreleased<ProgressTo>(duration, percentage);
}

bool ProgressTo::init(double duration, float percentage) {
    // The 0 only fills the slot until startWithTarget puts the timer's own percentage there.
    return ProgressFromTo::init(duration, 0, percentage);
}

void ProgressTo::startWithTarget(Node* target) {
    ProgressFromTo::startWithTarget(target);
    // Read at each start, not at creation: a timer standing at 30 with a goal of 80 shows 55 at t
    // = 0.5.
    if (_timer) _from = _timer->getPercentage();
}

}  // namespace eng
