/*
 * Puts into effect the ready-made actions: instants that act once on a node, composites that drive
 * other actions by time, and intervals that blend a node's position, scale, rotation, opacity,
 * colour or visibility. init stores the parameters, startWithTarget reads the node's present
 * state, and update turns a progress t, with 1 as the end, into a new state, so a start has to
 * come before any update. Sequence, Spawn and Repeat turn progress back into time and hand it down
 * through seek, while RepeatForever works from the step's dt. The composites hold a reference on
 * their children and keep live flags, so that a child is stopped only if it was started.
 */
#include "action/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "node/Node.h"

namespace eng {

namespace {

// At t == 1 the end value itself, not start + (end - start), which may round off it.
float lerp(float a, float b, float t) {
    return t == 1.0f ? b : a + (b - a) * t;
}

// Blends in double and rounds to the nearest byte, where a bare cast would cut the fraction off: 0
// to 255 at t = 0.5 gives 127.5, stored as 128. The clamp matters when t lies outside 0 to 1,
// since casting a double that does not fit a byte is undefined.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    if (t == 1.0f) return b;
    double v = std::round(a + (static_cast<double>(b) - a) * t);
    return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

// A zero-length action repeated a huge number of times would hold the frame for minutes.
constexpr uint64_t kMaxZeroLengthRuns = 100000;

// Copies the list without its nulls and takes one reference per kept entry, which the composite's
// destructor gives back. An action listed twice is kept and retained twice, so the releases still
// balance.
std::vector<FiniteTimeAction*> retainedItems(const std::vector<FiniteTimeAction*>& items, const char* who) {
    std::vector<FiniteTimeAction*> kept;
    for (FiniteTimeAction* a : items) {
        if (!a) {
            log("%s: null action skipped", who);
            continue;
        }
        a->retain();
        kept.push_back(a);
    }
    return kept;
}

}  // namespace

// --- instants ---

CallFunc* CallFunc::create(std::function<void()> fn) {
    return createAutoreleased<CallFunc>(std::move(fn));
}
bool CallFunc::init(std::function<void()> fn) {
    _fn = std::move(fn);
    return true;
}
void CallFunc::update(float) {
    // The callback may drop the last other reference to this action; without the guard _fn could
    // be destroyed while it is running.
    RefGuard self(this);
    // Calling an empty std::function throws, so an action made without a callback does nothing
    // instead.
    if (_fn) _fn();
}

Place* Place::create(const Vec2& position) {
    return createAutoreleased<Place>(position);
}
bool Place::init(const Vec2& position) {
    _position = position;
    return true;
}
void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

Show* Show::create() {
    return createAutoreleased<Show>();
}
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() {
    return createAutoreleased<Hide>();
}
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    return createAutoreleased<ToggleVisibility>();
}
void ToggleVisibility::update(float) {
    if (_target) _target->setVisible(!_target->isVisible());
}

RemoveSelf* RemoveSelf::create() {
    return createAutoreleased<RemoveSelf>();
}
void RemoveSelf::update(float) {
    if (_target) _target->removeFromParentAndCleanup(true);
}

// --- delay ---

DelayTime* DelayTime::create(double duration) {
    return createAutoreleased<DelayTime>(duration);
}

// --- sequence ---

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> items) {
    return create(std::vector<FiniteTimeAction*>(items));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& items) {
    return createAutoreleased<Sequence>(items);
}

Sequence::~Sequence() {
    for (auto* a : _items) a->release();
}

// Lays the items end to end: durations 1, 0 and 2 give _starts 0, 1, 1, 3. The extra last entry is
// the total, so _starts is always one longer than _items. Durations are read only here, so an item
// must not change its length afterwards.
bool Sequence::init(const std::vector<FiniteTimeAction*>& items) {
    _items = retainedItems(items, "Sequence");
    double t = 0;
    for (auto* a : _items) {
        _starts.push_back(t);
        t += a->getDuration();
    }
    _starts.push_back(t);
    return initWithDuration(t);
}

// Only the first item starts here. The others start in seek when their turn comes, so each reads
// the node as the item before it left it. With no items _currentLive stays false, and neither seek
// nor stop touches _items.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentLive = !_items.empty();
    if (_currentLive) _items[0]->startWithTarget(target);
}

