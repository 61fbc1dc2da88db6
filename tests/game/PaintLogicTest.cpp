#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <typeindex>
#include <vector>

#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "director/Director.h"
#include "effect/MyLogic.h"
#include "event/EventDispatcher.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "paint/ScribbleArmatureNode.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "render/RenderTexture.h"
#include "support/LogicFixture.h"
#include "tool/LogicData.h"
#include "tool/RuntimeFactory.h"

using namespace studio;
namespace fs = std::filesystem;

namespace {

using testing_support::Px;
const Px kClear{0, 0, 0, 0};
const Px kBlue{0, 0, 255, 255};
const char* const kDotWarning = "Warning: Dot use this function frequently";

// A model at (320, 600) with three blank 8x4 parts stacked 20 apart: "cheek" (y 600), "lid"
// (620) and "brow" (640). Colour pictures, 8x4 each: "makeup/lip/<c>.png" a gradient that differs
// per colour, "makeup/base/1.png" opaque blue, "makeup/tint/1.png" red at half alpha.
class PaintLogicTest : public testing_support::LogicFixture {
protected:
    void SetUp() override {
        LogicFixture::SetUp();
        for (const char* sub : {"lip", "base", "tint"}) fs::create_directories(dir + "/makeup/" + sub);
        for (int c : {1, 3, 7}) {
            std::vector<Px> px;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x) px.push_back(lip(c, x, y));
            picture("makeup/lip/" + std::to_string(c) + ".png", 8, 4, px);
        }
        picture("makeup/base/1.png", 8, 4, std::vector<Px>(32, kBlue));
        picture("makeup/tint/1.png", 8, 4, std::vector<Px>(32, Px{255, 0, 0, 128}));
        buildModel(R"({"name": "cheek", "x": 0, "y": 0, "displays": [{"size": [8, 4]}]},
            {"name": "lid", "x": 0, "y": 20, "displays": [{"size": [8, 4]}]},
            {"name": "brow", "x": 0, "y": 40, "displays": [{"size": [8, 4]}]})");
        recordLogicEvents();
    }
    static Px lip(int colour, int x, int y) {
        return {uint8_t(30 * x), uint8_t(60 * y), uint8_t(30 * colour), 255};
    }

    ScribbleArmatureNode* canvasOf(const std::string& bone) {
        return dynamic_cast<ScribbleArmatureNode*>(model->getBone(bone)->getDisplayRenderNode());
    }
    // The world point over a canvas point of a part, as the player sees it.
    eng::Vec2 at(const std::string& bone, float x, float y) {
        return canvasOf(bone)->convertToWorldSpace({x, y});
    }
    // A stroke along one canvas row (0 is the top), every column from `from` to `to`.
    void strokeRow(OperateLogic* l, const std::string& bone, int row, int from = 0, int to = 7) {
        const float y = 3.5f - static_cast<float>(row);
        l->touchMove(at(bone, from + 0.5f, y), at(bone, to + 0.5f, y));
    }
    size_t countLogged(const std::string& line) const {
        return static_cast<size_t>(std::count_if(logLines.begin(), logLines.end(), [&](const std::string& l) {
            return l.find(line) != std::string::npos;
        }));
    }
};

