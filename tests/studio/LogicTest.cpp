#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "logic/Logic_1.h"
#include "logic/Logic_10.h"
#include "logic/Logic_11.h"
#include "logic/Logic_2.h"
#include "logic/Logic_3.h"
#include "logic/Logic_4.h"
#include "logic/StockLogics.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "paint/ScribbleArmatureNode.h"
#include "particle/ParticleSystem.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "render/RenderTexture.h"
#include "screen/CMVisibleRect.h"
#include "support/LogicFixture.h"
#include "tool/LogicData.h"
#include "tool/RuntimeFactory.h"
#include "tool/Tool.h"
#include "tool/ToolManager.h"
#include "tool/ToolPageControl.h"

using namespace studio;
namespace fs = std::filesystem;

namespace {

using testing_support::Px;
// Transparent black. Blank canvas pixels are compared with all four channels, so the colour bytes
// must be zero too, not just the alpha.
const Px kClear{0, 0, 0, 0};

// A small model: the bone "cheek" (8x4, blank) and the bone "skin" (a 4x4 picture whose top row
// and left column are transparent) at the model's origin, the model at (320, 600).
class LogicTest : public testing_support::LogicFixture {
protected:
    void SetUp() override {
        LogicFixture::SetUp();
        CMVisibleRect::setupVisibleRect(640, 960);
        tool = picture("tool.png", 100, 100, std::vector<Px>(100 * 100, Px{255, 255, 255, 255}));
        fs::create_directories(dir + "/makeup/lip");
        for (int colour = 1; colour <= 2; ++colour) {
            std::vector<Px> px;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                    px.push_back({uint8_t(30 * x), uint8_t(60 * y), uint8_t(100 * colour), 255});
            picture("makeup/lip/" + std::to_string(colour) + ".png", 8, 4, px);
        }
        std::vector<Px> skin(16, Px{200, 100, 50, 255});
        for (int i = 0; i < 4; ++i) skin[size_t(i)] = skin[size_t(4 * i)] = kClear;
        const std::string skinFile = picture("skin.png", 4, 4, skin);
        buildModel(R"({"name": "cheek", "x": 0, "y": 0, "displays": [{"size": [8, 4]}]},
            {"name": "skin", "x": 0, "y": 0, "displays": [{"picture": ")" +
                   skinFile + R"("}]})");
        ToolManager::getInstance()->clear(true);
        ToolManager::getInstance()->clearToolfnCall();
        ToolManager::getInstance()->registerManager(content, 49);
    }
    // The tools of a table of "logic,boneName,targetPath,brushPath" rows, all on page 1.
    ToolPageControl* tools(const std::vector<std::string>& rows) {
        std::string text =
            "tag,defaultImg,selectImg,useImg,page,defaultEffect,beforeEffect,usingEffect,afterEffect,"
            "clickEffect,"
            "logic,particle,boneName,soundLoop,soundClick,dragPoint,responsePoint,actionPoint,targetPath,"
            "brushPath\n";
        int n = 0;
        for (const std::string& r : rows) {
            std::string logic = r.substr(0, r.find(',')), rest = r.substr(r.find(',') + 1);
            std::string bone = rest.substr(0, rest.find(',')), paths = rest.substr(rest.find(',') + 1);
            text += "t" + std::to_string(++n) + "," + tool + "," + tool + "," + tool +
                    ",1,none,none,none,none,none," + logic + ",particle/tool_loop.plist,\"" + bone +
                    "\",sound/tool/loop.mp3,,\"0.5;0.5\",\"0.5;0.5\",\"0.5;0.5\"," + paths + "\n";
        }
        std::ofstream(dir + "/tools.csv") << text;
        auto* pager = ToolPageControl::create(dir + "/tools.csv", 300, 20, model);
        eng::Director::getInstance()->getRunningScene()->addChild(pager, 100);
        frames(1);
        return pager;
    }
    // A drag with a tool: down on it, then straight to each point (the first starts the use).
    void drag(const eng::Vec2& toolAt, const std::vector<eng::Vec2>& points) {
        down(toolAt);
        for (const eng::Vec2& p : points) move(p);
        up(points.back());
    }
    static Px lip(int colour, int x, int y) {
        return {uint8_t(30 * x), uint8_t(60 * y), uint8_t(100 * colour), 255};
    }