void Sequence::stop() {
    if (_currentLive) {
        // Cleared before the item's stop, so that a nested call to this stop does not stop the
        // item a second time.
        _currentLive = false;
        _items[_current]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    // Multiplied in double; t == 1 then gives exactly _duration, which the end test in seek
    // compares with ==.
    seek(static_cast<double>(t) * _duration);
}

void Sequence::seek(double time) {
    // Also covers the empty list, for which size() - 1 below would wrap round to a huge index.
    if (!_currentLive) return;
    const size_t last = _items.size() - 1;
    // Items that end by `time` finish with their exact end state; the next one starts and
    // takes the rest of the time. Items are never re-entered, so calls run once.
    while (_current < last && time >= _starts[_current + 1]) {
        // With durations 1, 0 and 2 and time 1.5, the first item is sent to 1 and stopped, the
        // second starts, is sent to 0 and stops, and the third starts and gets 1.5 - 1 = 0.5. The
        // last item is never finished by this loop; stop() ends it.
        FiniteTimeAction* done = _items[_current];
        done->seek(done->getDuration());
        done->stop();
        ++_current;
        _items[_current]->startWithTarget(_target);
    }
    FiniteTimeAction* item = _items[_current];
    // At the very end the item gets its own duration, because the subtraction may round: in
    // double, 0.1 + 0.2 - 0.1 is not exactly 0.2, and the item would miss its exact end state.
    bool atEnd = _current == last && time == _duration;
    item->seek(atEnd ? item->getDuration() : time - _starts[_current]);
}

// --- spawn ---

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> parts) {
    return create(std::vector<FiniteTimeAction*>(parts));
}
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& parts) {
    return createAutoreleased<Spawn>(parts);
}

Spawn::~Spawn() {
    for (auto* a : _parts) a->release();
}

// The duration is that of the longest part, or 0 with no parts. _live runs parallel to _parts and
// stays false until the start.
bool Spawn::init(const std::vector<FiniteTimeAction*>& parts) {
    _parts = retainedItems(parts, "Spawn");
    double longest = 0;
    for (auto* a : _parts) longest = std::max(longest, a->getDuration());
    _live.assign(_parts.size(), false);
    return initWithDuration(longest);
}

// Every part is started before any is driven, so parts that work on the same property read the
// same start values. Within a step they are then driven in list order, and the later one writes
// last.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (size_t i = 0; i < _parts.size(); ++i) {
        _parts[i]->startWithTarget(target);
        _live[i] = true;
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < _parts.size(); ++i)
        if (_live[i]) {
            _live[i] = false;
            _parts[i]->stop();
        }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    seek(static_cast<double>(t) * _duration);
}

void Spawn::seek(double time) {
    for (size_t i = 0; i < _parts.size(); ++i) {
        if (!_live[i]) continue;
        FiniteTimeAction* p = _parts[i];
        double d = p->getDuration();
        // With parts of 1 and 3 and time 1.2, the first is sent to 1, stopped and skipped from
        // then on, while the second gets 1.2. Parts as long as the whole never come in here; they
        // stay live until stop().
        if (d < _duration && time >= d) {
            // A shorter part is over: its end state, then its stop.
            p->seek(d);
            _live[i] = false;
            p->stop();
        } else {
            p->seek(time == _duration ? d : time);
        }
    }
}

// --- repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) {
        log("Repeat::create: null action");
        return nullptr;
    }
    return createAutoreleased<Repeat>(action, times);
}

Repeat::~Repeat() {
    safeRelease(_inner);
}

bool Repeat::init(FiniteTimeAction* action, unsigned int times) {
    assignRetained(_inner, action);
    _times = times;
    // In double: a huge count times a short action must not overflow or wrap.
    return initWithDuration(static_cast<double>(times) * action->getDuration());
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _runs = 0;
    // With zero runs the inner action is never started, so seek and stop must leave it alone.
    _innerLive = _times > 0;
    if (_innerLive) _inner->startWithTarget(target);
}

