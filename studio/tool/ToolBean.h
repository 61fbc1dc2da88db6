#pragma once

#include <string>

namespace eng {
class Node;
}

namespace studio {

// What a tool's logic works on, filled from the tools table; the target is the model armature
// of the scene. A plain value: copy it, change a field and hand it back with Tool::setLogicData.
class ToolBean {
public:
    ToolBean() = default;
    ToolBean(const ToolBean& other);
    ToolBean& operator=(const ToolBean& other);
    ~ToolBean();

    // Retained while the bean holds it.
    void setTarget(eng::Node* target);
    eng::Node* getTarget() const { return _target; }

    void setBoneName(const std::string& v) { _boneName = v; }
    const std::string& getBoneName() const { return _boneName; }
    void setBrushPath(const std::string& v) { _brushPath = v; }
    const std::string& getBrushPath() const { return _brushPath; }
    void setTargetPath(const std::string& v) { _targetPath = v; }
    const std::string& getTargetPath() const { return _targetPath; }
    void setParticle(const std::string& v) { _particle = v; }
    const std::string& getParticle() const { return _particle; }
    void setSoundLoop(const std::string& v) { _soundLoop = v; }
    const std::string& getSoundLoop() const { return _soundLoop; }
    void setSoundClick(const std::string& v) { _soundClick = v; }
    const std::string& getSoundClick() const { return _soundClick; }

private:
    eng::Node* _target = nullptr;
    std::string _boneName;
    std::string _brushPath;
    std::string _targetPath;
    std::string _particle;
    std::string _soundLoop;
    std::string _soundClick;
};

}  // namespace studio
