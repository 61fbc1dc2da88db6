#include <string>
#include <vector>

#include "common/IAPAdapterM.h"
#include "grid/GridView.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "reward/GameDataAccess.h"
#include "reward/RewardingService.h"
#include "support/EngineFixture.h"

using eng::Node;
using eng::Size;
using eng::Vec2;
using studio::GridView;
using Step = IAPAdapterM::TouchEventType;

namespace {

constexpr const char* kFrame = "content/border.png";

// The cells the gift table locks until its gift is claimed, in gift order. Whole-tool gifts
// lock no cell.
struct Gift {
    const char* category;
    // One-based positions, in the form cellsWith() returns them. An empty list stands for a gift
    // that locks no cell.
    std::vector<long> lockedCells;
};
// The order carries meaning: entry g is free once more than g gifts are claimed. With 8 claimed,
// "hair" at index 7 is free while "headwear" at index 8 still locks cell 7.
const Gift kGifts[] = {
    {"earings", {2}},   {"gloves", {10}},     {"blusher", {}},   {"top", {5}},
    {"h_eye", {2}},     {"accessories", {3}}, {"face", {3}},     {"hair", {8}},
    {"headwear", {7}},  {"eye_mask", {}},     {"lib_gross", {}}, {"dress", {2}},
    {"eye_lashes", {}}, {"necklace", {8}},    {"shoes", {2}},    {"bottom", {2}},
};

// A 4-column grid of 100x100 cells, 12 of them in three rows, in a running scene; nothing
// claimed yet.
class GridAdapterTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        useAssetPack();
        scene = eng::Scene::create();
        grid = makeGrid();
        runScene(scene);
    }
    void TearDown() override {
        for (Node* cell : kept) cell->release();
        EngineFixture::TearDown();
    }
    GridView* makeGrid() {
        GridView* g = GridView::create(Size(400, 300));
        g->setAnchorPoint(Vec2(0.5f, 0.5f));
        g->setPosition(Vec2(320, 480));
        g->setDirection(GridView::kVertical, 4);
        scene->addChild(g);
        return g;
    }
    // Kept by the test, as scenes keep the cells of their categories.
    std::vector<Node*> makeCells(int n = 12) {
        std::vector<Node*> made;
        for (int i = 0; i < n; ++i) {
            auto* cell = Node::create();
            cell->setContentSize(Size(100, 100));
            cell->setAnchorPoint(Vec2(0.5f, 0.5f));
            cell->retain();
            kept.push_back(cell);
            made.push_back(cell);
        }
        return made;
    }
    static std::vector<long> cellsWith(const std::vector<Node*>& cells, int tag, bool visibleOnly) {
        std::vector<long> found;
        for (size_t i = 0; i < cells.size(); ++i) {
            Node* child = cells[i]->getChildByTag(tag);
            if (child && (!visibleOnly || child->isVisible())) found.push_back(static_cast<long>(i) + 1);
        }
        return found;
    }
    static std::vector<long> badged(const std::vector<Node*>& cells) {
        return cellsWith(cells, IAPAdapterM::kLockTag, false);
    }
    static std::vector<long> framed(const std::vector<Node*>& cells) {
        return cellsWith(cells, IAPAdapterM::kChooseTag, true);
    }
    static int childrenTagged(const std::vector<Node*>& cells, int tag) {
        int n = 0;
        for (Node* cell : cells)
            for (Node* child : cell->getChildren()) n += child->getTag() == tag;
        return n;
    }
    static Vec2 centreOf(Node* n) {
        return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }

    eng::Scene* scene = nullptr;
    GridView* grid = nullptr;
    std::vector<Node*> kept;
};