void Repeat::stop() {
    if (_innerLive) {
        _innerLive = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    seek(static_cast<double>(t) * _duration);
}

void Repeat::seek(double time) {
    if (!_innerLive) return;
    const double d = _inner->getDuration();
    // No time can be divided among runs of length zero, so they are counted instead. For 3 runs
    // the loop completes two and the seek after it does the third, which stays live until stop().
    // _times is at least 1 here, as _innerLive is false otherwise.
    if (d <= 0) {
        // Every run is due at once.
        uint64_t due = std::min<uint64_t>(_times, kMaxZeroLengthRuns);
        if (due < _times && _runs == 0)
            log("Repeat: %u runs of an action with no duration; only %llu are run", _times,
                static_cast<unsigned long long>(due));
        while (_runs + 1 < due) {
            _inner->seek(0);
            _inner->stop();
            ++_runs;
            _inner->startWithTarget(_target);
        }
        _inner->seek(0);
        return;
    }
    // With d = 0.5, 3 runs and time 1.2, the runs ending at 0.5 and 1.0 are finished and the third
    // gets 0.2. Run starts are multiplied out from _runs rather than summed up, so rounding does
    // not build up over many runs. The last run is not closed here but in stop().
    while (_runs + 1 < _times && time >= static_cast<double>(_runs + 1) * d) {
        _inner->seek(d);
        _inner->stop();
        ++_runs;
        _inner->startWithTarget(_target);
    }
    // As in Sequence::seek, the last run gets exactly d at the end, not a difference that may have
    // rounded.
    bool atEnd = _runs + 1 == _times && time == _duration;
    _inner->seek(atEnd ? d : time - static_cast<double>(_runs) * d);
}

// --- repeat forever ---

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) {
        log("RepeatForever::create: null action");
        return nullptr;
    }
    return createAutoreleased<RepeatForever>(action);
}

RepeatForever::~RepeatForever() {
    safeRelease(_inner);
}

bool RepeatForever::init(FiniteTimeAction* action) {
    assignRetained(_inner, action);
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Time left over from an earlier start must not count towards the first run of this one.
    _local = 0;
    _inner->startWithTarget(target);
    _innerLive = true;
}

void RepeatForever::stop() {
    if (_innerLive) {
        _innerLive = false;
        _inner->stop();
    }
    Action::stop();
}

double RepeatForever::advance(double dt) {
    if (!_innerLive) return -1;
    const double d = _inner->getDuration();
    // The loop further down would never end with d == 0, since _local -= d would not shrink
    // _local. So one run is made per step, and the action is started again for the next.
    if (d <= 0) {
        _inner->seek(0);
        _inner->stop();
        _inner->startWithTarget(_target);
        return -1;
    }
    // What is left after a run carries over, so the rhythm does not drift with the step size. With
    // d = 0.5, _local = 0.4 and dt = 0.7 the sum is 1.1: two runs end and the third is at 0.1.
    // Each new start reads the node again, so a MoveBy inside carries on from where the last run
    // ended.
    _local += dt;
    while (_local >= d) {
        _inner->seek(d);
        _inner->stop();
        _local -= d;
        _inner->startWithTarget(_target);
    }
    _inner->seek(_local);
    return -1;
}

// --- move ---

MoveTo* MoveTo::create(double duration, const Vec2& position) {
    return createAutoreleased<MoveTo>(duration, position);
}
bool MoveTo::init(double duration, const Vec2& position) {
    _to = position;
    return initWithDuration(duration);
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getPosition();
}
void MoveTo::update(float t) {
    // Computed from _from and _to alone, so a position set by others during the move is
    // overwritten; MoveBy is the one that keeps it.
    if (_target) _target->setPosition(Vec2(lerp(_from.x, _to.x, t), lerp(_from.y, _to.y, t)));
}

MoveBy* MoveBy::create(double duration, const Vec2& delta) {
    return createAutoreleased<MoveBy>(duration, delta);
}
bool MoveBy::init(double duration, const Vec2& delta) {
    _delta = delta;
    return initWithDuration(duration);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _previous = target->getPosition();
    _startX = _previous.x;
    _startY = _previous.y;
}
// Whatever moved the node since the last write is added to the start point. Example: from 0 with a
// delta of 10, t = 0.5 writes 5; another action moves the node to 8; the next update adds 8 - 5 =
// 3 to the start, so t = 1 ends at 13.
void MoveBy::update(float t) {
    if (!_target) return;
    // Float positions differ exactly in double, so the drift of other moves sums up exactly.
    const Vec2& now = _target->getPosition();
    _startX += static_cast<double>(now.x) - _previous.x;
    _startY += static_cast<double>(now.y) - _previous.y;
    Vec2 p(static_cast<float>(_startX + static_cast<double>(_delta.x) * t),
           static_cast<float>(_startY + static_cast<double>(_delta.y) * t));
    _target->setPosition(p);
    // Read back rather than copied from p, so if the node holds a slightly different value the
    // difference is not taken for a move by others.
    _previous = _target->getPosition();
}

