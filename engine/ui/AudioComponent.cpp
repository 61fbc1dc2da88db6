/*
 * Holds a sound's file and loop flag and plays it through the AudioEngine singleton; play keeps
 * the returned effect id, and stop uses it.
 */
#include "ui/AudioComponent.h"

#include "audio/AudioEngine.h"

namespace eng::ui {

AudioComponent::AudioComponent() = default;

AudioComponent* AudioComponent::create(const std::string& file, bool loop) {
    return createAutoreleased<AudioComponent>(file, loop);
}

bool AudioComponent::init() {
    return Node::init();
}

bool AudioComponent::init(const std::string& file, bool loop) {
    if (!init()) return false;
    _file = file;
    _loop = loop;
    return true;
}

unsigned int AudioComponent::play() {
    if (_file.empty()) return 0;
    _effectId = AudioEngine::getInstance()->playEffect(_file, _loop);
    return _effectId;
}

// Id 0 stands for nothing to stop, so a second stop does nothing.
void AudioComponent::stop() {
    if (_effectId) AudioEngine::getInstance()->stopEffect(_effectId);
    _effectId = 0;
}

}  // namespace eng::ui
