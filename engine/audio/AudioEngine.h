#pragma once

#include <memory>
#include <string>

namespace eng {

// What plays the sounds: SDL2_mixer (audio/sdl) or a recorder for tests (audio/recording).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* getName() const = 0;
    // Full paths; the backend reports false when it cannot play the file.
    virtual bool playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool playEffect(unsigned int id, const std::string& fullPath, bool loop) = 0;
    virtual void stopEffect(unsigned int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual void setEffectsVolume(float v) = 0;
};

// "sdl" (SDL2_mixer, silent when no device opens) or "recording"; an unknown name logs and
// gives the SDL one.
std::unique_ptr<AudioBackend> createAudioBackend(const std::string& name);

// Music and effects by file. Every call is written to the trace; a missing file gives one log
// line per path and plays nothing. Effect ids start at 1, so 0 is never a live id.
class AudioEngine {
public:
    static AudioEngine* getInstance();
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* getBackend() const { return _backend.get(); }

    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return _musicPlaying && !_musicPaused; }
    const std::string& getBackgroundMusic() const { return _music; }

    unsigned int playEffect(const std::string& path, bool loop = false);
    void stopEffect(unsigned int id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();

    void setBackgroundMusicVolume(float v);
    float getBackgroundMusicVolume() const { return _musicVolume; }
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return _effectsVolume; }

    // Forgets the played state and the missing-file memory (between test runs).
    void reset();

private:
    AudioEngine();
    std::string resolve(const std::string& path);

    std::unique_ptr<AudioBackend> _backend;
    std::string _music;
    bool _musicPlaying = false;
    bool _musicPaused = false;
    unsigned int _nextEffectId = 1;
    float _musicVolume = 1, _effectsVolume = 1;
    struct Missing;
    std::shared_ptr<Missing> _missing;
};

}  // namespace eng