// --- jump ---

namespace {
// Height above the straight line after progress t of `jumps` parabolic hops.
double hop(float t, float height, int jumps) {
    // f is the place within the current hop, from 0 up to 1. 4f(1 - f) is 0 at both ends and 1 in
    // the middle, so 2 jumps at t = 0.25 give f = 0.5 and the full height. Zero jumps give f = 0
    // and no height at all.
    double f = std::fmod(static_cast<double>(t) * jumps, 1.0);
    return height * 4.0 * f * (1.0 - f);
}
}  // namespace

JumpTo* JumpTo::create(double duration, const Vec2& position, float height, int jumps) {
    return createAutoreleased<JumpTo>(duration, position, height, jumps);
}
bool JumpTo::init(double duration, const Vec2& position, float height, int jumps) {
    _to = position;
    _height = height;
    // A negative count is taken as 0, which leaves a straight move.
    _jumps = std::max(jumps, 0);
    return initWithDuration(duration);
}
void JumpTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getPosition();
}
void JumpTo::update(float t) {
    if (!_target) return;
    // The end point is set as given, since the sum for y below could round to a value just beside
    // it.
    if (t == 1.0f) {
        _target->setPosition(_to);
        return;
    }
    float x = lerp(_from.x, _to.x, t);
    float y =
        static_cast<float>(_from.y + (static_cast<double>(_to.y) - _from.y) * t + hop(t, _height, _jumps));
    _target->setPosition(Vec2(x, y));
}

JumpBy* JumpBy::create(double duration, const Vec2& delta, float height, int jumps) {
    return createAutoreleased<JumpBy>(duration, delta, height, jumps);
}
bool JumpBy::init(double duration, const Vec2& delta, float height, int jumps) {
    _delta = delta;
    _height = height;
    _jumps = std::max(jumps, 0);
    return initWithDuration(duration);
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _previous = target->getPosition();
    _startX = _previous.x;
    _startY = _previous.y;
}
void JumpBy::update(float t) {
    if (!_target) return;
    const Vec2& now = _target->getPosition();
    // Drift is collected as in MoveBy. _previous includes the height of the last hop step, so the
    // arc itself is not counted as a move by others.
    _startX += static_cast<double>(now.x) - _previous.x;
    _startY += static_cast<double>(now.y) - _previous.y;
    double up = t == 1.0f ? 0.0 : hop(t, _height, _jumps);
    Vec2 p(static_cast<float>(_startX + static_cast<double>(_delta.x) * t),
           static_cast<float>(_startY + static_cast<double>(_delta.y) * t + up));
    _target->setPosition(p);
    _previous = _target->getPosition();
}

// --- scale ---

ScaleTo* ScaleTo::create(double duration, float scale) {
    return createAutoreleased<ScaleTo>(duration, scale, scale);
}
ScaleTo* ScaleTo::create(double duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}
bool ScaleTo::init(double duration, float scaleX, float scaleY) {
    _toX = scaleX;
    _toY = scaleY;
    return initWithDuration(duration);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _fromX = target->getScaleX();
    _fromY = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (_target) _target->setScale(lerp(_fromX, _toX, t), lerp(_fromY, _toY, t));
}

ScaleBy* ScaleBy::create(double duration, float factor) {
    return createAutoreleased<ScaleBy>(duration, factor, factor);
}
ScaleBy* ScaleBy::create(double duration, float factorX, float factorY) {
    return createAutoreleased<ScaleBy>(duration, factorX, factorY);
}
bool ScaleBy::init(double duration, float factorX, float factorY) {
    _factorX = factorX;
    _factorY = factorY;
    return initWithDuration(duration);
}
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _fromX = target->getScaleX();
    _fromY = target->getScaleY();
    // The end scale is fixed at each start, so repeats compound: scale 2 with factor 1.5 goes to
    // 3, and a second run goes on to 4.5.
    _toX = _fromX * _factorX;
    _toY = _fromY * _factorY;
}
void ScaleBy::update(float t) {
    if (_target) _target->setScale(lerp(_fromX, _toX, t), lerp(_fromY, _toY, t));
}

