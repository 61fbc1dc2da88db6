#include <functional>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "grid/GridView.h"
#include "grid/IAPAdapter.h"
#include "node/Scene.h"
#include "support/EngineFixture.h"
#include "ui/ScrollView.h"

using namespace eng;
using namespace studio;

namespace {

// Adds a hidden frame to each cell, as the game's adapter does, and records the touch steps.
class RecordingAdapter final : public IAPAdapter {
public:
    RecordingAdapter(GridView* grid, const std::string& frame, std::vector<std::string>* log, bool* destroyed)
        : IAPAdapter(grid, frame), _log(log), _destroyed(destroyed) {}
    ~RecordingAdapter() override {
        if (_destroyed) *_destroyed = true;
    }
    void itemView(Node* item, long index) override {
        IAPAdapter::itemView(item, index);
        if (!getChooseImage().empty() && !item->getChildByTag(kChooseTag)) {
            auto* frame = Node::create();
            frame->setVisible(false);
            item->addChild(frame, 0, kChooseTag);
        }
    }
    void itemDown(Node* item) override {
        IAPAdapter::itemDown(item);
        _log->push_back("down " + std::to_string(getIndexOf(item)));
    }
    void itemUp(Node* item) override {
        IAPAdapter::itemUp(item);
        _log->push_back("up " + std::to_string(getIndexOf(item)));
    }
    void itemCancel(Node* item) override {
        IAPAdapter::itemCancel(item);
        _log->push_back("cancel " + std::to_string(getIndexOf(item)));
        if (onCancel) onCancel();
    }
    std::function<void()> onCancel;

private:
    std::vector<std::string>* _log;
    bool* _destroyed;
};

// Works from the middle of the content box, so the result does not depend on the node's anchor
// point.
Vec2 worldCentre(Node* n) {
    return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
}

// A 200x300 one-column grid centred at (320, 480), rows 80 high, 10 apart: cell 1 is centred
// at (320, 590), cell 2 at (320, 500), cell 3 at (320, 410).
class GridViewTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = Scene::create();
        runScene(scene);
        grid = GridView::create(Size(200, 300));
        grid->setAnchorPoint(Vec2(0.5f, 0.5f));
        grid->setPosition(Vec2(320, 480));
        // Vertical with one column. The horizontal test passes (0, 2) for two rows.
        grid->setDirection(1, 1);
        grid->setVSpace(10);
        grid->setOnItemClick([this](GridView* g, long index) {
            EXPECT_EQ(g, grid);
            log.push_back("click " + std::to_string(index));
        });
        scene->addChild(grid);
        adapter = new RecordingAdapter(grid, "content/border.png", &log, &adapterDestroyed);
        // Gives up the test's own reference. From here on the adapter lives only as long as the
        // grid holds it, and the raw member must not be used beyond that.
        adapter->autorelease();
        cells = makeCells(5);
        adapter->setData(cells, "hair");
        frames(1);
    }
    void TearDown() override {
        // Balances the retain in makeCells, including cells made inside a test body.
        for (Node* cell : kept) cell->release();
        EngineFixture::TearDown();
    }
    // Cells kept by the test, as a scene keeps its cached cells.
    std::vector<Node*> makeCells(int n) {
        std::vector<Node*> made;
        for (int i = 0; i < n; ++i) {
            auto* cell = Node::create();
            cell->setContentSize(Size(100, 80));
            cell->setAnchorPoint(Vec2(0.5f, 0.5f));
            cell->retain();
            kept.push_back(cell);
            made.push_back(cell);
        }
        return made;
    }
    // Looks at the tagged frame of each cell without a null check, so the cells must have been set
    // through an adapter that has a choose image.
    std::vector<bool> framesShown() const {
        std::vector<bool> shown;
        for (Node* c : cells) shown.push_back(c->getChildByTag(IAPAdapter::kChooseTag)->isVisible());
        return shown;
    }

    Scene* scene = nullptr;
    GridView* grid = nullptr;
    RecordingAdapter* adapter = nullptr;
    std::vector<Node*> cells;
    std::vector<Node*> kept;
    std::vector<std::string> log;
    bool adapterDestroyed = false;
};