TEST_F(GridAdapterTest, BadgesMarkExactlyTheCellsTheGiftTableStillLocks) {
    auto* adapter = IAPAdapterM::createM(grid, kFrame);
    for (int claimed : {0, 8, 16}) {
        // Sets the claimed count directly, without going through a claim. The three values stand
        // for none, half and all of the sixteen gifts.
        GameDataAccess::getInstance()->setRewardNumber(claimed);
        for (int g = 0; g < RewardingService::kGiftCount; ++g) {
            const Gift& gift = kGifts[g];
            SCOPED_TRACE(std::string(gift.category) + " with " + std::to_string(claimed) + " claimed");
            // New cells for each category, so that a badge from the round before cannot be
            // counted.
            std::vector<Node*> cells = makeCells();
            adapter->setData(cells, gift.category);
            EXPECT_EQ(badged(cells), g < claimed ? std::vector<long>{} : gift.lockedCells);
        }
    }
    GameDataAccess::getInstance()->setRewardNumber(0);
    std::vector<Node*> cells = makeCells();
    adapter->setData(cells, "crown");
    EXPECT_TRUE(badged(cells).empty()) << "a category without a gift is never locked";

    adapter->setData(cells, "earings");
    // Index 1 is cell 2, the one that "earings" locks.
    Node* badge = cells[1]->getChildByTag(IAPAdapterM::kLockTag);
    ASSERT_NE(badge, nullptr);
    EXPECT_NE(dynamic_cast<eng::Sprite*>(badge), nullptr);
    // Measured inside the 100x100 cell, which puts the badge toward the right and near the bottom.
    EXPECT_EQ(badge->getPosition(), Vec2(70, 20));
    EXPECT_EQ(badge->getLocalZOrder(), IAPAdapterM::kLockZOrder);
    EXPECT_EQ(badge->getContentSize(), Size(50, 56)) << "the pack's lock_reward.png";
}

TEST_F(GridAdapterTest, AClaimDropsItsBadgesAtTheNextRefreshAndTheChoiceKeepsItsFrame) {
    auto* earingsAdapter = IAPAdapterM::createM(grid, kFrame);
    GridView* glovesGrid = makeGrid();
    auto* glovesAdapter = IAPAdapterM::createM(glovesGrid, kFrame);
    std::vector<Node*> earings = makeCells(), gloves = makeCells();
    earingsAdapter->setData(earings, "earings");
    glovesAdapter->setData(gloves, "gloves");
    EXPECT_TRUE(framed(earings).empty()) << "frames start hidden";
    earingsAdapter->setChoose(5);

    EXPECT_EQ(badged(earings), std::vector<long>{2});
    EXPECT_EQ(badged(gloves), std::vector<long>{10});
    EXPECT_EQ(childrenTagged(earings, IAPAdapterM::kChooseTag), 12) << "every cell gets a hidden frame";
    EXPECT_EQ(framed(earings), std::vector<long>{5});

    // What the item scenes do when a gift is claimed.
    RewardingService::getInstance()->setUnLockedDelegate([&](int) {
        // Both grids are refreshed although the first claim frees just one category, so the gloves
        // also show that a refresh keeps a badge that is still due.
        grid->refresh();
        glovesGrid->refresh();
    });
    ASSERT_TRUE(RewardingService::getInstance()->needShowReward());
    RewardingService::getInstance()->getRewardClick();
    // The delegate captures locals by reference and has to go before they do.
    RewardingService::getInstance()->setUnLockedDelegate(nullptr);

    EXPECT_TRUE(badged(earings).empty()) << "gift 1 freed the earrings";
    EXPECT_EQ(badged(gloves), std::vector<long>{10}) << "gift 2 is still to come";
    EXPECT_EQ(framed(earings), std::vector<long>{5});

    // Building the same cells again adds nothing twice.
    glovesAdapter->setData(gloves, "gloves");
    // Counted with childrenTagged(), because a second badge on cell 10 would not change what
    // badged() returns.
    EXPECT_EQ(childrenTagged(gloves, IAPAdapterM::kLockTag), 1);
    EXPECT_EQ(childrenTagged(gloves, IAPAdapterM::kChooseTag), 12);
    // Choosing cell 2 also hides the frame on cell 5; one choice is shown at a time.
    earingsAdapter->setChoose(2);
    EXPECT_EQ(framed(earings), std::vector<long>{2});
}

