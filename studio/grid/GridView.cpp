#include "grid/GridView.h"

#include <algorithm>

#include "base/Log.h"
#include "event/Touch.h"
#include "grid/Adapter.h"
#include "ui/ScrollView.h"

using eng::Node;
using eng::Size;
using eng::Vec2;
using eng::ui::ScrollView;

namespace studio {

GridView::GridView() = default;

// The adapter can outlive the grid and its _grid is a plain pointer, so it is cleared here unless
// it already names another grid.
GridView::~GridView() {
    if (_adapter && _adapter->_grid == this) _adapter->_grid = nullptr;
    eng::safeRelease(_adapter);
    eng::safeRelease(_pressed);
}

GridView* GridView::create(const Size& size) {
    return eng::createAutoreleasedWith<GridView>(&GridView::initWithSize, size);
}

bool GridView::init() {
    return initWithSize(Size());
}

bool GridView::initWithSize(const Size& size) {
    if (!Widget::init()) return false;
    _scroll = ScrollView::create();
    if (!_scroll) return false;
    // The grid takes the touches itself; the view only clips, holds and moves the cells.
    _scroll->setTouchEnabled(false);
    _scroll->setScrollBarEnabled(false);
    _scroll->setBounceEnabled(false);
    _scroll->setDirection(ScrollView::Direction::VERTICAL);
    _scroll->setPosition(Vec2::ZERO);
    addChild(_scroll);
    // Comes after _scroll is created, because the override passes the size on to it.
    setContentSize(size);
    setTouchEnabled(true);
    // The grid scrolls by itself; an enclosing scroll view must not take its drags over.
    setPropagateTouchEvents(false);
    return true;
}

Node* GridView::getContainer() const {
    return _scroll ? _scroll->getInnerContainer() : nullptr;
}

void GridView::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    if (!_scroll) return;
    _scroll->setContentSize(size);
    layoutCells(false);
}

void GridView::setDirection(int direction, int lines) {
    if (direction != kHorizontal && direction != kVertical) {
        eng::log("GridView: direction %d is neither 0 (horizontal) nor 1 (vertical); vertical used",
                 direction);
        direction = kVertical;
    }
    _direction = direction;
    // layoutCells divides by _lines, so it must stay at least 1.
    _lines = std::max(1, lines);
    _scroll->setDirection(isVertical() ? ScrollView::Direction::VERTICAL : ScrollView::Direction::HORIZONTAL);
    layoutCells(true);
}

void GridView::setVSpace(float space) {
    _vSpace = std::max(0.0f, space);
    layoutCells(false);
}

void GridView::setHSpace(float space) {
    _hSpace = std::max(0.0f, space);
    layoutCells(false);
}

void GridView::setAdapter(Adapter* adapter) {
    if (adapter == _adapter) return;
    eng::RefGuard keep(_adapter);
    if (_adapter) {
        // Reads the old adapter's cell list, so it has to run before that adapter is released.
        replaceCells(_adapter->getDatas(), {});
        if (_adapter->_grid == this) _adapter->_grid = nullptr;
    }
    eng::assignRetained(_adapter, adapter);
    if (!_adapter) return;
    // The adapter is already retained here: the other grid may have held the only other reference,
    // and its setAdapter(nullptr) releases it. That call also empties the other container.
    if (_adapter->_grid && _adapter->_grid != this) _adapter->_grid->setAdapter(nullptr);
    _adapter->_grid = this;
    replaceCells({}, _adapter->getDatas());
    layoutCells(true);
}

Node* GridView::getItemNode(long index) const {
    return _adapter ? _adapter->getItem(index) : nullptr;
}

void GridView::refresh() {
    if (!_adapter) return;
    eng::RefGuard keep(_adapter);
    _adapter->refresh();
}

void GridView::scrollToLeftAndTop(float seconds, bool attenuated) {
    if (isVertical())
        _scroll->scrollToTop(seconds, attenuated);
    else
        _scroll->scrollToLeft(seconds, attenuated);
}

void GridView::scrollToRightAndBottom(float seconds, bool attenuated) {
    if (isVertical())
        _scroll->scrollToBottom(seconds, attenuated);
    else
        _scroll->scrollToRight(seconds, attenuated);
}

// Cells in both lists stay where they are: with old A, B and now B, C, A leaves, B is untouched
// and C joins. A cell listed twice in `now` is added once, since the second pass finds it in the
// container.
void GridView::replaceCells(const std::vector<Node*>& old, const std::vector<Node*>& now) {
    Node* container = getContainer();
    if (!container) return;
    for (Node* cell : old)
        if (cell->getParent() == container && std::find(now.begin(), now.end(), cell) == now.end())
            cell->removeFromParentAndCleanup(false);
    for (Node* cell : now) {
        if (cell->getParent() == container) continue;
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        container->addChild(cell);
    }
}