TEST_F(GridViewTest, CellsAreFoundByOneBasedIndexOnly) {
    // Item i is cells[i - 1]; 0, -1 and 6 lie outside 1 to 5 and give null.
    for (long i = 1; i <= 5; ++i) EXPECT_EQ(grid->getItemNode(i), cells[static_cast<size_t>(i - 1)]) << i;
    for (long i : {0L, 6L, -1L}) EXPECT_EQ(grid->getItemNode(i), nullptr) << i;
    // The box reaches up to 480 + 150 = 630. Cell 1 is centred half a cell lower, at 590, and cell
    // 2 another 80 + 10 below that, at 500.
    EXPECT_EQ(worldCentre(cells[0]), Vec2(320, 590)) << "item 1 at the top";
    EXPECT_EQ(worldCentre(cells[1]), Vec2(320, 500));

    std::vector<Node*> fewer = makeCells(2);
    adapter->setData(fewer, "shoes");
    EXPECT_EQ(grid->getItemNode(2), fewer[1]);
    EXPECT_EQ(grid->getItemNode(3), nullptr);
    EXPECT_EQ(cells[0]->getParent(), nullptr) << "the previous cells leave the grid";
    adapter->setData(cells, "hair");
    EXPECT_EQ(cells[0]->getParent(), grid->getContainer()) << "and can come back";
    EXPECT_EQ(fewer[0]->getParent(), nullptr);
}

TEST_F(GridViewTest, HorizontalGridsFillColumnByColumn) {
    grid->setContentSize(Size(300, 200));
    grid->setDirection(0, 2);
    grid->setHSpace(10);
    grid->setVSpace(0);
    // Column 1 holds items 1 and 2 (top, bottom), column 2 starts with item 3.
    Vec2 first = worldCentre(cells[0]), second = worldCentre(cells[1]), third = worldCentre(cells[2]);
    EXPECT_EQ(first.x, second.x);
    // One cell height of 80 plus a vertical space of 0. The column step below is the width of 100
    // plus the horizontal space of 10.
    EXPECT_EQ(first.y - second.y, 80);
    EXPECT_EQ(third.x - first.x, 110);
    EXPECT_EQ(third.y, first.y);
}

