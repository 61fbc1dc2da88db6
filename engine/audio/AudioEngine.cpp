#include "audio/AudioEngine.h"

#include <set>

#include "audio/recording/RecordingAudioBackend.h"
#include "audio/sdl/SdlAudioBackend.h"
#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "base/Trace.h"
#include "platform/FileUtils.h"

namespace eng {

struct AudioEngine::Missing {
    // Paths already reported, so a sound played every frame logs once for the whole run.
    std::set<std::string> reported;
};

namespace {
// Clamps to [0, 1]; NaN gives silence rather than reaching the mixer.
float unitVolume(float v) {
    // A comparison with NaN is false, so NaN takes the 0 branch; 1.5 gives 1 and -0.2 gives 0.
    return v > 0 ? (v < 1 ? v : 1) : 0;
}
}  // namespace

std::unique_ptr<AudioBackend> createAudioBackend(const std::string& name) {
    if (name == "recording") return std::make_unique<RecordingAudioBackend>();
    if (name != "sdl") log("audio: backend \"%s\" is not available; using sdl", name.c_str());
    return std::make_unique<SdlAudioBackend>();
}

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine instance;
    return &instance;
}

AudioEngine::AudioEngine() : _missing(std::make_shared<Missing>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    _backend = std::move(backend);
    if (_backend) {
        _backend->setMusicVolume(_musicVolume);
        _backend->setEffectsVolume(_effectsVolume);
    }
}

std::string AudioEngine::resolve(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty() && _missing->reported.insert(path).second)
        log("audio: missing file \"%s\"; not played", path.c_str());
    return full;
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    Trace::write("audio", {{"op", "music"}, {"file", path}, {"loop", loop}});
    // The new music replaces the old one even when it cannot play: the old one must not go on.
    if (_backend && _musicPlaying) _backend->stopMusic();
    _music = path;
    _musicPlaying = false;
    _musicPaused = false;
    std::string full = resolve(path);
    if (full.empty()) return;
    // With no backend the music counts as playing once its file is found, so pause and stop keep
    // their state as usual.
    if (_backend && !_backend->playMusic(full, loop)) {
        if (_missing->reported.insert(path).second) log("audio: cannot play \"%s\"", path.c_str());
        return;
    }
    _musicPlaying = true;
}

void AudioEngine::stopBackgroundMusic() {
    Trace::write("audio", {{"op", "stop-music"}});
    if (_backend && _musicPlaying) _backend->stopMusic();
    _music.clear();
    _musicPlaying = false;
    _musicPaused = false;
}

void AudioEngine::pauseBackgroundMusic() {
    Trace::write("audio", {{"op", "pause-music"}});
    // Pause and resume reach the backend only on a real change, and a pause with no music playing
    // is not remembered for the next track.
    if (!_musicPlaying || _musicPaused) return;
    _musicPaused = true;
    if (_backend) _backend->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    Trace::write("audio", {{"op", "resume-music"}});
    if (!_musicPlaying || !_musicPaused) return;
    _musicPaused = false;
    if (_backend) _backend->resumeMusic();
}

unsigned int AudioEngine::playEffect(const std::string& path, bool loop) {
    // The id is used up even when the file is missing or cannot play, so ids depend on the number
    // of calls alone, and the caller can pass the result to stopEffect either way.
    unsigned int id = _nextEffectId++;
    Trace::write("audio", {{"op", "effect"}, {"file", path}, {"loop", loop}, {"id", id}});
    std::string full = resolve(path);
    if (!full.empty() && _backend && !_backend->playEffect(id, full, loop)) {
        if (_missing->reported.insert(path).second) log("audio: cannot play \"%s\"", path.c_str());
    }
    return id;
}

void AudioEngine::stopEffect(unsigned int id) {
    Trace::write("audio", {{"op", "stop-effect"}, {"id", id}});
    // 0 and ids never handed out cannot be live; the backend ignores stale ones itself.
    if (id == 0 || id >= _nextEffectId || !_backend) return;
    _backend->stopEffect(id);
}

void AudioEngine::stopAllEffects() {
    Trace::write("audio", {{"op", "stop-effects"}});
    if (_backend) _backend->stopAllEffects();
}

void AudioEngine::pauseAllEffects() {
    Trace::write("audio", {{"op", "pause-effects"}});
    if (_backend) _backend->pauseAllEffects();
}

void AudioEngine::resumeAllEffects() {
    Trace::write("audio", {{"op", "resume-effects"}});
    if (_backend) _backend->resumeAllEffects();
}

void AudioEngine::setBackgroundMusicVolume(float v) {
    _musicVolume = unitVolume(v);
    if (_backend) _backend->setMusicVolume(_musicVolume);
}

void AudioEngine::setEffectsVolume(float v) {
    _effectsVolume = unitVolume(v);
    if (_backend) _backend->setEffectsVolume(_effectsVolume);
}

void AudioEngine::reset() {
    if (_backend) {
        _backend->stopMusic();
        _backend->stopAllEffects();
    }
    _music.clear();
    _musicPlaying = false;
    _musicPaused = false;
    // Counting restarts only after the running effects were told to stop, so the first new effect
    // can take id 1 again. Ids from before a reset must not be used afterwards.
    _nextEffectId = 1;
    _missing->reported.clear();
    // Goes through the setters so that the backend, which stays in place, gets the volumes too.
    setBackgroundMusicVolume(1);
    setEffectsVolume(1);
}

namespace {
// The backend goes too: the next run picks its own, and a device closes before the window system.
const bool kResets = ResetRegistry::add(ResetRegistry::Stage::Engine, "audio", [] {
    AudioEngine::getInstance()->reset();
    AudioEngine::getInstance()->setBackend(nullptr);
});
}  // namespace

}  // namespace eng
