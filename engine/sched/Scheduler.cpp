#include "sched/Scheduler.h"

#include <algorithm>

#include "base/Log.h"

namespace eng {

namespace {
// Slack for rounding in summed deltas: with a 0.1 interval, 0.0999995 elapsed already counts as
// due.
constexpr double kEpsilon = 1e-6;
std::vector<Scheduler*>& liveSchedulers() {
    static std::vector<Scheduler*> v;
    return v;
}
}  // namespace

Scheduler::Scheduler() {
    liveSchedulers().push_back(this);
    Ref::addDestroyHook(&Scheduler::onRefDestroyed);
}

Scheduler::~Scheduler() {
    auto& v = liveSchedulers();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Targets are held as raw pointers, so a dying one must be dropped here or a later update would
// call into freed memory.
void Scheduler::onRefDestroyed(Ref* r) {
    for (Scheduler* s : liveSchedulers()) s->unscheduleAllForTarget(r);
}

Scheduler::TargetInfo& Scheduler::info(Ref* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) {
        target->markObserved();
        it = _targets.emplace(target, TargetInfo{}).first;
    }
    return it->second;
}

// Counts one timer off the target; updates are not counted. A paused record stays at zero, so the
// pause still applies to timers added later.
void Scheduler::release(Ref* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    if (--it->second.entries <= 0 && !it->second.paused) _targets.erase(it);
}

Scheduler::Timer* Scheduler::findTimer(const Ref* target, SEL_SCHEDULE selector,
                                       const std::string& key) const {
    for (auto& t : _timers) {
        if (t->dead || t->target != target) continue;
        if (selector ? t->selector == selector : (!t->selector && t->key == key)) return t.get();
    }
    return nullptr;
}

// The paused flag can set the target's pause but not clear it, and it holds for the target's other
// entries too.
void Scheduler::addTimer(std::shared_ptr<Timer> t, bool paused) {
    if (!t->target) {
        log("Scheduler: schedule without a target ignored");
        return;
    }
    Timer* existing = findTimer(t->target, t->selector, t->key);
    if (existing) {
        // A live entry only takes the new interval; its elapsed time, delay and count stay.
        existing->interval = t->interval;
        return;
    }
    TargetInfo& ti = info(t->target);
    if (paused) ti.paused = true;
    ++ti.entries;
    t->createdFrame = _frame;
    _timers.push_back(std::move(t));
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    if (!selector) return;
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->selector = selector;
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    addTimer(std::move(t), paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, kRepeatForever, 0.0f, paused);
}

void Scheduler::schedule(const Callback& callback, Ref* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    if (!callback) return;
    if (key.empty()) {
        log("Scheduler: a callback schedule needs a key");
        return;
    }
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->callback = callback;
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    addTimer(std::move(t), paused);
}

void Scheduler::schedule(const Callback& callback, Ref* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
}

// The dead check keeps one timer from being released twice.
void Scheduler::killTimer(Timer& t) {
    if (t.dead) return;
    t.dead = true;
    _needsCompact = true;
    release(t.target);
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (Timer* t = findTimer(target, selector, {})) killTimer(*t);
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    if (Timer* t = findTimer(target, nullptr, key)) killTimer(*t);
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    if (_targets.find(target) == _targets.end()) return;
    for (auto& t : _timers)
        if (!t->dead && t->target == target) killTimer(*t);
    for (auto& u : _updates)
        if (!u->dead && u->target == target) {
            u->dead = true;
            _needsCompact = true;
        }
    // Also drops a paused record, which release keeps.
    _targets.erase(target);
    if (!_updating) compact();
}

void Scheduler::unscheduleAll() {
    for (auto& t : _timers) t->dead = true;
    for (auto& u : _updates) u->dead = true;
    _targets.clear();
    _needsCompact = true;
    if (!_updating) compact();
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return findTimer(target, selector, {}) != nullptr;
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    return findTimer(target, nullptr, key) != nullptr;
}

// A second call for a target with a live update changes nothing, not even its priority.
void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused, const Callback& update) {
    if (!target || !update) return;
    for (auto& u : _updates)
        if (!u->dead && u->target == target) return;
    auto u = std::make_shared<Update>();
    u->target = target;
    u->priority = priority;
    u->callback = update;
    u->createdFrame = _frame;
    TargetInfo& ti = info(target);
    if (paused) ti.paused = true;
    // Stable insertion by priority keeps equal priorities in arrival order.
    auto pos = std::upper_bound(_updates.begin(), _updates.end(), priority,
                                [](int p, const std::shared_ptr<Update>& e) { return p < e->priority; });
    _updates.insert(pos, std::move(u));
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (auto& u : _updates)
        if (!u->dead && u->target == target) {
            u->dead = true;
            _needsCompact = true;
        }
    if (!_updating) compact();
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
    for (auto& u : _updates)
        if (!u->dead && u->target == target) return true;
    return false;
}

