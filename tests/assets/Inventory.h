#pragma once

#include <string>
#include <vector>

// The hand-written list of required asset names (inventory.txt), with its brace patterns expanded.
class Inventory final {
public:
    enum class Kind { Picture, Sound };
    struct Item {
        Kind kind;
        std::string name;
        int width = 0, height = 0;  // 0 when the size is free
        int line = 0;
    };

    bool load(const std::string& file, std::string& error);
    const std::vector<Item>& items() const { return _items; }

    // "{a..b}" gives the integers a to b, "{x,y}" each item; several groups multiply.
    static std::vector<std::string> expand(const std::string& pattern);

private:
    std::vector<Item> _items;
};
