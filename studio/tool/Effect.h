#pragma once

#include "base/Ref.h"

namespace studio {

class Tool;

// The look of a tool in one of its five states (default, before, using, after, click). The tool
// manager makes a new effect by name each time a state is entered and runs execute once.
class Effect : public eng::Ref {
public:
    Effect() = default;
    ~Effect() override = default;

    virtual bool init() { return true; }
    // flag: the active tool took a touch that hit no tool.
    virtual void execute(Tool* tool, bool flag);
};

}  // namespace studio
