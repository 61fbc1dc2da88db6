#pragma once

#include <string>
#include <vector>

namespace host {

// One line of a headless script, parsed. A line that cannot be parsed stays in the list as
// Invalid, so the runner reports it (with its number) when the run reaches it.
struct ScriptCommand {
    enum class Op {
        Invalid,
        Wait,
        Frames,
        Down,
        Move,
        Up,
        Tap,
        Drag,
        TapNode,
        DownNode,
        MoveNode,
        UpNode,
        DragNode,
        Back,
        Background,
        Foreground,
        Clock,
        Screenshot,
        Dump,
        StatePictures,
        Quit
    };
    Op op = Op::Invalid;
    int line = 0;
    std::vector<double> numbers;  // coordinates, seconds or a count, in the order written
    std::string text;             // the node or screenshot name; for Invalid, what is wrong
    std::string target;           // drag-node: the node the drag ends on
};

class Script final {
public:
    static Script parse(const std::string& source);
    const std::vector<ScriptCommand>& commands() const { return _commands; }

private:
    static ScriptCommand parseLine(const std::string& line, int number);
    std::vector<ScriptCommand> _commands;
};

}  // namespace host
