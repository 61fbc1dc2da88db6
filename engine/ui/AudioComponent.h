#pragma once

#include <string>

#include "node/Node.h"

namespace eng::ui {

// A sound carried by a layout: a child named "<widget>_Audio" of the widget it belongs to.
// It plays nothing by itself; whoever wires the widget plays it on an ENDED touch or a
// check-box change.
class AudioComponent : public Node {
public:
    AudioComponent();
    static AudioComponent* create(const std::string& file = "", bool loop = false);
    bool init() override;
    bool init(const std::string& file, bool loop);

    void setFile(const std::string& file) { _file = file; }
    const std::string& getFile() const { return _file; }
    void setLoop(bool loop) { _loop = loop; }
    bool isLoop() const { return _loop; }

    // Plays the sound as an effect; returns its id (0 when there is no file).
    unsigned int play();
    void stop();

private:
    std::string _file;
    bool _loop = false;
    unsigned int _effectId = 0;
};

}  // namespace eng::ui
