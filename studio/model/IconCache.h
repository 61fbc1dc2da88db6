#pragma once

#include <map>
#include <string>
#include <vector>

namespace eng {
class Node;
}

namespace studio {

// Grid cells by item category, held strongly: an adapter detaches the cells it stops showing,
// and the same cells come back when the category is shown again.
class IconCache final {
public:
    IconCache() = default;
    IconCache(const IconCache&) = delete;
    IconCache& operator=(const IconCache&) = delete;
    ~IconCache();

    bool isLoaded(const std::string& category) const { return _cells.count(category) != 0; }
    // Empty for a category not loaded.
    const std::vector<eng::Node*>& get(const std::string& category) const;
    // Replaces what the category held.
    void put(const std::string& category, const std::vector<eng::Node*>& cells);
    void clear();

private:
    std::map<std::string, std::vector<eng::Node*>> _cells;  // retained
};

}  // namespace studio
