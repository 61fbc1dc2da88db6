#include "Script.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "HostOptions.h"

namespace host {

namespace {

// The whole word must be used up, so "1.5x" fails, as does a lone "+". The finite test is needed
// because from_chars also accepts "inf" and "nan".
bool toNumber(const std::string& word, double& out) {
    const char* begin = word.data();
    const char* end = begin + word.size();
    if (begin != end && *begin == '+') ++begin;  // from_chars takes no plus sign; `clock +S` needs one
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && begin != end && std::isfinite(out);
}

// Far beyond any real script, and small enough that frame counts stay exact integers.
constexpr double kLongest = 1e9;
// No move of the wall clock can be wider than its whole range.
constexpr double kWidestClockMove = static_cast<double>(HostOptions::kLatestClockMillis / 1000 + 1);

struct Shape {
    const char* word;
    ScriptCommand::Op op;
    int numbers;  // how many numbers follow; -1: one name follows; -2: two names and a number
};

constexpr Shape kShapes[] = {
    {"wait", ScriptCommand::Op::Wait, 1},
    {"frames", ScriptCommand::Op::Frames, 1},
    {"down", ScriptCommand::Op::Down, 2},
    {"move", ScriptCommand::Op::Move, 2},
    {"up", ScriptCommand::Op::Up, 2},
    {"tap", ScriptCommand::Op::Tap, 2},
    {"drag", ScriptCommand::Op::Drag, 5},
    {"tap-node", ScriptCommand::Op::TapNode, -1},
    {"down-node", ScriptCommand::Op::DownNode, -1},
    {"move-node", ScriptCommand::Op::MoveNode, -1},
    {"up-node", ScriptCommand::Op::UpNode, -1},
    {"drag-node", ScriptCommand::Op::DragNode, -2},
    {"back", ScriptCommand::Op::Back, 0},
    {"background", ScriptCommand::Op::Background, 0},
    {"foreground", ScriptCommand::Op::Foreground, 0},
    {"clock", ScriptCommand::Op::Clock, 1},
    {"screenshot", ScriptCommand::Op::Screenshot, -1},
    {"dump", ScriptCommand::Op::Dump, 0},
    {"state-pictures", ScriptCommand::Op::StatePictures, -1},
    {"quit", ScriptCommand::Op::Quit, 0},
};

// The op keeps its default, Invalid, which is what marks the entry as an error.
ScriptCommand invalid(int number, std::string why) {
    ScriptCommand c;
    c.line = number;
    c.text = std::move(why);
    return c;
}

}  // namespace

Script Script::parse(const std::string& source) {
    Script script;
    std::istringstream in(source);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so a reported number matches the line in the script.
        ++number;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        script._commands.push_back(parseLine(line, number));
    }
    return script;
}

ScriptCommand Script::parseLine(const std::string& line, int number) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    std::vector<std::string> args;
    for (std::string a; words >> a;) args.push_back(a);

    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
        if (word == s.word) shape = &s;
    if (!shape) return invalid(number, "unknown command \"" + word + "\"");

    if (shape->numbers == -2) {
        if (args.size() != 3) return invalid(number, word + " takes two names and a number of seconds");
        ScriptCommand c;
        c.op = shape->op;
        c.line = number;
        c.text = args[0];
        c.target = args[1];
        double seconds = 0;
        if (!toNumber(args[2], seconds) || seconds < 0 || seconds > kLongest)
            return invalid(number, word + " takes 0 to 1e9 seconds");
        c.numbers.push_back(seconds);
        return c;
    }
    size_t wanted = shape->numbers < 0 ? 1 : static_cast<size_t>(shape->numbers);
    if (args.size() != wanted) {
        return invalid(number, word + " takes " + std::to_string(wanted) +
                                   (shape->numbers < 0 ? " name" : " number") + (wanted == 1 ? "" : "s") +
                                   ", got " + std::to_string(args.size()));
    }

    ScriptCommand c;
    c.op = shape->op;
    c.line = number;
    if (shape->numbers < 0) {
        c.text = args[0];
        if ((c.op == ScriptCommand::Op::Screenshot || c.op == ScriptCommand::Op::StatePictures) &&
            c.text.find('/') != std::string::npos)
            return invalid(number, "a screenshot name is a file name, without \"/\"");
        return c;
    }
    for (const std::string& a : args) {
        double v = 0;
        if (!toNumber(a, v)) return invalid(number, word + ": \"" + a + "\" is not a number");
        c.numbers.push_back(v);
    }
    switch (c.op) {
        case ScriptCommand::Op::Wait:
            if (c.numbers[0] < 0 || c.numbers[0] > kLongest)
                return invalid(number, "wait takes 0 to 1e9 seconds");
            break;
        case ScriptCommand::Op::Frames:
            if (c.numbers[0] < 0 || c.numbers[0] > kLongest || c.numbers[0] != std::floor(c.numbers[0]))
                return invalid(number, "frames takes a whole number from 0 to 1e9");
            break;
        case ScriptCommand::Op::Drag:
            if (c.numbers[4] < 0 || c.numbers[4] > kLongest)
                return invalid(number, "drag takes 0 to 1e9 seconds");
            break;
        case ScriptCommand::Op::Clock:
            if (args[0][0] != '+' && args[0][0] != '-') return invalid(number, "clock takes +S or -S");
            if (std::fabs(c.numbers[0]) > kWidestClockMove)
                return invalid(number, "clock moves the wall clock by at most " +
                                           std::to_string(static_cast<int64_t>(kWidestClockMove)) +
                                           " seconds");
            break;
        default:
            break;
    }
    return c;
}

}  // namespace host
