/*
 * Checks how a 640x960 design canvas is fitted into frames of other shapes, and how nodes are then
 * placed against the visible edges. Both tests set a frame size first and recompute the visible
 * rectangle, because the expected positions follow from it.
 */
#include <vector>

#include "director/Director.h"
#include "director/GLView.h"
#include "node/Node.h"
#include "screen/CMVisibleRect.h"
#include "support/EngineFixture.h"

using namespace eng;
using namespace studio;

namespace {

class PlacementTest : public testing_support::EngineFixture {
protected:
    // The frame size is set before the setup call, so that the visible rectangle is worked out
    // from the new frame.
    void useFrame(float w, float h) {
        Director::getInstance()->getOpenGLView()->setFrameSize(Size(w, h));
        CMVisibleRect::setupVisibleRect(640, 960);
    }
};

TEST_F(PlacementTest, VisibleAreaCoversTheCanvasAndCentresIt) {
    struct Case {
        Size frame;
        Size visible;
        Vec2 offset;
        float scale;
    };
    // The larger of the two design-to-frame ratios wins, so the canvas fits inside the visible
    // area. For 1536x2048 these are 640 / 1536, about 0.417, and 960 / 2048 = 0.46875. The visible
    // width is then 1536 * 0.46875 = 720, and the offset is half the surplus, (720 - 640) / 2 =
    // 40.
    const std::vector<Case> cases = {
        {{640, 960}, {640, 960}, {0, 0}, 1.0f},
        {{640, 1136}, {640, 1136}, {0, 88}, 1.0f},
        {{1280, 1920}, {640, 960}, {0, 0}, 0.5f},
        {{1536, 2048}, {720, 960}, {40, 0}, 0.46875f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        useFrame(c.frame.width, c.frame.height);
        EXPECT_EQ(CMVisibleRect::getVisibleSize(), c.visible);
        EXPECT_EQ(Director::getInstance()->getVisibleSize(), c.visible);
        EXPECT_EQ(CMVisibleRect::getDesignOffset(), c.offset);
        EXPECT_FLOAT_EQ(CMVisibleRect::getRealDesignScale(), c.scale);
    }
}

// The visible area is 640x1136, so centred y values move up by 88. Edge flags measure from the
// visible edge to the node's edge: left gives 10 + 50 = 60 and top gives 1136 - 112 - 20 = 1004.
TEST_F(PlacementTest, EdgeFlagsMeasureTheNodesOwnEdges) {
    useFrame(640, 1136);
    struct Case {
        const char* what;
        float x, y;
        int xf, yf;
        Vec2 expected;
    };
    // A 100x40 node anchored at (0.5, 0.5), scaled 2: the scale does not count.
    const std::vector<Case> cases = {
        {"centred design point", 320, 480, kBorderCenter, kBorderCenter, {320, 568}},
        {"left and bottom gaps", 10, 20, kBorderLeft, kBorderBottom, {60, 40}},
        {"right and top gaps", 14, 112, kBorderRight, kBorderTop, {576, 1004}},
        {"centred x, bottom gap", 320, 20, kBorderCenter, kBorderBottom, {320, 40}},
        {"values as they stand", 5, 6, kBorderNone, kBorderNone, {5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* n = Node::create();
        n->setContentSize(Size(100, 40));
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        n->setScale(2);
        CMVisibleRect::setPosition(n, c.x, c.y, c.xf, c.yf);
        EXPECT_EQ(n->getPosition(), c.expected);
    }
    // The form without a node maps a design point by the offset alone: 480 + 88 = 568.
    EXPECT_EQ(CMVisibleRect::getPosition(320, 480), Vec2(320, 568));
}

}  // namespace