// Cells that are not in the container get no slot and the later ones close up, so a slot number
// can be lower than the adapter index suggests.
void GridView::layoutCells(bool fromStart) {
    if (!_scroll) return;
    std::vector<Node*> cells;
    if (_adapter)
        for (Node* cell : _adapter->getDatas())
            if (cell->getParent() == getContainer()) cells.push_back(cell);

    float cellW = 0, cellH = 0;
    for (Node* cell : cells) {
        eng::Rect box = cell->getBoundingBox();
        cellW = std::max(cellW, box.size.width);
        cellH = std::max(cellH, box.size.height);
    }
    const long lines = _lines;
    // Rounds up, so a partly filled line still counts: 7 cells in 3 columns give (7 + 2) / 3 = 3
    // rows.
    const long along = (static_cast<long>(cells.size()) + lines - 1) / lines;
    const Size view = _contentSize;
    // Spaces go between slots only: 3 cells of 100 with space 10 take 320. No cells take 0 rather
    // than a negative space.
    auto extent = [](long count, float cell, float space) {
        return count > 0 ? static_cast<float>(count) * cell + static_cast<float>(count - 1) * space : 0.0f;
    };
    if (isVertical())
        _scroll->setInnerContainerSize(Size(view.width, extent(along, cellH, _vSpace)));
    else
        _scroll->setInnerContainerSize(Size(extent(along, cellW, _hSpace), view.height));
    // Read back from the view, because y is measured down from the height it really has.
    const Size inner = _scroll->getInnerContainerSize();

    for (size_t i = 0; i < cells.size(); ++i) {
        const long n = static_cast<long>(i);
        Vec2 centre;
        if (isVertical()) {
            const long row = n / lines, col = n % lines;
            // Uses the full column count, so a short last row starts at the left instead of being
            // centred. In a view 640 wide, 3 columns of 200 with space 10 take 620, left is 10 and
            // the centres are 110, 320 and 530.
            float left = (view.width - extent(lines, cellW, _hSpace)) / 2;
            centre.x = left + static_cast<float>(col) * (cellW + _hSpace) + cellW / 2;
            centre.y = inner.height - (static_cast<float>(row) * (cellH + _vSpace) + cellH / 2);
        } else {
            const long col = n / lines, row = n % lines;
            // The y axis points up, so this is the upper edge of the centred block: height 500
            // with 2 rows of 100 and space 10 gives (500 + 210) / 2 = 355, and row centres at 305
            // and 195.
            float top = (view.height + extent(lines, cellH, _vSpace)) / 2;
            centre.x = static_cast<float>(col) * (cellW + _hSpace) + cellW / 2;
            centre.y = top - (static_cast<float>(row) * (cellH + _vSpace) + cellH / 2);
        }
        // Whatever the cell's anchor, its box is centred on the slot.
        eng::Rect box = cells[i]->getBoundingBox();
        // For a box 100 wide with the position on its left edge this is -50 in x, so a slot centre
        // of 110 puts the position at 60.
        Vec2 fromBoxCentre = cells[i]->getPosition() - Vec2(box.getMidX(), box.getMidY());
        cells[i]->setPosition(centre + fromBoxCentre);
    }
    if (fromStart) {
        if (isVertical())
            _scroll->jumpToTop();
        else
            _scroll->jumpToLeft();
    }
}

// Converting into the container's space accounts for the scroll offset. Where boxes overlap, the
// first cell in adapter order wins; a point in a gap gives null.
Node* GridView::cellAt(const Vec2& worldPoint) const {
    Node* container = getContainer();
    if (!_adapter || !container) return nullptr;
    Vec2 local = container->convertToNodeSpace(worldPoint);
    for (Node* cell : _adapter->getDatas())
        if (cell->getParent() == container && cell->isVisible() &&
            cell->getBoundingBox().containsPoint(local))
            return cell;
    return nullptr;
}

bool GridView::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    // One finger at a time.
    if (_activeTouch) return false;
    if (!Widget::onTouchBegan(touch, event)) return false;
    eng::RefGuard self(this);
    _travel = 0;
    _scrolling = false;
    eng::assignRetained(_pressed, cellAt(touch->getLocation()));
    if (_pressed && _adapter) {
        eng::RefGuard keep(_adapter);
        _adapter->itemDown(_pressed);
    }
    // True even when no cell was hit, so a drag can start in a gap.
    return true;
}

void GridView::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    if (touch != _activeTouch) return;
    eng::RefGuard self(this);
    Widget::onTouchMoved(touch, event);
    // Someone may have cancelled the touch (cancelTouch) from a callback.
    if (_touchCancelled || touch != _activeTouch) return;
    Vec2 delta = touch->getDelta();
    _travel += delta.length();
    if (!_scrolling) {
        if (_travel <= kCancelDistance) return;
        _scrolling = true;
        finishPress(false);
        // The owner may take the finger from the grid as it cancels (an icon lifted from a cell).
        if (_touchCancelled || touch != _activeTouch) return;
    }
    if (isVertical())
        delta.x = 0;
    else
        delta.y = 0;
    _scroll->setInnerContainerPosition(_scroll->getInnerContainerPosition() + delta);
}

void GridView::releaseUpEvent() {
    Widget::releaseUpEvent();
    // After a scroll _pressed is already null, so this does nothing more.
    finishPress(!_scrolling);
}

void GridView::cancelUpEvent() {
    Widget::cancelUpEvent();
    finishPress(false);
}

void GridView::finishPress(bool tapped) {
    Node* cell = _pressed;
    if (!cell) return;
    // Cleared before any callback, so a nested call, such as a cancel from inside itemUp, finds no
    // press to end.
    _pressed = nullptr;
    eng::RefGuard self(this);
    eng::RefGuard keepCell(cell);
    cell->release();  // the reference _pressed held; keepCell holds it to the end
    if (!_adapter) return;
    eng::RefGuard keepAdapter(_adapter);
    Adapter* adapter = _adapter;
    if (!tapped) {
        adapter->itemCancel(cell);
        return;
    }
    adapter->itemUp(cell);
    // Looked up after itemUp, which may have changed the cells; a cell no longer in the adapter
    // gives -1 and no click.
    long index = adapter->getIndexOf(cell);
    if (index >= 1 && _onItemClick) {
        // Runs a copy, since the handler may replace _onItemClick while it is being called.
        ItemClickCallback callback = _onItemClick;
        callback(this, index);
    }
}

}  // namespace studio
