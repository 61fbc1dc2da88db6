/*
 * Keeps lists of grid cells by category and holds one reference on each non-null cell while its
 * list is stored. Replacing a list, clearing or destroying the cache gives those references back.
 */
#include "model/IconCache.h"

#include "node/Node.h"

namespace studio {

namespace {
const std::vector<eng::Node*> kNone;
}

IconCache::~IconCache() {
    clear();
}

const std::vector<eng::Node*>& IconCache::get(const std::string& category) const {
    auto it = _cells.find(category);
    return it == _cells.end() ? kNone : it->second;
}

void IconCache::put(const std::string& category, const std::vector<eng::Node*>& cells) {
    // The new cells are retained before the old ones are released, so a cell in both lists cannot
    // be destroyed in between.
    for (eng::Node* n : cells)
        if (n) n->retain();
    auto it = _cells.find(category);
    if (it != _cells.end()) {
        for (eng::Node* n : it->second)
            if (n) n->release();
        it->second = cells;
    } else {
        _cells.emplace(category, cells);
    }
}

void IconCache::clear() {
    for (auto& [category, cells] : _cells)
        for (eng::Node* n : cells)
            if (n) n->release();
    _cells.clear();
}

}  // namespace studio