TEST_F(GridAdapterTest, ACellReusedWhereItIsFreeLosesItsBadge) {
    auto* adapter = IAPAdapterM::createM(grid, kFrame);
    std::vector<Node*> cells = makeCells();
    adapter->setData(cells, "earings");
    ASSERT_EQ(badged(cells), std::vector<long>{2});
    // The two cells trade places. The old cell 2 is now first and loses its badge, and the old
    // cell 1 stands in the locked second position. As badged() reads the original order, the
    // answer is 1.
    adapter->setData({cells[1], cells[0]}, "earings");
    EXPECT_EQ(badged(cells), std::vector<long>{1}) << "the badge went with the position, not the cell";
}

TEST_F(GridAdapterTest, WithoutAChoiceImageNoCellGetsAFrame) {
    auto* adapter = IAPAdapterM::createM(grid, "");
    std::vector<Node*> cells = makeCells();
    adapter->setData(cells, "earings");
    // Choosing has to cope with cells that have no frame to show, and the badges do not depend on
    // frames.
    adapter->setChoose(3);
    EXPECT_EQ(childrenTagged(cells, IAPAdapterM::kChooseTag), 0);
    EXPECT_EQ(badged(cells), std::vector<long>{2});
}

TEST_F(GridAdapterTest, FingerStepsReachTheOwnerAfterTheCellIsDimmedOrRestored) {
    auto* adapter = IAPAdapterM::createM(grid, kFrame);
    std::vector<Node*> cells = makeCells();
    adapter->setData(cells, "hair");
    std::vector<std::string> got;
    // Reads the opacity inside the callback, which proves the order: "6:0@150" means cell 6, step
    // 0, and already dimmed to 150 when the owner hears of it.
    adapter->setTouchEventCall([&](Node* item, Step type) {
        got.push_back(std::to_string(adapter->getIndexByNode(item)) + ":" +
                      std::to_string(static_cast<int>(type)) + "@" + std::to_string(item->getOpacity()));
    });
    struct Case {
        const char* what;
        std::vector<Vec2> moves;
        // When false, the finger stays down after the check.
        bool lift;
        std::vector<std::string> want;
    };
    const Vec2 start = centreOf(cells[5]);
    // A tap ends in step 1. A drag ends in step 2 with the opacity back at 255, and lifting the
    // finger afterwards reports nothing more. The held case must stay last, since a new touch
    // could not start cleanly while its finger is down.
    const std::vector<Case> cases = {
        {"tap", {}, true, {"6:0@150", "6:1@255"}},
        {"drag", {start + Vec2(0, 15), start + Vec2(0, 40)}, true, {"6:0@150", "6:2@255"}},
        {"held", {}, false, {"6:0@150"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        got.clear();
        // The drag may have scrolled the grid, and start was worked out once for the unscrolled
        // position.
        grid->scrollToLeftAndTop(0, false);
        down(start);
        for (const Vec2& p : c.moves) move(p);
        if (c.lift) up(c.moves.empty() ? start : c.moves.back());
        EXPECT_EQ(got, c.want);
    }
    // Ends the held touch once its result has been compared, so the extra step does not disturb
    // the check.
    up(start);
}

TEST_F(GridAdapterTest, IndexOfANodeIsOneBasedAndMinusOneForStrangers) {
    auto* adapter = IAPAdapterM::createM(grid, kFrame);
    EXPECT_EQ(adapter->getIndexByNode(nullptr), -1);
    std::vector<Node*> cells = makeCells();
    EXPECT_EQ(adapter->getIndexByNode(cells[0]), -1) << "an empty adapter";
    adapter->setData(cells, "shoes");
    EXPECT_EQ(adapter->getIndexByNode(cells[0]), 1);
    EXPECT_EQ(adapter->getIndexByNode(cells[11]), 12);

    // The same category on another adapter does not make its cells known to this one. The grid
    // itself is a node too, but not a cell, so it also gives -1.
    auto* other = IAPAdapterM::createM(makeGrid(), kFrame);
    std::vector<Node*> others = makeCells(3);
    other->setData(others, "shoes");
    EXPECT_EQ(adapter->getIndexByNode(others[0]), -1);
    EXPECT_EQ(adapter->getIndexByNode(grid), -1);
}

}  // namespace
