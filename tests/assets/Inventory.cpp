/*
 * Reads the asset list line by line, each a kind, a name pattern and an optional size, and stores
 * one item per expanded name. Items from one pattern share the kind, size and line number, and
 * load stops at the first line it cannot read.
 */
#include "Inventory.h"

#include <cstdio>
#include <fstream>
#include <sstream>

std::vector<std::string> Inventory::expand(const std::string& pattern) {
    const auto open = pattern.find('{');
    if (open == std::string::npos) return {pattern};
    const auto close = pattern.find('}', open);
    if (close == std::string::npos) return {pattern};
    const std::string body = pattern.substr(open + 1, close - open - 1);
    std::vector<std::string> choices;
    int from = 0, to = 0;
    char tail = 0;
    // The trailing %c catches leftovers: "1..3" fills two fields and is a range, "1..3x" fills
    // three and is split at commas instead.
    if (std::sscanf(body.c_str(), "%d..%d%c", &from, &to, &tail) == 2) {
        for (int i = from; i <= to; ++i) choices.push_back(std::to_string(i));
    } else {
        std::string item;
        std::stringstream in(body);
        while (std::getline(in, item, ',')) choices.push_back(item);
        // getline yields nothing after a final comma, so the empty choice in "{_hd,}" is added
        // here.
        if (!body.empty() && body.back() == ',') choices.emplace_back();
    }
    std::vector<std::string> out;
    // The first group varies fastest: "{a,b}{1,2}" gives a1, b1, a2, b2.
    for (const auto& rest : expand(pattern.substr(close + 1))) {
        for (const auto& choice : choices) out.push_back(pattern.substr(0, open) + choice + rest);
    }
    return out;
}

bool Inventory::load(const std::string& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        std::istringstream words(line);
        std::string kind, pattern, size;
        if (!(words >> kind) || kind[0] == '#') continue;
        words >> pattern >> size;
        Item base{kind == "picture" ? Kind::Picture : Kind::Sound, "", 0, 0, lineNo};
        // An absent size leaves both numbers at 0; a present one must give two, as 640x960 does.
        if ((kind != "picture" && kind != "sound") || pattern.empty() ||
            (!size.empty() && std::sscanf(size.c_str(), "%dx%d", &base.width, &base.height) != 2)) {
            error = file + ":" + std::to_string(lineNo) + ": cannot read \"" + line + "\"";
            return false;
        }
        for (const auto& name : expand(pattern)) {
            Item item = base;
            item.name = name;
            _items.push_back(item);
        }
    }
    return true;
}
