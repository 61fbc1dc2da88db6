#pragma once

#include <memory>
#include <string>

#include "audio/AudioEngine.h"

namespace eng {

// Plays through SDL2_mixer. When no sound device opens it logs once and stays silent, so a
// machine without sound runs the same game.
class SdlAudioBackend final : public AudioBackend {
public:
    SdlAudioBackend();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    const char* getName() const override { return "sdl"; }
    // Whether a device opened; a silent backend reports every play as done.
    bool isOpen() const;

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

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace eng