TEST_F(PaintLogicTest, EachMakeupPaintUncoversItsColourUnderTheFingerAndTakesANewColourAtOnce) {
    struct Case {
        const char* name;
        const char* bone;
        size_t dotWarningsPerDown;  // the over and alpha paints set the brush picture at every down
    };
    for (const Case& c : {Case{"MyLogic_4", "cheek", 0}, Case{"MyLogic_4_s", "lid", 1},
                          Case{"MyLogic_4_s_alpha", "brow", 1}}) {
        SCOPED_TRACE(c.name);
        auto* paint = logic<Logic_10>(c.name, c.bone, "lip");
        ASSERT_NE(paint, nullptr);
        ScribbleArmatureNode* canvas = canvasOf(c.bone);
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(paint->getScribble(), canvas);
        EXPECT_EQ(canvas->getContentSize(), eng::Size(8, 4));

        const size_t warnings = countLogged(kDotWarning);
        // The down lands on column 0 of row 1, and the expected picture leaves that pixel clear:
        // pressing alone paints nothing, the moves do.
        const eng::Vec2 start = at(c.bone, 0.5f, 2.5f);
        paint->touchDown(start);
        EXPECT_EQ(countLogged(kDotWarning) - warnings, c.dotWarningsPerDown);
        EXPECT_EQ(paint->getLogicResults(), std::vector<eng::Node*>{canvas});
        strokeRow(paint, c.bone, 1, 2, 5);
        std::vector<Px> expected(32, kClear);
        for (int x = 2; x <= 5; ++x) expected[size_t(8 + x)] = lip(1, x, 1);
        EXPECT_EQ(shown(canvas), expected);

        // A colour chosen while the finger is down shows on the rest of the same stroke; the paint
        // already there keeps its colour.
        if (auto* p = dynamic_cast<MyLogic_4*>(paint)) p->updateIndex(7);
        // The immediate change is asked for through the concrete classes, whereas updateIndex(3L)
        // further down is called on the Logic_10 pointer and applies from the next down.
        if (auto* p = dynamic_cast<MyLogic_4_s*>(paint)) p->updateIndex(7);
        if (auto* p = dynamic_cast<MyLogic_4_s_alpha*>(paint)) p->updateIndex(7);
        EXPECT_EQ(paint->getIndex(), 7);
        strokeRow(paint, c.bone, 3);
        for (int x = 0; x < 8; ++x) expected[size_t(24 + x)] = lip(7, x, 3);
        EXPECT_EQ(shown(canvas), expected);
        paint->touchEnd(start);

        // Through the makeup base the colour waits for the next down.
        paint->updateIndex(3L);
        paint->touchDown(start);
        strokeRow(paint, c.bone, 0);
        for (int x = 0; x < 8; ++x) expected[size_t(x)] = lip(3, x, 0);
        EXPECT_EQ(shown(canvas), expected);
        paint->touchEnd(start);
    }
}

TEST_F(PaintLogicTest, ToolsOnOnePartShareItsCanvasAndOnlyTheReplacingPaintIgnoresWhatIsThere) {
    // Half-alpha red (premultiplied 128, 0, 0, 128) over opaque blue.
    struct Case {
        const char* name;
        const char* bone;
        Px result;
    };
    // The values are premultiplied. Replacing gives 128, 0, 0, 128. Painting over keeps 255 * 127
    // / 255 = 127 of the blue and reaches alpha 128 + 127 = 255. The alpha paint scales the tint
    // by its own alpha once more, 128 * 128 / 255 = 64, so alpha ends at 64 + 127 = 191.
    for (const Case& c :
         {Case{"MyLogic_4", "cheek", {128, 0, 0, 128}}, Case{"MyLogic_4_s", "lid", {128, 0, 127, 255}},
          Case{"MyLogic_4_s_alpha", "brow", {64, 0, 127, 191}}}) {
        SCOPED_TRACE(c.name);
        auto* base = logic<Logic_10>("MyLogic_4", c.bone, "base");
        auto* tint = logic<Logic_10>(c.name, c.bone, "tint");
        ASSERT_NE(base->getScribble(), nullptr);
        // The second tool must reuse the canvas that the first one put on the part; a fresh canvas
        // would lose the base paint.
        EXPECT_EQ(tint->getScribble(), base->getScribble());
        const eng::Vec2 start = at(c.bone, 0.5f, 2.5f);
        base->touchDown(start);
        strokeRow(base, c.bone, 1);
        base->touchEnd(start);
        tint->touchDown(start);
        strokeRow(tint, c.bone, 1, 0, 3);
        tint->touchEnd(start);

        std::vector<Px> expected(32, kClear);
        for (int x = 0; x < 8; ++x) expected[size_t(8 + x)] = x <= 3 ? c.result : kBlue;
        EXPECT_EQ(shown(base->getScribble()), expected);
    }
}

