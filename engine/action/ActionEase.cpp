/*
 * Reshapes the progress of a wrapped interval action. The wrapper keeps the time: its inherited
 * advance ends in update, which bends t through the subclass's ease and passes the result to the
 * inner action's update. The inner action is never advanced itself, so its own elapsed time and
 * done flag do not follow along. init must succeed before the action is started, since starting
 * and stopping use the inner action unchecked.
 */
#include "action/ActionEase.h"

#include <cmath>
#include <numbers>

#include "base/Log.h"

namespace eng {

ActionEase::~ActionEase() {
    safeRelease(_inner);
}

bool ActionEase::init(ActionInterval* inner) {
    if (!inner) {
        log("ActionEase: null inner action");
        return false;
    }
    assignRetained(_inner, inner);
    // The duration is copied here, so changing the inner action's duration later does not alter
    // the wrapper's.
    return initWithDuration(inner->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The ends are pinned, whatever rounding the curve does there.
    double e = t >= 1.0f ? 1.0 : (t <= 0.0f ? 0.0 : ease(t));
    _inner->update(static_cast<float>(e));
}

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kBackInOut = kEaseBackOvershoot * 1.525;
}  // namespace

EaseBackIn* EaseBackIn::create(ActionInterval* inner) {
    return createAutoreleased<EaseBackIn>(inner);
}
double EaseBackIn::ease(double t) const {
    const double s = kEaseBackOvershoot;
    // Negative until t reaches s / (s + 1), about 0.63: at 0.5 it gives about -0.088.
    return t * t * ((s + 1) * t - s);
}

EaseBackOut* EaseBackOut::create(ActionInterval* inner) {
    return createAutoreleased<EaseBackOut>(inner);
}
double EaseBackOut::ease(double t) const {
    const double s = kEaseBackOvershoot;
    double u = t - 1;
    // EaseBackIn turned half round: at 0.5 it gives about 1.088, then settles back to 1.
    return u * u * ((s + 1) * u + s) + 1;
}

EaseBackInOut* EaseBackInOut::create(ActionInterval* inner) {
    return createAutoreleased<EaseBackInOut>(inner);
}
double EaseBackInOut::ease(double t) const {
    const double s = kBackInOut;
    double u = t * 2;
    if (u < 1) return 0.5 * (u * u * ((s + 1) * u - s));
    u -= 2;
    // Both halves meet at 0.5: at t = 0.5, u is -1 here and the result is 0.5 * (-1 + 2).
    return 0.5 * (u * u * ((s + 1) * u + s) + 2);
}

EaseSineIn* EaseSineIn::create(ActionInterval* inner) {
    return createAutoreleased<EaseSineIn>(inner);
}
double EaseSineIn::ease(double t) const {
    return 1 - std::cos(t * kPi / 2);
}

EaseSineOut* EaseSineOut::create(ActionInterval* inner) {
    return createAutoreleased<EaseSineOut>(inner);
}
double EaseSineOut::ease(double t) const {
    return std::sin(t * kPi / 2);
}

EaseSineInOut* EaseSineInOut::create(ActionInterval* inner) {
    return createAutoreleased<EaseSineInOut>(inner);
}
double EaseSineInOut::ease(double t) const {
    return -0.5 * (std::cos(kPi * t) - 1);
}

bool EaseRateAction::init(ActionInterval* inner, float rate) {
    // Written as a negation so that NaN is caught along with zero and negative rates.
    if (!(rate > 0)) {
        log("EaseRateAction: rate %g is not positive; using 1", static_cast<double>(rate));
        rate = 1;
    }
    _rate = rate;
    return ActionEase::init(inner);
}

EaseIn* EaseIn::create(ActionInterval* inner, float rate) {
    return createAutoreleased<EaseIn>(inner, rate);
}
double EaseIn::ease(double t) const {
    return std::pow(t, static_cast<double>(_rate));
}

EaseOut* EaseOut::create(ActionInterval* inner, float rate) {
    return createAutoreleased<EaseOut>(inner, rate);
}
double EaseOut::ease(double t) const {
    // The inverse of EaseIn for the same rate: with rate 2, 0.25 becomes 0.5.
    return std::pow(t, 1.0 / _rate);
}

EaseInOut* EaseInOut::create(ActionInterval* inner, float rate) {
    return createAutoreleased<EaseInOut>(inner, rate);
}
double EaseInOut::ease(double t) const {
    // Each half is a power curve at half size. With rate 2, 0.25 gives 0.125 and 0.75 gives 0.875.
    double u = t * 2;
    if (u < 1) return 0.5 * std::pow(u, static_cast<double>(_rate));
    return 1 - 0.5 * std::pow(2 - u, static_cast<double>(_rate));
}

}  // namespace eng