TEST_F(GridViewTest, ATapReportsDownUpThenTheItemButADragCancels) {
    struct Case {
        const char* what;
        std::vector<Vec2> moves;  // after the finger goes down at cell 2
        std::vector<std::string> want;
        bool scrolls;
    };
    const Vec2 start(320, 500);
    // The limit is on summed travel. Moves of 5 + 5 = 10 still make a tap, while 6 + 6 = 12
    // cancel. The last case is back at its start after 12 points and is cancelled all the same.
    const std::vector<Case> cases = {
        {"tap", {}, {"down 2", "up 2", "click 2"}, false},
        {"ten points is still a tap", {{320, 505}, {320, 510}}, {"down 2", "up 2", "click 2"}, false},
        {"drag", {{320, 506}, {320, 512}, {320, 540}}, {"down 2", "cancel 2"}, true},
        // What counts is the way travelled, not the distance from the start.
        {"back and forth", {{320, 506}, {320, 500}, {320, 506}}, {"down 2", "cancel 2"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // A drag leaves the list scrolled, so the next round must bring cell 2 back under the
        // start point.
        grid->scrollToLeftAndTop(0, false);
        float top = grid->getScrollView()->getInnerContainerPosition().y;
        down(start);
        // A pressed cell is dimmed to 150 and has to return to 255 both after a tap and after a
        // cancel.
        EXPECT_EQ(cells[1]->getOpacity(), 150);
        for (const Vec2& p : c.moves) move(p);
        up(c.moves.empty() ? start : c.moves.back());
        EXPECT_EQ(log, c.want);
        EXPECT_EQ(cells[1]->getOpacity(), 255);
        EXPECT_EQ(grid->getScrollView()->getInnerContainerPosition().y != top, c.scrolls);
    }
}

TEST_F(GridViewTest, ATouchCancelledOnCancelDoesNotScroll) {
    adapter->onCancel = [this]() { grid->cancelTouch(); };
    float top = grid->getScrollView()->getInnerContainerPosition().y;
    down(Vec2(320, 500));
    for (float y : {506.0f, 540.0f, 600.0f}) move(Vec2(320, y));
    up(Vec2(320, 600));
    EXPECT_EQ(log, (std::vector<std::string>{"down 2", "cancel 2"}));
    EXPECT_EQ(grid->getScrollView()->getInnerContainerPosition().y, top);
}

TEST_F(GridViewTest, TouchesOutsideCellsOrWhileDisabledReportNothing) {
    // Cell 1 covers y 550 to 630 and cell 2 covers 460 to 540, so 545 hits neither.
    tap(Vec2(320, 545));  // the space between cells 1 and 2
    // Cell 4 is centred at 320 and covers 280 to 360, but the grid's box ends at 480 - 150 = 330.
    tap(Vec2(320, 320));  // cell 4 lies partly here, but outside the grid's box
    grid->setTouchEnabled(false);
    tap(Vec2(320, 500));
    // Touch is enabled again first, so the last tap is stopped by the hidden grid alone.
    grid->setTouchEnabled(true);
    grid->setVisible(false);
    tap(Vec2(320, 500));
    EXPECT_TRUE(log.empty());
}

TEST_F(GridViewTest, TheChosenFrameFollowsEachGroupKeysChoice) {
    EXPECT_EQ(adapter->getGroupKey(), "hair");
    EXPECT_EQ(adapter->getChoose(), 1) << "a new key chooses item 1";
    // Shows the frame of the choice stored for the current key. The test calls it after setData
    // whenever it wants the frames to match.
    adapter->defaultChoose();
    EXPECT_EQ(framesShown(), (std::vector<bool>{true, false, false, false, false}));
    adapter->setChoose(3);
    EXPECT_EQ(framesShown(), (std::vector<bool>{false, false, true, false, false}));

    adapter->setChoose("top", 4);  // a preset for a key not shown yet
    EXPECT_EQ(framesShown(), (std::vector<bool>{false, false, true, false, false}));
    std::vector<Node*> tops = makeCells(5);
    adapter->setData(tops, "top");
    adapter->defaultChoose();
    EXPECT_EQ(tops[3]->getChildByTag(IAPAdapter::kChooseTag)->isVisible(), true);

    adapter->setData(cells, "hair");
    adapter->defaultChoose();
    EXPECT_EQ(framesShown(), (std::vector<bool>{false, false, true, false, false})) << "hair kept its choice";

    // Cells without a frame are passed over.
    auto* bare = new RecordingAdapter(grid, "", &log, nullptr);
    bare->autorelease();
    // Setting data through another adapter makes that one the grid's adapter. Its empty choose
    // image leaves these new cells without a frame, yet the choice must still be recorded.
    bare->setData(makeCells(3), "x");
    bare->setChoose(2);
    EXPECT_EQ(bare->getChoose(), 2);
    EXPECT_EQ(grid->getAdapter(), bare);
}

TEST_F(GridViewTest, TheGridKeepsItsAdapterAlive) {
    // Drops the autoreleased reference from SetUp, so that the grid's hold is what is really being
    // tested.
    AutoreleasePool::getInstance()->clear();
    frames(2);
    EXPECT_FALSE(adapterDestroyed);
    EXPECT_EQ(grid->getAdapter()->getCount(), 5);
    tap(Vec2(320, 590));
    EXPECT_EQ(log, (std::vector<std::string>{"down 1", "up 1", "click 1"}));
    // Leaving the scene must end the grid and with it the adapter. The adapter member points to a
    // destroyed object after this.
    grid->removeFromParent();
    AutoreleasePool::getInstance()->clear();
    EXPECT_TRUE(adapterDestroyed);
}

}  // namespace
