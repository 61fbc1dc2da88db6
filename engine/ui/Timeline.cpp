/*
 * Plays keyframes onto nodes found by name below the action's target. Starting the action resolves
 * the names into retained nodes; play picks an animation and resets the time, advance moves the
 * time on, and both end in apply, which samples the tracks and sets the nodes' properties. play
 * may come before or after the start, since apply does nothing until there is both a target and a
 * chosen animation. stop lets the nodes go and blocks play until the next start.
 */
#include "ui/Timeline.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/Log.h"
#include "node/Node.h"
#include "ui/Widget.h"

namespace eng::ui {

namespace {

// Each curve maps 0 to 0 and 1 to 1, so the key values themselves are met exactly. At u = 0.25, In
// gives 0.0625, Out 0.4375 and InOut 0.125.
float ease(Timeline::Ease e, float u) {
    switch (e) {
        case Timeline::Ease::Linear:
            return u;
        case Timeline::Ease::In:
            return u * u;
        case Timeline::Ease::Out:
            return u * (2 - u);
        case Timeline::Ease::InOut:
            return u < 0.5f ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u);
    }
    return u;
}

// The value of a track at time t: held before the first key and after the last one.
void sample(const Timeline::Track& track, double t, float& a, float& b) {
    const auto& keys = track.keys;
    if (t <= keys.front().time) {
        a = keys.front().a;
        b = keys.front().b;
        return;
    }
    if (t >= keys.back().time) {
        a = keys.back().a;
        b = keys.back().b;
        return;
    }
    // Finds the first key later than t. The checks above leave t strictly between the first and
    // the last key, so this key and the one before it both exist, and their times differ, which
    // the division below needs.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](double time, const Timeline::Key& k) { return time < k.time; });
    const Timeline::Key& k1 = *next;
    const Timeline::Key& k0 = *(next - 1);
    // Visibility is not blended: the earlier key holds until the time of the next one.
    if (track.property == Timeline::Property::Visible) {
        a = k0.a;
        b = k0.b;
        return;
    }
    // The ease of the earlier key shapes the stretch. With a = 0 at 0 s and a = 100 at 2 s, t =
    // 0.5 gives 25 when linear and 6.25 with In.
    float u = ease(k0.ease, static_cast<float>((t - k0.time) / (k1.time - k0.time)));
    a = k0.a + (k1.a - k0.a) * u;
    b = k0.b + (k1.b - k0.b) * u;
}

}  // namespace

Timeline* Timeline::create(std::vector<Animation> animations) {
    return createAutoreleased<Timeline>(std::move(animations));
}

bool Timeline::init(std::vector<Animation> animations) {
    // sample reads the first and last key without asking, so a single track without keys fails the
    // whole init.
    for (auto& anim : animations)
        for (auto& track : anim.tracks)
            if (track.keys.empty()) return false;
    _animations = std::move(animations);
    return true;
}

Timeline::~Timeline() {
    releaseNodes();
}

const Timeline::Animation* Timeline::find(const std::string& name) const {
    for (const auto& a : _animations)
        if (a.name == name) return &a;
    return nullptr;
}

bool Timeline::hasAnimation(const std::string& name) const {
    return find(name) != nullptr;
}

std::vector<std::string> Timeline::getAnimationNames() const {
    std::vector<std::string> names;
    for (const auto& a : _animations) names.push_back(a.name);
    return names;
}

double Timeline::getDuration(const std::string& name) const {
    const Animation* a = find(name);
    return a ? a->duration : 0;
}

std::string Timeline::getCurrentAnimationName() const {
    return _current >= 0 ? _animations[static_cast<size_t>(_current)].name : std::string();
}

void Timeline::play(const std::string& name, bool loop) {
    const Animation* a = find(name);
    if (!a || _stopped) return;
    _current = static_cast<int>(a - _animations.data());
    _loop = loop;
    _time = 0;
    _playing = true;
    apply();
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _stopped = false;
    resolveNodes();
    // An animation played before the timeline was run starts from its first frame now.
    if (_playing) apply();
}

void Timeline::stop() {
    _playing = false;
    _stopped = true;
    releaseNodes();
    Action::stop();
}

void Timeline::resolveNodes() {
    releaseNodes();
    if (!_target) return;
    std::set<std::string> missing;
    for (const auto& anim : _animations) {
        for (const auto& track : anim.tracks) {
            // Several tracks may drive one node: it is retained once, and a missing name is
            // searched for and logged once per start.
            if (_nodes.count(track.node) || missing.count(track.node)) continue;
            Node* n = _target->findDescendantByName(track.node);
            if (!n) {
                missing.insert(track.node);
                log("Timeline: no node \"%s\" below \"%s\"; its keys are skipped", track.node.c_str(),
                    _target->getName().c_str());
                continue;
            }
            n->retain();
            _nodes.emplace(track.node, n);
        }
    }
}

void Timeline::releaseNodes() {
    for (auto& [name, node] : _nodes) node->release();
    _nodes.clear();
}

double Timeline::advance(double dt) {
    if (!_playing || !_target) return -1;
    const Animation& anim = _animations[static_cast<size_t>(_current)];
    _time += dt;
    if (_time >= anim.duration) {
        if (_loop && anim.duration > 0) {
            // Keeps the overshoot, so loops don't drift: at 1.9 s of 2, a step of 0.3 lands on
            // 0.2. A zero duration is kept out because fmod by 0 gives NaN.
            _time = std::fmod(_time, anim.duration);
        } else if (!_loop) {
            // Clamped so that the last apply shows exactly the end frame.
            _time = anim.duration;
            _playing = false;
        }
    }
    apply();
    return -1;
}

void Timeline::apply() {
    if (!_target || _current < 0) return;
    RefGuard keep(_target);
    const Animation& anim = _animations[static_cast<size_t>(_current)];
    for (const auto& track : anim.tracks) {
        auto it = _nodes.find(track.node);
        if (it == _nodes.end()) continue;
        Node* n = it->second;
        float a = 0, b = 0;
        sample(track, _time, a, b);
        switch (track.property) {
            case Property::Position: {
                Vec2 offset;
                if (auto* w = dynamic_cast<Widget*>(n)) offset = w->getLayoutOffset();
                // The offset is read anew each time, so a layout pass during the animation takes
                // effect at the next apply.
                n->setPosition(Vec2(a, b) + offset);
                break;
            }
            case Property::Scale:
                n->setScale(a, b);
                break;
            case Property::Rotation:
                n->setRotation(a);
                break;
            case Property::Opacity:
                // Rounded and limited before the cast, which would otherwise wrap: 300 becomes
                // 255, not 44.
                n->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(a), 0L, 255L)));
                break;
            case Property::Visible:
                n->setVisible(a != 0);
                break;
        }
    }
}

}  // namespace eng::ui
