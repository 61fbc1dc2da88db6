/*
 * Holds a retained, ordered list of item nodes and feeds it to a grid view. Each change follows
 * one order: update the list, let the grid swap its cells, call itemView for each new item, then
 * have the grid lay out. Positions count from 1 in the item hooks and lookups. Without a grid, the
 * list and the hooks still work.
 */
#include "grid/Adapter.h"

#include "grid/GridView.h"
#include "node/Node.h"

namespace studio {

Adapter::Adapter(GridView* grid) {
    if (grid) grid->setAdapter(this);
}

Adapter::~Adapter() {
    for (eng::Node* item : _items) item->release();
}

void Adapter::setDatas(const std::vector<eng::Node*>& items) {
    // Holds the adapter in case an item hook drops the last other reference to it.
    eng::RefGuard self(this);
    std::vector<eng::Node*> old = std::move(_items);
    _items.clear();
    for (eng::Node* item : items) {
        if (!item) continue;
        item->retain();
        _items.push_back(item);
    }
    if (_grid) _grid->replaceCells(old, _items);
    // Iterates over a copy, since a hook that changes the list would upset a loop over _items.
    std::vector<eng::Node*> now = _items;
    for (size_t i = 0; i < now.size(); ++i) itemView(now[i], static_cast<long>(i) + 1);
    if (_grid) _grid->layoutCells(true);
    // Released last: the grid was given the old items above, and one present in both lists keeps
    // its new reference.
    for (eng::Node* item : old) item->release();
}

void Adapter::addDatas(const std::vector<eng::Node*>& items) {
    eng::RefGuard self(this);
    append(items);
}

void Adapter::addData(eng::Node* item) {
    eng::RefGuard self(this);
    append({item});
}

void Adapter::append(const std::vector<eng::Node*>& items) {
    size_t first = _items.size();
    for (eng::Node* item : items) {
        if (!item) continue;
        item->retain();
        _items.push_back(item);
    }
    std::vector<eng::Node*> added(_items.begin() + static_cast<long>(first), _items.end());
    if (_grid) _grid->replaceCells({}, added);
    // With three items held and two added, first is 3 and the new items get positions 4 and 5.
    for (size_t i = 0; i < added.size(); ++i) itemView(added[i], static_cast<long>(first + i) + 1);
    if (_grid) _grid->layoutCells(false);
}

void Adapter::refresh() {
    eng::RefGuard self(this);
    std::vector<eng::Node*> now = _items;
    for (size_t i = 0; i < now.size(); ++i) itemRefresh(now[i], static_cast<long>(i) + 1);
}

void Adapter::itemDown(eng::Node* item) {
    if (item) item->setOpacity(150);
}
void Adapter::itemUp(eng::Node* item) {
    if (item) item->setOpacity(255);
}
void Adapter::itemCancel(eng::Node* item) {
    if (item) item->setOpacity(255);
}
void Adapter::itemView(eng::Node*, long) {}
void Adapter::itemRefresh(eng::Node*, long) {}

eng::Node* Adapter::getItem(long index) const {
    // Position 1 is element 0; with five items, both 0 and 6 give null.
    if (index < 1 || index > getCount()) return nullptr;
    return _items[static_cast<size_t>(index - 1)];
}

long Adapter::getIndexOf(const eng::Node* item) const {
    if (!item) return -1;
    for (size_t i = 0; i < _items.size(); ++i)
        if (_items[i] == item) return static_cast<long>(i) + 1;
    return -1;
}

}  // namespace studio
