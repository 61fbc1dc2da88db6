#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"

namespace eng {

class SpriteFrame;

// Frames shown one after another, each for delayPerUnit seconds, `loops` times over.
class Animation final : public Ref {
public:
    static Animation* create();
    static Animation* create(const std::vector<SpriteFrame*>& frames, double delayPerUnit,
                             unsigned int loops = 1);
    Animation() = default;
    ~Animation() override;
    bool init() { return true; }
    bool init(const std::vector<SpriteFrame*>& frames, double delayPerUnit, unsigned int loops);

    // Null frames are logged and skipped.
    void addSpriteFrame(SpriteFrame* frame);
    // The whole picture; a picture that cannot be loaded is logged and skipped.
    void addSpriteFrameWithFile(const std::string& file);
    const std::vector<SpriteFrame*>& getFrames() const { return _frames; }

    void setDelayPerUnit(double seconds) { _delayPerUnit = seconds; }
    double getDelayPerUnit() const { return _delayPerUnit; }
    void setLoops(unsigned int loops) { _loops = loops; }
    unsigned int getLoops() const { return _loops; }
    void setRestoreOriginalFrame(bool on) { _restoreOriginalFrame = on; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }

    // One loop.
    double getDuration() const { return static_cast<double>(_frames.size()) * _delayPerUnit; }
    // Every loop; in double, so that the largest loop count cannot overflow.
    double getTotalDuration() const { return getDuration() * static_cast<double>(_loops); }

private:
    std::vector<SpriteFrame*> _frames;  // retained
    double _delayPerUnit = 0;
    unsigned int _loops = 1;
    bool _restoreOriginalFrame = false;
};

}  // namespace eng
