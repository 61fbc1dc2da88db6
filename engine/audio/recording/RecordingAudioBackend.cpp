/*
 * Turns each call into one text line, appended to _calls in call order. Nothing is tracked between
 * calls, so a stop or pause is recorded even when nothing was started. Only the two play methods
 * look outside the list: their result depends on whether the path names a regular file.
 */
#include "audio/recording/RecordingAudioBackend.h"

#include <filesystem>

namespace eng {

namespace {
// The error_code overload makes a failed lookup return false instead of throwing; a directory
// gives false too.
bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
const char* loopWord(bool loop) {
    return loop ? "loop" : "once";
}
}  // namespace

bool RecordingAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    // Recorded before the file check, so a play that returns false still leaves its line.
    _calls.push_back("playMusic " + fullPath + " " + loopWord(loop));
    return exists(fullPath);
}

void RecordingAudioBackend::stopMusic() {
    _calls.push_back("stopMusic");
}
void RecordingAudioBackend::pauseMusic() {
    _calls.push_back("pauseMusic");
}
void RecordingAudioBackend::resumeMusic() {
    _calls.push_back("resumeMusic");
}

bool RecordingAudioBackend::playEffect(unsigned int id, const std::string& fullPath, bool loop) {
    _calls.push_back("playEffect " + std::to_string(id) + " " + fullPath + " " + loopWord(loop));
    return exists(fullPath);
}

void RecordingAudioBackend::stopEffect(unsigned int id) {
    _calls.push_back("stopEffect " + std::to_string(id));
}
void RecordingAudioBackend::stopAllEffects() {
    _calls.push_back("stopAllEffects");
}
void RecordingAudioBackend::pauseAllEffects() {
    _calls.push_back("pauseAllEffects");
}
void RecordingAudioBackend::resumeAllEffects() {
    _calls.push_back("resumeAllEffects");
}

void RecordingAudioBackend::setMusicVolume(float v) {
    // std::to_string writes six decimals, so 0.5 is recorded as "0.500000".
    _calls.push_back("setMusicVolume " + std::to_string(v));
}
void RecordingAudioBackend::setEffectsVolume(float v) {
    _calls.push_back("setEffectsVolume " + std::to_string(v));
}

}  // namespace eng