TEST_F(PaintLogicTest, TheTrailFadesAfterEachLiftIncludingAStrokeBegunDuringTheFade) {
    std::vector<Px> trail;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) trail.push_back(lip(1, x, y));
    const std::string target = picture("trail.png", 8, 4, trail);
    // This tool gets the full path of one picture, unlike the makeup tools, which get a folder
    // name under makeup and use a numbered file in it.
    auto* pen = logic<Logic_1>("MyLogic_e1", "cheek", target);
    const eng::Vec2 start{320, 600};
    EXPECT_EQ(canvasOf("cheek"), nullptr);  // made at the first touch

    pen->touchDown(start);
    ScribbleArmatureNode* canvas = canvasOf("cheek");
    ASSERT_NE(canvas, nullptr);
    strokeRow(pen, "cheek", 1);
    std::vector<Px> row1(32, kClear);
    for (int x = 0; x < 8; ++x) row1[size_t(8 + x)] = lip(1, x, 1);
    EXPECT_EQ(shown(canvas), row1);

    eng::Sprite* sprite = canvas->getCanvas()->getSprite();
    // Each pass begins and ends with the finger down, so the lift after the loop ends the stroke
    // begun in the last pass. Running it twice shows that the sprite's colour and opacity are
    // restored after more than one fade.
    for (int lift = 0; lift < 2; ++lift) {
        SCOPED_TRACE(lift);
        pen->touchEnd(start);
        EXPECT_TRUE(pen->getLogicResults().empty());
        seconds(0.15);
        // At this point the sprite is tinted and less opaque while the canvas pixels are
        // unchanged; the pixels must be cleared and the sprite reset by 0.35 seconds after the
        // lift.
        EXPECT_LT(sprite->getOpacity(), 255);
        EXPECT_NE(sprite->getColor(), eng::Color3B::WHITE);
        EXPECT_EQ(shown(canvas), row1);
        seconds(0.2);
        EXPECT_EQ(shown(canvas), std::vector<Px>(32, kClear));
        EXPECT_EQ(sprite->getOpacity(), 255);
        EXPECT_EQ(sprite->getColor(), eng::Color3B::WHITE);
        // The next stroke shows normally again.
        pen->touchDown(start);
        strokeRow(pen, "cheek", 1);
        EXPECT_EQ(shown(canvas), row1);
    }

    // A stroke begun while the last one fades goes with it, though the finger is still down.
    pen->touchEnd(start);
    seconds(0.1);
    pen->touchDown(start);
    strokeRow(pen, "cheek", 2);
    // That makes 0.35 seconds since the lift, enough for the old fade to finish and clear row 2
    // along with row 1.
    seconds(0.25);
    EXPECT_EQ(shown(canvas), std::vector<Px>(32, kClear));
    pen->touchEnd(start);
    seconds(0.4);
}

