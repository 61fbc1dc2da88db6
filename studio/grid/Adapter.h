#pragma once

#include <vector>

#include "base/Ref.h"

namespace eng {
class Node;
}

namespace studio {

class GridView;

// The ordered cells of a GridView. Cells are nodes; the adapter retains them, the grid shows
// them. Indexes are 1-based throughout. Made over a grid, the adapter becomes that grid's
// adapter (the grid retains it).
class Adapter : public eng::Ref {
public:
    explicit Adapter(GridView* grid = nullptr);
    ~Adapter() override;

    // Replaces the cells: the previous ones leave the grid (a cell kept elsewhere can come back
    // later), the new ones join it, itemView runs for each, then the grid lays them out from
    // its start. Null cells are skipped.
    virtual void setDatas(const std::vector<eng::Node*>& items);
    virtual void addDatas(const std::vector<eng::Node*>& items);
    virtual void addData(eng::Node* item);
    // itemRefresh for every cell.
    virtual void refresh();
    virtual long getCount() const { return static_cast<long>(_items.size()); }
    virtual bool isEmpty() const { return _items.empty(); }

    // What the grid reports of a finger on a cell. The base dims the cell to 150 while the
    // finger is down and restores 255; the opacity does not cascade to the cell's children.
    virtual void itemDown(eng::Node* item);
    virtual void itemUp(eng::Node* item);
    virtual void itemCancel(eng::Node* item);
    // A cell joined the grid at index / is asked to update itself. The base does nothing.
    virtual void itemView(eng::Node* item, long index);
    virtual void itemRefresh(eng::Node* item, long index);

    // Null outside 1..getCount().
    eng::Node* getItem(long index) const;
    // -1 for null or a node that is not a cell of this adapter.
    long getIndexOf(const eng::Node* item) const;
    const std::vector<eng::Node*>& getDatas() const { return _items; }
    GridView* getGridView() const { return _grid; }

private:
    friend class GridView;
    void append(const std::vector<eng::Node*>& items);

    GridView* _grid = nullptr;       // not retained: the grid retains its adapter and clears this
    std::vector<eng::Node*> _items;  // retained
};

}  // namespace studio
