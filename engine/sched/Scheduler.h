#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace eng {

using SEL_SCHEDULE = void (Ref::*)(float);
#define ENG_SEL(method) static_cast<::eng::SEL_SCHEDULE>(&method)

// Repeat count meaning "without end".
constexpr unsigned int kRepeatForever = UINT_MAX - 1;

// Timers keyed by (target, selector) or (target, key). Times are virtual: the director feeds
// each frame's delta. Rules the game relies on:
// - repeat N means N+1 runs; the first run comes after `delay`, or after one interval when
//   the delay is 0; interval 0 means every frame;
// - scheduling a live key again only updates its interval;
// - an entry created during a frame gets its first delta on the next frame;
// - a long frame fires as many runs as fit;
// - paused targets keep their elapsed time; a destroyed target's entries are dropped.
class Scheduler : public Ref {
public:
    using Callback = std::function<void(float)>;

    Scheduler();
    ~Scheduler() override;

    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    void schedule(const Callback& callback, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const Callback& callback, Ref* target, float interval, bool paused, const std::string& key);

    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unschedule(const std::string& key, Ref* target);
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;
    bool isScheduled(const std::string& key, const Ref* target) const;

    // Per-frame update of a target, in priority order (lower first), before the timers.
    void scheduleUpdate(Ref* target, int priority, bool paused, const Callback& update);
    void unscheduleUpdate(Ref* target);
    bool isUpdateScheduled(const Ref* target) const;

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // The director calls beginFrame before it delivers input, then update with the delta.
    void beginFrame() { ++_frame; }
    uint64_t currentFrame() const { return _frame; }
    void update(float dt);

    // Number of live timers and updates; the benchmarks and leak tests read it.
    size_t timerCount() const;

private:
    struct Timer {
        Ref* target = nullptr;
        SEL_SCHEDULE selector = nullptr;
        std::string key;
        Callback callback;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned int repeat = 0;
        unsigned int runs = 0;
        bool started = false;
        bool dead = false;
        uint64_t createdFrame = 0;
    };
    struct Update {
        Ref* target = nullptr;
        int priority = 0;
        Callback callback;
        bool dead = false;
        uint64_t createdFrame = 0;
    };
    struct TargetInfo {
        bool paused = false;
        int entries = 0;
    };

    Timer* findTimer(const Ref* target, SEL_SCHEDULE selector, const std::string& key) const;
    void addTimer(std::shared_ptr<Timer> t, bool paused);
    void killTimer(Timer& t);
    TargetInfo& info(Ref* target);
    void release(Ref* target);
    void fire(Timer& t, float dt);
    void compact();
    static void onRefDestroyed(Ref* r);

    std::vector<std::shared_ptr<Timer>> _timers;
    std::vector<std::shared_ptr<Update>> _updates;
    std::unordered_map<const Ref*, TargetInfo> _targets;
    uint64_t _frame = 0;
    int _updating = 0;
    bool _needsCompact = false;
};

}  // namespace eng
