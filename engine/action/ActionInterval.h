#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "action/Action.h"
#include "base/Geometry.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Instants: they happen once, on the step that reaches them.

class CallFunc final : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    bool init(std::function<void()> fn);
    void update(float t) override;

private:
    std::function<void()> _fn;
};

class Place final : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position);
    void update(float t) override;

private:
    Vec2 _position;
};

class Show final : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;
};

class Hide final : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;
};

class ToggleVisibility final : public ActionInstant {
public:
    static ToggleVisibility* create();
    bool init() { return true; }
    void update(float t) override;
};

// Removes the target from its parent with cleanup. The node stays alive until the step
// ends, so the rest of an enclosing sequence still runs within that step.
class RemoveSelf final : public ActionInstant {
public:
    static RemoveSelf* create();
    bool init() { return true; }
    void update(float t) override;
};

// ---------------------------------------------------------------------------------------------
// Composites. They retain their items and drive them by time, so an item that ends inside a
// step hands what is left of the step to the next item.

class DelayTime final : public ActionInterval {
public:
    static DelayTime* create(double duration);
    bool init(double duration) { return initWithDuration(duration); }
};

class Sequence final : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> items);
    static Sequence* create(const std::vector<FiniteTimeAction*>& items);
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        return create(std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }
    ~Sequence() override;
    bool init(const std::vector<FiniteTimeAction*>& items);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void seek(double time) override;

private:
    std::vector<FiniteTimeAction*> _items;
    std::vector<double> _starts;  // start time of each item, then the total
    size_t _current = 0;
    bool _currentLive = false;
};

class Spawn final : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> parts);
    static Spawn* create(const std::vector<FiniteTimeAction*>& parts);
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        return create(std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }
    ~Spawn() override;
    bool init(const std::vector<FiniteTimeAction*>& parts);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void seek(double time) override;

private:
    std::vector<FiniteTimeAction*> _parts;
    std::vector<bool> _live;
};

// Runs its action `times` times in all.
class Repeat final : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;
    bool init(FiniteTimeAction* action, unsigned int times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void seek(double time) override;
    unsigned int getTimes() const { return _times; }

private:
    FiniteTimeAction* _inner = nullptr;
    unsigned int _times = 0;
    uint64_t _runs = 0;  // runs finished
    bool _innerLive = false;
};

// Never ends; stopped only by stop or cleanup. An action with no duration runs once a step.
class RepeatForever final : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    ~RepeatForever() override;
    bool init(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    double advance(double dt) override;

private:
    FiniteTimeAction* _inner = nullptr;
    double _local = 0;  // time into the current run
    bool _innerLive = false;
};

// ---------------------------------------------------------------------------------------------
// Intervals on the node's properties. Each reads its start values when it starts and writes
// its exact end value on its last step.

class MoveTo final : public ActionInterval {
public:
    static MoveTo* create(double duration, const Vec2& position);
    bool init(double duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _from, _to;
};

// Relative. Moves made by others meanwhile are kept, so several MoveBys on one node add up.
class MoveBy final : public ActionInterval {
public:
    static MoveBy* create(double duration, const Vec2& delta);
    bool init(double duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _delta;
    double _startX = 0, _startY = 0;
    Vec2 _previous;
};

class JumpTo final : public ActionInterval {
public:
    static JumpTo* create(double duration, const Vec2& position, float height, int jumps);
    bool init(double duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _from, _to;
    float _height = 0;
    int _jumps = 1;
};

// Relative, like MoveBy; the height may be negative (jumps downwards).
class JumpBy final : public ActionInterval {
public:
    static JumpBy* create(double duration, const Vec2& delta, float height, int jumps);
    bool init(double duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _delta;
    float _height = 0;
    int _jumps = 1;
    double _startX = 0, _startY = 0;
    Vec2 _previous;
};

class ScaleTo final : public ActionInterval {
public:
    static ScaleTo* create(double duration, float scale);
    static ScaleTo* create(double duration, float scaleX, float scaleY);
    bool init(double duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _fromX = 1, _fromY = 1, _toX = 1, _toY = 1;
};

// Multiplies the scale at start by the factors.
class ScaleBy final : public ActionInterval {
public:
    static ScaleBy* create(double duration, float factor);
    static ScaleBy* create(double duration, float factorX, float factorY);
    bool init(double duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _factorX = 1, _factorY = 1;
    float _fromX = 1, _fromY = 1, _toX = 1, _toY = 1;
};

// Clockwise degrees, the short way round; ends at exactly the angle asked for.
class RotateTo final : public ActionInterval {
public:
    static RotateTo* create(double duration, float degrees);
    bool init(double duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _to = 0, _from = 0, _diff = 0;
};

// Relative clockwise degrees. Turns made by others meanwhile are kept, so several RotateBys
// on one node add their speeds.
class RotateBy final : public ActionInterval {
public:
    static RotateBy* create(double duration, float degrees);
    bool init(double duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _delta = 0;
    double _start = 0;
    float _previous = 0;
};

// From the opacity the node has when the fade starts.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(double duration, uint8_t opacity);
    bool init(double duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    uint8_t _from = 255, _to = 255;
};

class FadeIn final : public FadeTo {
public:
    static FadeIn* create(double duration);
    bool init(double duration) { return FadeTo::init(duration, 255); }
};

class FadeOut final : public FadeTo {
public:
    static FadeOut* create(double duration);
    bool init(double duration) { return FadeTo::init(duration, 0); }
};

class TintTo final : public ActionInterval {
public:
    static TintTo* create(double duration, const Color3B& color);
    static TintTo* create(double duration, uint8_t r, uint8_t g, uint8_t b);
    bool init(double duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B _from, _to;
};

// Toggles visibility `times` times over the duration. On finish or stop the node gets back
// the visibility it had when the blink started.
class Blink final : public ActionInterval {
public:
    static Blink* create(double duration, int times);
    bool init(double duration, int times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int _times = 1;
    bool _originalVisible = true;
};

}  // namespace eng
