#include "audio/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <vector>

#include "base/Log.h"

namespace eng {

namespace {
constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 64;
int mixerVolume(float v) {
    return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f);
}

// The mixer does not close its stream on every failure (a file shorter than a header leaks
// it), so the stream is closed here, whatever the outcome.
Mix_Chunk* loadChunk(const std::string& fullPath) {
    SDL_RWops* rw = SDL_RWFromFile(fullPath.c_str(), "rb");
    if (!rw) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
    return chunk;
}
}  // namespace

struct SdlAudioBackend::Impl {
    bool sdlAudio = false;
    bool mixerInit = false;
    bool open = false;
    Mix_Music* music = nullptr;
    // Failed loads are kept as null too, so a bad file is not decoded again on every play.
    std::map<std::string, Mix_Chunk*> chunks;
    // The id last started on each channel: a finished channel may be reused, which is what
    // makes an old id stale.
    std::vector<unsigned int> channelIds;
    int effectsVolume = MIX_MAX_VOLUME;

    void freeMusic() {
        if (!music) return;
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        music = nullptr;
    }

    int freeChannel() {
        for (int c = 0; c < static_cast<int>(channelIds.size()); ++c)
            if (!Mix_Playing(c)) return c;
        if (channelIds.size() >= static_cast<size_t>(kMaxChannels)) return -1;
        int first = static_cast<int>(channelIds.size());
        int now = Mix_AllocateChannels(first * 2);
        channelIds.resize(static_cast<size_t>(now), 0);
        return now > first ? first : -1;
    }
};

SdlAudioBackend::SdlAudioBackend() : _impl(std::make_unique<Impl>()) {
    const char* wanted = SDL_getenv("SDL_AUDIODRIVER");
    std::string tried =
        wanted && *wanted ? std::string("the \"") + wanted + "\" driver" : "the default driver";
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: cannot start SDL audio with %s (%s); sound is off", tried.c_str(), SDL_GetError());
        return;
    }
    _impl->sdlAudio = true;
    // MP3 and OGG come as plug-ins; WAV needs none, so a missing decoder only mutes those files.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    _impl->mixerInit = true;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: cannot open a sound device with %s (%s); sound is off", tried.c_str(), Mix_GetError());
        return;
    }
    _impl->open = true;
    _impl->channelIds.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), 0);
}

SdlAudioBackend::~SdlAudioBackend() {
    if (_impl->open) {
        Mix_HaltChannel(-1);
        _impl->freeMusic();
        for (auto& [path, chunk] : _impl->chunks)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    if (_impl->mixerInit) Mix_Quit();
    if (_impl->sdlAudio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // With nothing else of SDL in use, its last globals (thread storage, hints) go too.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
}

bool SdlAudioBackend::isOpen() const {
    return _impl->open;
}

bool SdlAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    if (!_impl->open) return true;
    _impl->freeMusic();
    // Read the format from the content, not the name: a file called ".mp3" may hold other data.
    SDL_RWops* rw = SDL_RWFromFile(fullPath.c_str(), "rb");
    _impl->music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!_impl->music) return false;
    if (Mix_PlayMusic(_impl->music, loop ? -1 : 1) != 0) {
        _impl->freeMusic();
        return false;
    }
    return true;
}

void SdlAudioBackend::stopMusic() {
    if (_impl->open) _impl->freeMusic();
}

void SdlAudioBackend::pauseMusic() {
    if (_impl->open) Mix_PauseMusic();
}

void SdlAudioBackend::resumeMusic() {
    if (_impl->open) Mix_ResumeMusic();
}

bool SdlAudioBackend::playEffect(unsigned int id, const std::string& fullPath, bool loop) {
    if (!_impl->open) return true;
    auto it = _impl->chunks.find(fullPath);
    if (it == _impl->chunks.end()) it = _impl->chunks.emplace(fullPath, loadChunk(fullPath)).first;
    Mix_Chunk* chunk = it->second;
    if (!chunk) return false;
    int channel = _impl->freeChannel();
    // Every channel busy: this sound is dropped, which is no fault of the file.
    if (channel < 0) return true;
    Mix_Volume(channel, _impl->effectsVolume);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return false;
    _impl->channelIds[static_cast<size_t>(channel)] = id;
    return true;
}

void SdlAudioBackend::stopEffect(unsigned int id) {
    if (!_impl->open || id == 0) return;
    for (size_t c = 0; c < _impl->channelIds.size(); ++c) {
        if (_impl->channelIds[c] != id) continue;
        _impl->channelIds[c] = 0;
        if (Mix_Playing(static_cast<int>(c))) Mix_HaltChannel(static_cast<int>(c));
    }
}

void SdlAudioBackend::stopAllEffects() {
    if (_impl->open) Mix_HaltChannel(-1);
}

void SdlAudioBackend::pauseAllEffects() {
    if (_impl->open) Mix_Pause(-1);
}

void SdlAudioBackend::resumeAllEffects() {
    if (_impl->open) Mix_Resume(-1);
}

void SdlAudioBackend::setMusicVolume(float v) {
    if (_impl->open) Mix_VolumeMusic(mixerVolume(v));
}

void SdlAudioBackend::setEffectsVolume(float v) {
    _impl->effectsVolume = mixerVolume(v);
    if (_impl->open) Mix_Volume(-1, _impl->effectsVolume);
}

}  // namespace eng