// --- rotate ---

RotateTo* RotateTo::create(double duration, float degrees) {
    return createAutoreleased<RotateTo>(duration, degrees);
}
bool RotateTo::init(double duration, float degrees) {
    _to = degrees;
    return initWithDuration(duration);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getRotation();
    // fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough.
    // From 350 to 10 the difference is -340, which becomes +20. A difference of exactly 180 either
    // way keeps its direction.
    float diff = std::fmod(_to - _from, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    _diff = diff;
}
void RotateTo::update(float t) {
    // From 350 to 10 the turn climbs towards 370; the last step writes 10, the same direction but
    // the number that was asked for.
    if (_target) _target->setRotation(t == 1.0f ? _to : _from + _diff * t);
}

RotateBy* RotateBy::create(double duration, float degrees) {
    return createAutoreleased<RotateBy>(duration, degrees);
}
bool RotateBy::init(double duration, float degrees) {
    _delta = degrees;
    return initWithDuration(duration);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _previous = target->getRotation();
    _start = _previous;
}
// Keeps turns made by others in the way MoveBy keeps moves. _delta is not reduced to the short way
// round, so 720 makes two full turns.
void RotateBy::update(float t) {
    if (!_target) return;
    _start += static_cast<double>(_target->getRotation()) - _previous;
    _target->setRotation(static_cast<float>(_start + static_cast<double>(_delta) * t));
    _previous = _target->getRotation();
}

// --- fade and tint ---

FadeTo* FadeTo::create(double duration, uint8_t opacity) {
    return createAutoreleased<FadeTo>(duration, opacity);
}
bool FadeTo::init(double duration, uint8_t opacity) {
    _to = opacity;
    return initWithDuration(duration);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}
void FadeTo::update(float t) {
    if (_target) _target->setOpacity(lerpByte(_from, _to, t));
}

// Only the end value, 255, is fixed. The fade begins at the node's present opacity, so a node that
// is already opaque shows no change.
FadeIn* FadeIn::create(double duration) {
    return createAutoreleased<FadeIn>(duration);
}
FadeOut* FadeOut::create(double duration) {
    return createAutoreleased<FadeOut>(duration);
}

TintTo* TintTo::create(double duration, const Color3B& color) {
    return createAutoreleased<TintTo>(duration, color);
}
TintTo* TintTo::create(double duration, uint8_t r, uint8_t g, uint8_t b) {
    return createAutoreleased<TintTo>(duration, Color3B(r, g, b));
}
bool TintTo::init(double duration, const Color3B& color) {
    _to = color;
    return initWithDuration(duration);
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}
// Each channel is blended and rounded on its own, and all three reach their exact end value at t =
// 1.
void TintTo::update(float t) {
    if (_target)
        _target->setColor(
            Color3B(lerpByte(_from.r, _to.r, t), lerpByte(_from.g, _to.g, t), lerpByte(_from.b, _to.b, t)));
}

// --- blink ---

Blink* Blink::create(double duration, int times) {
    return createAutoreleased<Blink>(duration, times);
}
bool Blink::init(double duration, int times) {
    // A negative count becomes 0, which update catches before it divides by _times.
    _times = std::max(times, 0);
    return initWithDuration(duration);
}
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _originalVisible = target->isVisible();
}
void Blink::stop() {
    // A blink that is cut off in a hidden half would otherwise leave the node invisible.
    if (_target) _target->setVisible(_originalVisible);
    ActionInterval::stop();
}
void Blink::update(float t) {
    if (!_target) return;
    // The end must be caught first: at t = 1 a remainder near 0 would hide the node on the last
    // step.
    if (t >= 1.0f || _times == 0) {
        _target->setVisible(_originalVisible);
        return;
    }
    // Each of the `times` slices: hidden in its first half, shown in its second.
    double slice = 1.0 / _times;
    // With 2 times a slice is 0.5: t = 0.1 is hidden, 0.3 is shown, and 0.6 leaves 0.1 and is
    // hidden again. At t = 0 the node is hidden at once.
    double m = std::fmod(static_cast<double>(t), slice);
    _target->setVisible(m > slice / 2);
}

}  // namespace eng