    std::string tool;
};

TEST_F(LogicTest, APaintStrokeUncoversTheTargetUnderTheFingerAndTheEraserTakesItAway) {
    // Two tools share the 640-wide page, so the drags below pick them up at x 160 and 480, the
    // middles of its two halves.
    ToolPageControl* pager = tools({"Logic_10,cheek,lip," + dot, "Logic_11,{cheek},," + dot});
    auto* painter = dynamic_cast<Logic_10*>(pager->getTool(1, 1)->getLogic());
    ASSERT_NE(painter, nullptr);
    ScribbleArmatureNode* canvas = painter->getScribble();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(model->getBone("cheek")->getDisplayRenderNode(), canvas);
    EXPECT_EQ(canvas->getContentSize(), eng::Size(8, 4));
    // Canvas points through the model and the bone, as the player sees them.
    auto at = [&](float x, float y) { return canvas->convertToWorldSpace({x, y}); };

    // Across the second row from the top (canvas y 2.5), every column.
    drag({160, 160}, {at(0.5f, 2.5f), at(7.5f, 2.5f)});
    std::vector<Px> expected(32, kClear);
    // Canvas y counts from the bottom and the pixel list from the top: y 2.5 is in the third row
    // up, which is row 1 from the top, so its pixels start at index 8.
    for (int x = 0; x < 8; ++x) expected[size_t(8 + x)] = lip(1, x, 1);
    EXPECT_EQ(shown(canvas), expected);

    // The eraser over columns 2 to 4 of that row.
    drag({480, 160}, {at(2.5f, 2.5f), at(4.5f, 2.5f)});
    for (int x = 2; x <= 4; ++x) expected[size_t(8 + x)] = kClear;
    EXPECT_EQ(shown(canvas), expected);
    const auto* eraser = dynamic_cast<Logic_11*>(pager->getTool(1, 2)->getLogic());
    EXPECT_EQ(eraser->getScribbleNodes(), std::vector<ScribbleArmatureNode*>{canvas});

    // A new colour counts from the next stroke; the old paint stays.
    painter->updateIndex(2);
    drag({160, 160}, {at(0.5f, 0.5f), at(7.5f, 0.5f)});
    // Canvas y 0.5 is the bottom row, row 3 from the top, so it starts at index 24. The earlier
    // stroke stays in the expected list with the blue of colour 1.
    for (int x = 0; x < 8; ++x) expected[size_t(24 + x)] = lip(2, x, 3);
    EXPECT_EQ(shown(canvas), expected);

    // Clearing fades and darkens the paint for 0.3 s, then the canvas is clean and opaque again.
    painter->clearResults();
    EXPECT_TRUE(painter->getLogicResults().empty());
    // Halfway through the fade both opacity and colour must have left their resting values. The
    // next wait brings the total to 0.4 s, past the end.
    seconds(0.15);
    eng::Sprite* sprite = canvas->getCanvas()->getSprite();
    EXPECT_LT(sprite->getOpacity(), 255);
    EXPECT_NE(sprite->getColor(), eng::Color3B::WHITE);
    seconds(0.25);
    EXPECT_EQ(shown(canvas), std::vector<Px>(32, kClear));
    EXPECT_EQ(sprite->getOpacity(), 255);
    EXPECT_EQ(sprite->getColor(), eng::Color3B::WHITE);
    EXPECT_FALSE(canvas->isRunning());
}

TEST_F(LogicTest, PaintingLogicsShareOneCanvasPerBoneAndRefreshWithoutDuplicates) {
    ToolPageControl* pager =
        tools({"Logic_10,cheek,lip," + dot, "Logic_1,cheek," + dir + "/makeup/lip/2.png," + dot});
    auto* first = dynamic_cast<Logic_10*>(pager->getTool(1, 1)->getLogic());
    Tool* second = pager->getTool(1, 2);
    drag({480, 160}, {{320, 600}, {321, 600}});
    ASSERT_NE(first->getScribble(), nullptr);
    // Both logics name the same bone, so the second has to adopt the canvas already there.
    // Separate canvases would replace each other as the bone's display.
    EXPECT_EQ(dynamic_cast<Logic_1*>(second->getLogic())->getScribble(), first->getScribble());

    // A second refresh keeps one particle and one canvas.
    const size_t children = content->getChildrenCount();
    ASSERT_NE(first->getParticle(), nullptr);
    // Handing the tool its own bean again runs the refresh a second time. An unchanged child count
    // shows that the particle was not added to the content layer twice.
    pager->getTool(1, 1)->setLogicData(pager->getTool(1, 1)->getToolBean());
    EXPECT_EQ(content->getChildrenCount(), children);
    EXPECT_EQ(first->getParticle()->getParent(), content);
    EXPECT_EQ(model->getBone("cheek")->getDisplayRenderNode(), first->getScribble());

    // A bone the model lacks, or a bean without a model, is logged and leaves no canvas.
    logLines.clear();
    tools({"Logic_10,nose,lip," + dot});
    EXPECT_TRUE(logged("逻辑要操作的骨骼不存在：nose"));
    ToolBean bare;
    bare.setBoneName("cheek");
    Logic_10* lone = Logic_10::createRuntime();
    lone->setToolBean(bare);
    lone->dataRefresh();
    EXPECT_TRUE(logged("传入数据与逻辑处理类所需数据不符..."));
    EXPECT_EQ(lone->getScribble(), nullptr);
    // No assertion follows the touches: they have to pass through a logic without a canvas and
    // simply do nothing harmful.
    lone->touchDown({320, 600});
    lone->touchMove({320, 600}, {321, 600});
    lone->touchEnd({321, 600});
}

TEST_F(LogicTest, ThePixelAreaHitsOnlyOpaquePixelsCountingRowsFromTheTop) {
    Logic_3* logic = Logic_3::createRuntime();
    ToolBean bean;
    bean.setTarget(model);
    bean.setBoneName("skin");
    logic->setToolBean(bean);
    logic->dataRefresh();
    // The 4x4 picture centred on (320, 600): its lower-left pixel covers (318..319, 598..599).
    EXPECT_EQ(logic->getArea(), eng::Rect(318, 598, 4, 4));
    struct Case {
        eng::Vec2 p;
        bool hit;
    };
    // Subtracting the area's origin gives the pixel. (321.5, 598.5) is column 3 in the bottom row,
    // which is opaque, and (320.5, 601.5) is column 2 in the top row, which is transparent.
    // Reading the picture upside down would swap both answers.
    const Case cases[] = {
        {{321.5f, 598.5f}, true},   // bottom right
        {{319.5f, 600.5f}, true},   // second column, second row from the top
        {{318.5f, 600.5f}, false},  // the transparent left column
        {{320.5f, 601.5f}, false},  // the transparent top row
        {{317.5f, 600.0f}, false},  // outside the area
        {{320.0f, 603.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(logic->isHitPixel(c.p), c.hit);
    }
}

TEST_F(LogicTest, TheBubbleCheckRemovesWhatTheFingersPathCrossedTenATick) {
    Logic_4* logic = Logic_4::createRuntime();
    // The test keeps its own reference across the frames that seconds() runs and gives it back at
    // the end.
    logic->retain();
    // Along the path (100, 100) to (300, 100): a dozen one-point bubbles 15 points apart; one
    // whose drawn box (100x100 at half scale, centred at (200, 140)) stays clear of the path,
    // though its unscaled size or a box hung from its anchor would reach it; and one far off.
    std::vector<eng::Sprite*> onPath;
    for (int i = 0; i < 12; ++i) {
        auto* s = eng::Sprite::create(dot);
        // The x values run from 110 to 275, all between the two ends of the path.
        s->setPosition(110.0f + 15.0f * static_cast<float>(i), 100);
        content->addChild(s);
        logic->addResult(s);
        s->retain();  // to look at it once it has gone
        onPath.push_back(s);
    }
    // At half scale the box covers y 115 to 165 and misses the path at y 100. At full size it
    // would cover 90 to 190 and be hit.
    auto* scaled = eng::Sprite::create(tool);
    scaled->setScale(0.5f);
    scaled->setPosition(200, 140);
    auto* off = eng::Sprite::create(tool);
    off->setPosition(200, 300);
    for (eng::Sprite* s : {scaled, off}) {
        content->addChild(s);
        logic->addResult(s);
    }
    // Adding a node again must not list it twice: twelve bubbles and two sprites make 14.
    logic->addResult(off);
    EXPECT_EQ(logic->getLogicResults().size(), 14u);

    logic->touchDown({100, 100});
    logic->touchMove({100, 100}, {300, 100});
    seconds(0.35);
    EXPECT_EQ(logic->getLogicResults().size(), 4u) << "ten crossed ones go at the first check";
    seconds(0.3);
    EXPECT_EQ(logic->getLogicResults(), (std::vector<eng::Node*>{scaled, off}))
        << "the other two at the next";
    // Leaving the result list comes before leaving the scene: this wait lets the crossed bubbles
    // finish shrinking to 0.1 and lose their parent.
    seconds(0.4);
    for (eng::Sprite* s : onPath) {
        EXPECT_EQ(s->getParent(), nullptr);
        EXPECT_FLOAT_EQ(s->getScale(), 0.1f);
        s->release();
    }
    EXPECT_EQ(scaled->getParent(), content);
    EXPECT_EQ(off->getParent(), content);
    logic->touchEnd({300, 100});
    logic->release();
}

// The move only records where the finger is, and the painting follows on a timer. The test
// therefore looks at the same pixel before and after time passes, and checks that two moves still
// report a single begin.
TEST_F(LogicTest, TheWasherPaintsOnItsTimerAndReportsBeginAndDone) {
    ToolPageControl* pager = tools({"Logic_2,cheek," + dir + "/makeup/lip/1.png," + dot});
    auto* washer = dynamic_cast<Logic_2*>(pager->getTool(1, 1)->getLogic());
    ASSERT_NE(washer->getScribble(), nullptr);
    std::vector<std::string> events;
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    auto* begin = d->addCustomEventListener("logic_begin", [&](eng::EventCustom* e) {
        events.push_back("begin:" + static_cast<LogicData*>(e->getUserData())->name);
    });
    auto* done = d->addCustomEventListener("logic_done", [&](eng::EventCustom* e) {
        events.push_back("done:" + static_cast<LogicData*>(e->getUserData())->name);
    });
    ScribbleArmatureNode* canvas = washer->getScribble();
    auto at = [&](float x, float y) { return canvas->convertToWorldSpace({x, y}); };
    down({320, 160});
    move(at(0.5f, 0.5f));
    move(at(7.5f, 0.5f));
    EXPECT_EQ(shown(canvas)[24 + 7], kClear) << "the move waits for the paint timer";
    seconds(0.1);
    EXPECT_EQ(shown(canvas)[24 + 7], lip(1, 7, 3));
    up(at(7.5f, 0.5f));
    EXPECT_EQ(events, (std::vector<std::string>{"begin:cheek", "done:cheek"}));
    // The listeners capture the local event list by reference, so they must be gone before it is.
    d->removeEventListener(begin);
    d->removeEventListener(done);
}

TEST_F(LogicTest, EveryStockLogicIsRegisteredAndMadeNewForEachLookup) {
    const std::vector<std::string> names = stockLogicNames();
    EXPECT_EQ(names, (std::vector<std::string>{"Logic_1", "Logic_2", "Logic_3", "Logic_4", "Logic_6",
                                               "Logic_10", "Logic_11", "Logic_MakeUp"}));
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        auto* a = RuntimeFactory::getRuntimeByName<OperateLogic>(n);
        ASSERT_NE(a, nullptr);
        // Two lookups of one name must give different objects, since each tool keeps its own bean,
        // canvas and results in its logic.
        EXPECT_NE(a, RuntimeFactory::getRuntimeByName<OperateLogic>(n));
    }
    // The lookup also works through a base type: asking for Logic_MakeUp under the name Logic_10
    // gives an object, not null.
    EXPECT_NE(RuntimeFactory::getRuntimeByName<Logic_MakeUp>("Logic_10"), nullptr);
    EXPECT_EQ(RuntimeFactory::getRuntimeByName<Logic_MakeUp>("Logic_MakeUp")->getIndex(), 1);
}

}  // namespace
