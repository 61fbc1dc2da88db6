#pragma once

#include <string>

namespace studio {

class Tool;

// The user data of the custom events "logic_done", "logic_begin" and "logic_move": the tool
// whose logic sends it and the name of the part treated. It lives on the sender's stack for the
// length of the (synchronous) dispatch.
struct LogicData {
    Tool* tool = nullptr;
    std::string name;
};

}  // namespace studio
