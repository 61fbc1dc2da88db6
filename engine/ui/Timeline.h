#pragma once

#include <map>
#include <string>
#include <vector>

#include "action/Action.h"

namespace eng::ui {

// Named keyframe animations of a layout, run as one action on the layout's root:
// root->runAction(timeline); timeline->play("in", false).
// - play() jumps to the animation's first frame at once and plays it from there; a later
//   play() replaces the running animation; an unknown name changes nothing.
// - Time counts while the root is running (from its onEnter) and stops with its cleanup.
// - Run but never played, it leaves every node as designed.
// - Position keys are design positions: a node moved by a layout pass keeps that offset.
class Timeline : public Action {
public:
    enum class Property { Position, Scale, Rotation, Opacity, Visible };
    // Shapes the motion from a key to the next one (quadratic in, out, or both).
    enum class Ease { Linear, In, Out, InOut };
    struct Key {
        double time = 0;     // seconds from the animation's start
        float a = 0, b = 0;  // x, y of a position or a scale; the value of the others (Visible: a != 0)
        Ease ease = Ease::Linear;
    };
    struct Track {
        std::string node;  // the name of a node below the root
        Property property = Property::Position;
        std::vector<Key> keys;  // in time order, at least one
    };
    struct Animation {
        std::string name;
        double duration = 0;
        std::vector<Track> tracks;
    };

    Timeline() = default;
    static Timeline* create(std::vector<Animation> animations);
    bool init(std::vector<Animation> animations);
    ~Timeline() override;

    // Before the timeline is run the animation waits for it; once it was stopped with its
    // node, nothing plays.
    void play(const std::string& name, bool loop);
    // True from play() until a non-looping animation has reached its end; a looping one plays on.
    bool isPlaying() const { return _playing; }
    // The animation last played (empty before the first play).
    std::string getCurrentAnimationName() const;
    bool hasAnimation(const std::string& name) const;
    std::vector<std::string> getAnimationNames() const;
    double getDuration(const std::string& name) const;

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    double advance(double dt) override;

private:
    const Animation* find(const std::string& name) const;
    void resolveNodes();
    void releaseNodes();
    void apply();

    std::vector<Animation> _animations;
    std::map<std::string, Node*> _nodes;  // retained; found below the target by name
    int _current = -1;
    bool _loop = false;
    bool _playing = false;
    bool _stopped = false;  // stopped with its node: plays nothing until it is run again
    double _time = 0;
};

}  // namespace eng::ui
