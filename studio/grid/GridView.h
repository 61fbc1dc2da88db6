#pragma once

#include <functional>
#include <vector>

#include "ui/Widget.h"

namespace eng::ui {
class ScrollView;
}

namespace studio {

class Adapter;

// A clipped, scrolling grid of the cells of its adapter (which it retains). Cells run along
// the scroll direction in `lines` rows (horizontal) or columns (vertical), item 1 at the top
// left; vertical grids fill row by row, horizontal ones column by column. Cells are centred
// in slots the size of the largest cell; the spaces go between slots only.
//
// Touch: a finger going down on a cell reports DOWN to the adapter. Once the finger has
// travelled more than kCancelDistance points in all, the grid follows it and reports CANCEL;
// nothing else follows for that touch. A finger lifted before that reports UP, then the item
// callback with the cell's 1-based index. An owner that cancels the touch on CANCEL keeps the
// grid from scrolling.
class GridView final : public eng::ui::Widget {
public:
    enum Direction { kHorizontal = 0, kVertical = 1 };
    using ItemClickCallback = std::function<void(GridView* grid, long index)>;
    static constexpr float kCancelDistance = 10.0f;

    GridView();
    ~GridView() override;
    static GridView* create(const eng::Size& size);
    bool init() override;
    bool initWithSize(const eng::Size& size);

    // 0 horizontal, 1 vertical (anything else is taken as vertical, with a log line); lines
    // below 1 count as 1.
    void setDirection(int direction, int lines);
    int getDirection() const { return _direction; }
    int getLines() const { return _lines; }
    void setVSpace(float space);
    void setHSpace(float space);
    float getVSpace() const { return _vSpace; }
    float getHSpace() const { return _hSpace; }

    void setOnItemClick(const ItemClickCallback& callback) { _onItemClick = callback; }

    // The grid shows the new adapter's cells in place of the old one's.
    void setAdapter(Adapter* adapter);
    Adapter* getAdapter() const { return _adapter; }
    // Null outside 1..count.
    eng::Node* getItemNode(long index) const;
    // Runs the adapter's refresh.
    void refresh();

    // Timed scrolls to the start (left or top) or the end of the cells; 0 s jumps.
    void scrollToLeftAndTop(float seconds, bool attenuated);
    void scrollToRightAndBottom(float seconds, bool attenuated);

    void setContentSize(const eng::Size& size) override;
    eng::ui::ScrollView* getScrollView() const { return _scroll; }
    // The node the cells are children of.
    eng::Node* getContainer() const;
    // Places the cells again; fromStart also scrolls back to the start.
    void layoutCells(bool fromStart);

protected:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void releaseUpEvent() override;
    void cancelUpEvent() override;

private:
    friend class Adapter;
    // The cells of `old` leave the container, those of `now` join it.
    void replaceCells(const std::vector<eng::Node*>& old, const std::vector<eng::Node*>& now);
    eng::Node* cellAt(const eng::Vec2& worldPoint) const;
    // Ends the press of the cell under the finger: UP then the item callback, or CANCEL.
    void finishPress(bool tapped);
    bool isVertical() const { return _direction == kVertical; }

    eng::ui::ScrollView* _scroll = nullptr;  // a child; clips and moves the cells
    Adapter* _adapter = nullptr;             // retained
    ItemClickCallback _onItemClick;
    int _direction = kVertical;
    int _lines = 1;
    float _vSpace = 0, _hSpace = 0;

    eng::Node* _pressed = nullptr;  // retained while a finger holds it
    float _travel = 0;
    bool _scrolling = false;
};

}  // namespace studio
