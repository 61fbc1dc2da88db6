#pragma once

#include <string>
#include <vector>

#include "audio/AudioEngine.h"

namespace eng {

// Plays nothing and remembers every call, one line each ("playEffect 3 /a/b.wav loop"), so
// tests can check what reached the backend.
class RecordingAudioBackend final : public AudioBackend {
public:
    const char* getName() const override { return "recording"; }
    bool playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool playEffect(unsigned int id, const std::string& fullPath, bool loop) override;
    void stopEffect(unsigned int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setMusicVolume(float v) override;
    void setEffectsVolume(float v) override;

    const std::vector<std::string>& calls() const { return _calls; }
    void clear() { _calls.clear(); }

private:
    std::vector<std::string> _calls;
};

}  // namespace eng
