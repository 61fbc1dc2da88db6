#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace eng {

class Armature;
struct MovementData;

enum class MovementEventType { START = 0, COMPLETE = 1, LOOP_COMPLETE = 2 };
using MovementEventCallback = std::function<void(Armature*, MovementEventType, const std::string&)>;

// Plays an armature's movements. Keyframes drive bone transforms, and display indexes where a
// movement keys them; they never touch a display node's opacity, visibility or colour.
//
// Movement events come from the update, never from inside play(): a callback set right after
// play() still receives that movement's START. Calling play() inside a callback is safe; the
// rest of the old movement's events of that update are then dropped.
class ArmatureAnimation final : public Ref {
public:
    explicit ArmatureAnimation(Armature* armature);

    // loop: -1 the movement's own flag, 0 once, 1 looping. Blend time is accepted and not used:
    // a movement starts at its first frame. Playing the running movement again restarts it.
    // An unknown name or index logs and changes nothing.
    void play(const std::string& name, int durationTo = -1, int loop = -1);
    void playWithIndex(int index, int durationTo = -1, int loop = -1);
    void stop();
    void pause();
    void resume();

    bool isPlaying() const { return _movement && _playing && !_paused; }
    // The last movement played to its end without looping.
    bool isComplete() const { return _complete; }
    const std::string& getCurrentMovementID() const { return _movementName; }
    int getMovementCount() const;
    // In the movement's frames.
    float getCurrentFrame() const { return static_cast<float>(_frame); }
    void setSpeedScale(float scale) { _speedScale = scale; }
    float getSpeedScale() const { return _speedScale; }

    // Replaces any earlier callback; null removes it.
    void setMovementEventCallFunc(MovementEventCallback callback) { _callback = std::move(callback); }

    // Advances by dt seconds; the armature calls it while it runs.
    void update(float dt);
    // Detaches from a dying armature.
    void forgetArmature() { _armature = nullptr; }

private:
    void start(int index, int loop);
    void applyPose();

    Armature* _armature;  // not retained: the armature owns this
    const MovementData* _movement = nullptr;
    std::string _movementName;
    double _frame = 0;
    bool _loop = false;
    bool _playing = false;
    bool _paused = false;
    bool _complete = false;
    bool _startPending = false;
    float _speedScale = 1;
    uint64_t _generation = 0;
    std::vector<int> _lastDisplayKey;  // per track: the display key applied last, -1 for none
    MovementEventCallback _callback;
};

}  // namespace eng