// Makes a record even with nothing scheduled, so entries added later start paused.
void Scheduler::pauseTarget(Ref* target) {
    if (!target) return;
    info(target).paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    it->second.paused = false;
    if (it->second.entries <= 0 && !isUpdateScheduled(target)) _targets.erase(it);
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    auto it = _targets.find(target);
    return it != _targets.end() && it->second.paused;
}

// The guard holds the target through the call, as the callback may release it.
void Scheduler::fire(Timer& t, float dt) {
    RefGuard guard(t.target);
    if (t.selector)
        (t.target->*t.selector)(dt);
    else
        t.callback(dt);
}

void Scheduler::update(float dt) {
    // A count, not a flag: a nested update must not compact the vectors the outer one is indexing.
    ++_updating;
    for (size_t i = 0, n = _updates.size(); i < n; ++i) {
        std::shared_ptr<Update> u = _updates[i];
        if (u->dead || u->createdFrame == _frame || isTargetPaused(u->target)) continue;
        RefGuard guard(u->target);
        u->callback(dt);
    }
    // The size is read once, so timers appended by callbacks wait for a later update.
    for (size_t i = 0, n = _timers.size(); i < n; ++i) {
        std::shared_ptr<Timer> t = _timers[i];  // kept alive if the callback unschedules it
        if (t->dead || t->createdFrame == _frame || isTargetPaused(t->target)) continue;
        t->elapsed += dt;
        // With interval 0.1 and a delta of 0.35 this fires three times and keeps about 0.05. Each
        // run gets the whole frame delta, not the interval.
        while (!t->dead) {
            double need = t->started ? t->interval : (t->delay > 0 ? t->delay : t->interval);
            if (t->elapsed + kEpsilon < need) break;
            t->elapsed -= need;
            // Firing up to kEpsilon early leaves a tiny negative rest.
            if (t->elapsed < 0) t->elapsed = 0;
            bool everyFrame = t->started && t->interval <= 0;
            t->started = true;
            ++t->runs;
            // With repeat 2, the third run is the last.
            bool last = t->repeat != kRepeatForever && t->runs > t->repeat;
            // Killed before its last call, so the callback can schedule the same key again as a
            // new timer.
            if (last) killTimer(*t);
            fire(*t, dt);
            // An interval of 0 runs once a frame, not in a loop.
            if (everyFrame || (t->interval <= 0 && !t->dead)) {
                t->elapsed = 0;
                break;
            }
            // If the callback paused the target, the time still owed stays in elapsed.
            if (isTargetPaused(t->target)) break;
        }
    }
    --_updating;
    if (!_updating && _needsCompact) compact();
}

void Scheduler::compact() {
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [](auto& t) { return t->dead; }),
                  _timers.end());
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(), [](auto& u) { return u->dead; }),
                   _updates.end());
    _needsCompact = false;
}

size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (auto& t : _timers)
        if (!t->dead) ++n;
    for (auto& u : _updates)
        if (!u->dead) ++n;
    return n;
}

}  // namespace eng
