/*
 * Copies and destroys the value a tool's logic works from: the strings are copied plainly, while
 * the target goes through setTarget so that each bean holds a reference of its own.
 */
#include "tool/ToolBean.h"

#include "node/Node.h"

namespace studio {

ToolBean::ToolBean(const ToolBean& other)
    : _boneName(other._boneName),
      _brushPath(other._brushPath),
      _targetPath(other._targetPath),
      _particle(other._particle),
      _soundLoop(other._soundLoop),
      _soundClick(other._soundClick) {
    // Copying the bare pointer would leave two destructors releasing one reference.
    setTarget(other._target);
}

ToolBean& ToolBean::operator=(const ToolBean& other) {
    if (this == &other) return *this;
    setTarget(other._target);
    _boneName = other._boneName;
    _brushPath = other._brushPath;
    _targetPath = other._targetPath;
    _particle = other._particle;
    _soundLoop = other._soundLoop;
    _soundClick = other._soundClick;
    return *this;
}

ToolBean::~ToolBean() {
    eng::safeRelease(_target);
}

void ToolBean::setTarget(eng::Node* target) {
    eng::assignRetained(_target, target);
}

}  // namespace studio
