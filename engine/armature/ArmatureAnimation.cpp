/*
 * Turns elapsed seconds into a playhead measured in frames and poses the armature's bones from it.
 * Starting a movement only resets state; the next update advances the playhead, applies the pose,
 * refreshes the layout and then reports events, so callbacks see the new pose. A generation
 * counter, raised by each start and stop, tells an update in progress that a callback has changed
 * the playback.
 */
#include "armature/ArmatureAnimation.h"

#include <cmath>

#include "armature/Armature.h"
#include "armature/ArmatureData.h"
#include "armature/Bone.h"
#include "base/Log.h"

namespace eng {

namespace {

// Needs at least one key, which applyPose checks. Frames outside the keys hold the nearest end
// value. Rotation is mixed as a plain number, so 350 to 10 turns back through 180.
BoneTransform sample(const std::vector<BoneKey>& keys, double frame) {
    if (frame <= keys.front().frame) return keys.front().value;
    if (frame >= keys.back().frame) return keys.back().value;
    // The checks above guarantee a later key, so the scan stays in range and the divisor is above
    // zero. Keys at frames 0 and 10 with x of 10 and 30 give t = 0.4 and x = 18 at frame 4.
    size_t i = 1;
    while (keys[i].frame <= frame) ++i;
    const BoneKey& a = keys[i - 1];
    const BoneKey& b = keys[i];
    auto t = static_cast<float>((frame - a.frame) / (b.frame - a.frame));
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    return {mix(a.value.x, b.value.x), mix(a.value.y, b.value.y), mix(a.value.scaleX, b.value.scaleX),
            mix(a.value.scaleY, b.value.scaleY), mix(a.value.rotation, b.value.rotation)};
}

}  // namespace

ArmatureAnimation::ArmatureAnimation(Armature* armature) : _armature(armature) {}

int ArmatureAnimation::getMovementCount() const {
    return _armature ? static_cast<int>(_armature->getArmatureData()->getMovements().size()) : 0;
}

void ArmatureAnimation::play(const std::string& name, int, int loop) {
    if (!_armature) return;
    ArmatureData* data = _armature->getArmatureData();
    int index = data->findMovement(name);
    if (index < 0) {
        log("armature \"%s\": no movement \"%s\"", data->getName().c_str(), name.c_str());
        return;
    }
    start(index, loop);
}

void ArmatureAnimation::playWithIndex(int index, int, int loop) {
    if (!_armature) return;
    if (index < 0 || index >= getMovementCount()) {
        log("armature \"%s\": no movement %d", _armature->getArmatureData()->getName().c_str(), index);
        return;
    }
    start(index, loop);
}

void ArmatureAnimation::start(int index, int loop) {
    const MovementData& m = _armature->getArmatureData()->getMovements()[static_cast<size_t>(index)];
    // Points into the shared data, which the armature retains, so it is usable only while the
    // armature is attached.
    _movement = &m;
    _movementName = m.name;
    _frame = 0;
    _loop = loop < 0 ? m.loop : loop > 0;
    _playing = true;
    _paused = false;
    _complete = false;
    _startPending = true;
    ++_generation;
    // Forgets the display keys applied earlier, so a restarted movement applies its first one
    // again.
    _lastDisplayKey.assign(m.tracks.size(), -1);
}

// Leaves the movement, playhead and pose as they are. A later resume does not continue it, because
// update also requires _playing.
void ArmatureAnimation::stop() {
    _playing = false;
    _startPending = false;
    ++_generation;
}

void ArmatureAnimation::pause() {
    _paused = true;
}
void ArmatureAnimation::resume() {
    _paused = false;
}

void ArmatureAnimation::update(float dt) {
    if (!_armature || !_movement || !_playing || _paused) return;
    // A callback may release the armature or this animation; both must last until the event loop
    // has finished.
    RefGuard keepArmature(_armature);
    RefGuard keepSelf(this);
    // Two slots suffice: START plus either LOOP_COMPLETE or COMPLETE.
    MovementEventType events[2];
    int count = 0;
    if (_startPending) {
        _startPending = false;
        events[count++] = MovementEventType::START;
    }
    const MovementData& m = *_movement;
    _frame += static_cast<double>(dt) * _armature->getArmatureData()->getFrameRate() * m.speed * _speedScale;
    if (_frame >= m.duration) {
        if (_loop) {
            // The remainder keeps the overshoot: 25 frames into a 10-frame loop leaves the
            // playhead at 5, with one LOOP_COMPLETE however many loops were crossed. A zero
            // duration is handled apart because fmod by zero gives NaN.
            _frame = m.duration > 0 ? std::fmod(_frame, static_cast<double>(m.duration)) : 0;
            events[count++] = MovementEventType::LOOP_COMPLETE;
        } else {
            // Held exactly at the end so the final pose does not depend on the size of the last
            // step.
            _frame = m.duration;
            _playing = false;
            _complete = true;
            events[count++] = MovementEventType::COMPLETE;
        }
    }
    applyPose();
    _armature->refreshLayout();

    uint64_t generation = _generation;
    // Copied because a callback that calls play() overwrites _movementName while the old name is
    // still being passed by reference.
    std::string id = _movementName;
    for (int i = 0; i < count; ++i) {
        if (_generation != generation || !_armature) break;  // play() or stop() from a callback
        if (!_callback) continue;
        MovementEventCallback callback = _callback;  // it may replace itself
        callback(_armature, events[i], id);
    }
}

void ArmatureAnimation::applyPose() {
    const auto& bones = _armature->getBones();
    const auto& data = _armature->getArmatureData()->getBones();
    std::vector<char> keyed(bones.size(), 0);
    for (size_t t = 0; t < _movement->tracks.size(); ++t) {
        const BoneTrack& track = _movement->tracks[t];
        Bone* bone = bones[static_cast<size_t>(track.bone)];
        if (!track.keys.empty()) {
            bone->setPose(sample(track.keys, _frame));
            keyed[static_cast<size_t>(track.bone)] = 1;
        }
        // A display key applies once, when the playhead reaches it, so code may change the
        // display in between.
        int active = -1;
        // Finds the last key at or before the playhead. With keys at 0, 5 and 8, a step from 3 to
        // 9 applies only the one at 8.
        for (size_t k = 0; k < track.displayKeys.size() && track.displayKeys[k].frame <= _frame; ++k)
            active = static_cast<int>(k);
        if (active >= 0 && active != _lastDisplayKey[t]) {
            _lastDisplayKey[t] = active;
            bone->changeDisplayWithIndex(track.displayKeys[static_cast<size_t>(active)].index, true);
        }
    }
    // Bones this movement does not key return to their rest pose, so nothing lingers from an
    // earlier movement.
    for (size_t b = 0; b < bones.size(); ++b)
        if (!keyed[b]) bones[b]->setPose(data[b]);
}

}  // namespace eng
