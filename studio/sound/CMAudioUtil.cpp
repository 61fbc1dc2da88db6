#include "sound/CMAudioUtil.h"

#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/ResetRegistry.h"
#include "platform/UserDefault.h"

using eng::AudioEngine;
using eng::UserDefault;

namespace studio {

const char* const CMAudioUtil::kKeyAll = "audio_all_on";
const char* const CMAudioUtil::kKeyMusic = "audio_music_on";
const char* const CMAudioUtil::kKeyEffect = "audio_effect_on";
const char* const CMAudioUtil::kKeyVoice = "audio_voice_on";

namespace {
struct Switches {
    bool all = true, music = true, effect = true, voice = true;
    bool loaded = false;
    std::string wantedMusic;  // asked for while sound was off
};
Switches& sw() {
    static Switches s;
    return s;
}
void ensureLoaded() {
    if (!sw().loaded) CMAudioUtil::loadAudioConfig();
}
void store() {
    auto* ud = UserDefault::getInstance();
    ud->setBoolForKey(CMAudioUtil::kKeyAll, sw().all);
    ud->setBoolForKey(CMAudioUtil::kKeyMusic, sw().music);
    ud->setBoolForKey(CMAudioUtil::kKeyEffect, sw().effect);
    ud->setBoolForKey(CMAudioUtil::kKeyVoice, sw().voice);
    ud->flush();
}
bool musicAllowed() {
    return sw().all && sw().music;
}
bool effectsAllowed() {
    return sw().all && sw().effect;
}
}  // namespace

void CMAudioUtil::loadAudioConfig() {
    auto* ud = UserDefault::getInstance();
    sw().all = ud->getBoolForKey(kKeyAll, true);
    sw().music = ud->getBoolForKey(kKeyMusic, true);
    sw().effect = ud->getBoolForKey(kKeyEffect, true);
    sw().voice = ud->getBoolForKey(kKeyVoice, true);
    sw().loaded = true;
}

bool CMAudioUtil::getAudioState() {
    ensureLoaded();
    return sw().all;
}
bool CMAudioUtil::isMusicOn() {
    ensureLoaded();
    return musicAllowed();
}
bool CMAudioUtil::isEffectOn() {
    ensureLoaded();
    return effectsAllowed();
}
bool CMAudioUtil::isVoiceOn() {
    ensureLoaded();
    return sw().all && sw().voice;
}

void CMAudioUtil::switchAllAudio() {
    ensureLoaded();
    sw().all = !sw().all;
    store();
    auto* audio = AudioEngine::getInstance();
    if (!sw().all) {
        if (audio->isBackgroundMusicPlaying()) sw().wantedMusic = audio->getBackgroundMusic();
        audio->stopBackgroundMusic();
        audio->stopAllEffects();
    } else if (musicAllowed() && !sw().wantedMusic.empty()) {
        audio->playBackgroundMusic(sw().wantedMusic, true);
    }
}

void CMAudioUtil::setMusicOn(bool on) {
    ensureLoaded();
    sw().music = on;
    store();
}
void CMAudioUtil::setEffectOn(bool on) {
    ensureLoaded();
    sw().effect = on;
    store();
}
void CMAudioUtil::setVoiceOn(bool on) {
    ensureLoaded();
    sw().voice = on;
    store();
}

void CMAudioUtil::playBackGroundMusic(const std::string& path) {
    ensureLoaded();
    sw().wantedMusic = path;
    if (!musicAllowed()) return;
    auto* audio = AudioEngine::getInstance();
    if (audio->isBackgroundMusicPlaying() && audio->getBackgroundMusic() == path) return;
    audio->playBackgroundMusic(path, true);
}

void CMAudioUtil::stopBackGroundMusic() {
    sw().wantedMusic.clear();
    AudioEngine::getInstance()->stopBackgroundMusic();
}

unsigned int CMAudioUtil::playEffect(const std::string& path, bool loop) {
    ensureLoaded();
    if (!effectsAllowed()) return 0;
    return AudioEngine::getInstance()->playEffect(path, loop);
}

unsigned int CMAudioUtil::playRandomEffect(const std::vector<std::string>& paths) {
    if (paths.empty()) return 0;
    int i = eng::Random::nextInt(0, static_cast<int>(paths.size()) - 1);
    return playEffect(paths[static_cast<size_t>(i)], false);
}

void CMAudioUtil::stopEffectBySoundId(unsigned int id) {
    if (id != 0) AudioEngine::getInstance()->stopEffect(id);
}

void CMAudioUtil::stopAllEffect() {
    AudioEngine::getInstance()->stopAllEffects();
}

namespace {
// Read again from the next run's store at its first use.
const bool kResets = eng::ResetRegistry::add(eng::ResetRegistry::Stage::Framework, "audio switches",
                                             [] { sw() = Switches{}; });
}  // namespace

}  // namespace studio