TEST_F(PaintLogicTest, TheEraserTakesPaintOffEveryListedPartAndReportsEveryLift) {
    auto* eraser = logic<MyLogic_11>("MyLogic_11", "{cheek,lid}", "");
    ASSERT_NE(eraser, nullptr);
    // Nothing painted yet: nothing to erase, and the use still counts.
    eraser->touchDown({320, 600});
    eraser->touchMove({320, 600}, {320, 620});
    eraser->touchEnd({320, 620});
    EXPECT_TRUE(eraser->getScribbleNodes().empty());
    EXPECT_EQ(events, (std::vector<std::string>{"logic_begin:{cheek,lid}", "logic_done:{cheek,lid}"}));

    // Parts painted later join at the next down; the names are tried last to first.
    for (const char* bone : {"cheek", "lid"}) {
        auto* paint = logic<Logic_10>("MyLogic_4", bone, "lip");
        paint->touchDown(at(bone, 0.5f, 2.5f));
        strokeRow(paint, bone, 1);
        paint->touchEnd(at(bone, 0.5f, 2.5f));
    }
    logLines.clear();
    events.clear();
    // Up column 3 from the bottom of the cheek to the top of the lid.
    const eng::Vec2 from = at("cheek", 3.5f, 0.5f), to = at("lid", 3.5f, 3.5f);
    eraser->touchDown(from);
    EXPECT_EQ(eraser->getScribbleNodes(),
              (std::vector<ScribbleArmatureNode*>{canvasOf("lid"), canvasOf("cheek")}));
    const auto lid = std::find(logLines.begin(), logLines.end(), "bone name = lid");
    // The search for cheek starts at the lid line, which proves the order and not just the
    // presence of both.
    EXPECT_NE(lid, logLines.end());
    EXPECT_NE(std::find(lid, logLines.end(), "bone name = cheek"), logLines.end());
    eraser->touchMove(from, to);
    eraser->touchEnd(to);
    EXPECT_EQ(events, (std::vector<std::string>{"logic_begin:{cheek,lid}", "logic_done:{cheek,lid}"}));

    std::vector<Px> expected(32, kClear);
    for (int x = 0; x < 8; ++x) expected[size_t(8 + x)] = x == 3 ? kClear : lip(1, x, 1);
    EXPECT_EQ(shown(canvasOf("cheek")), expected);
    EXPECT_EQ(shown(canvasOf("lid")), expected);
    EXPECT_EQ(canvasOf("brow"), nullptr);
}

TEST_F(PaintLogicTest, ABeanWithoutAModelOrPartLogsAndLeavesTouchesHarmless) {
    for (const char* name : {"MyLogic_4", "MyLogic_4_s", "MyLogic_4_s_alpha", "MyLogic_e1", "MyLogic_11"}) {
        SCOPED_TRACE(name);
        logLines.clear();
        events.clear();
        OperateLogic* l = logic(name, "cheek", "lip", "", content);
        EXPECT_TRUE(logged("传入数据与逻辑处理类所需数据不符..."));
        l->touchDown({320, 600});
        l->touchMove({320, 600}, {324, 600});
        l->touchEnd({324, 600});
        l->clearResults();
        EXPECT_EQ(canvasOf("cheek"), nullptr);
    }
    for (const char* name : {"MyLogic_4", "MyLogic_4_s", "MyLogic_4_s_alpha"}) {
        SCOPED_TRACE(name);
        logLines.clear();
        auto* l = logic<Logic_10>(name, "nose", "lip");
        EXPECT_TRUE(logged("逻辑要操作的骨骼不存在：nose"));
        EXPECT_EQ(l->getScribble(), nullptr);
        l->touchDown({320, 600});
        l->touchMove({320, 600}, {324, 600});
        l->touchEnd({324, 600});
    }
}

TEST_F(PaintLogicTest, EveryPaintingLogicIsRegisteredAndMadeNewForEachLookup) {
    const std::vector<std::pair<std::string, std::type_index>> expected = {
        {"MyLogic_4", typeid(MyLogic_4)},
        {"MyLogic_4_s", typeid(MyLogic_4_s)},
        {"MyLogic_4_s_alpha", typeid(MyLogic_4_s_alpha)},
        {"MyLogic_e1", typeid(MyLogic_e1)},
        {"MyLogic_11", typeid(MyLogic_11)},
    };
    expectRegistered(expected, myPaintLogicNames());
    // The colour routing of the makeup scene looks for MyLogic_4 alone; all three take colours.
    EXPECT_EQ(RuntimeFactory::getRuntimeByName<MyLogic_4>("MyLogic_4_s"), nullptr);
    EXPECT_EQ(RuntimeFactory::getRuntimeByName<MyLogic_4>("MyLogic_4_s_alpha"), nullptr);
    EXPECT_NE(RuntimeFactory::getRuntimeByName<Logic_MakeUp>("MyLogic_4_s_alpha"), nullptr);
}

}  // namespace
