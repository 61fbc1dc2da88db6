#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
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
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "support/LogicFixture.h"
#include "tool/LogicData.h"
#include "tool/RuntimeFactory.h"

using namespace studio;
namespace fs = std::filesystem;

namespace {

using testing_support::Px;

// A model at (320, 600): "skin", a 4x4 picture at rest scale 2 whose top row and left column are
// transparent (drawn 8x8 over 316..324, 596..604); two overlapping blank parts "part_a" (200..240)
// and "part_b" (220..260); and two moles "mole_1" (400..440) and "mole_2" (460..500), all 40
// high around y 600.
class AreaLogicTest : public testing_support::LogicFixture {
protected:
    void SetUp() override {
        LogicFixture::SetUp();
        bubble = picture("bubble.png", 10, 10, std::vector<Px>(100, Px{255, 255, 255, 255}));
        std::vector<Px> skin(16, Px{200, 100, 50, 255});
        for (size_t i = 0; i < 4; ++i) skin[i] = skin[4 * i] = Px{0, 0, 0, 0};
        skinFile = picture("skin.png", 4, 4, skin);
        buildModel(R"({"name": "skin", "x": 0, "y": 0, "scale": 2, "displays": [{"picture": ")" + skinFile +
                   R"("}]},
            {"name": "part_a", "x": -100, "y": 0, "displays": [{"size": [40, 40]}]},
            {"name": "part_b", "x": -80, "y": 0, "displays": [{"size": [40, 40]}]},
            {"name": "mole_1", "x": 100, "y": 0, "displays": [{"size": [40, 40]}]},
            {"name": "mole_2", "x": 160, "y": 0, "displays": [{"size": [40, 40]}]})");
        recordLogicEvents();
    }
    eng::Sprite* bubbleAt(float x, float y, const std::string& file) {
        auto* s = eng::Sprite::create(file);
        s->setPosition(x, y);
        content->addChild(s);
        return s;
    }
    eng::Node* display(const std::string& bone) { return model->getBone(bone)->getDisplayRenderNode(); }

    std::string bubble, skinFile;
};

TEST_F(AreaLogicTest, BubblesGrowOnOpaqueSkinOnlyWithinEachMakersArea) {
    struct Case {
        const char* logic;
        eng::Vec2 previous;
        bool bubble;
    };
    // MyLogic_1 takes the bone's rest scale (area 8x8 over 316..324, the picture drawn at 2x);
    // MyLogic_5 the picture's own size (4x4 over 316..320, 596..600).
    const Case cases[] = {
        {"MyLogic_1", {323.5f, 596.5f}, true},   // bottom right of the scaled picture
        {"MyLogic_1", {316.5f, 600.0f}, false},  // the transparent left column, scaled
        {"MyLogic_1", {320.0f, 603.5f}, false},  // the transparent top row, scaled
        {"MyLogic_5", {319.5f, 596.5f}, true},
        {"MyLogic_5", {316.5f, 598.0f}, false},  // its transparent left column
        {"MyLogic_5", {321.0f, 597.0f}, false},  // inside the drawn skin, outside its own area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.logic << " " << c.previous.x << "," << c.previous.y);
        auto* l = logic<Logic_3>(c.logic, "skin", bubble);
        // Only the previous point counts: an opaque current point makes nothing.
        l->touchMove({100, 100}, {319.5f, 596.5f});
        ASSERT_TRUE(l->getLogicResults().empty());
        l->touchMove(c.previous, {100, 100});
        ASSERT_EQ(l->getLogicResults().size(), c.bubble ? 1u : 0u);
        if (!c.bubble) continue;
        eng::Node* b = l->getLogicResults().front();
        EXPECT_EQ(b->getParent(), content);
        EXPECT_EQ(b->getLocalZOrder(), -1);
        EXPECT_EQ(b->getPosition(), c.previous);
        EXPECT_FLOAT_EQ(b->getScale(), 0.1f);
        seconds(0.15);
        // A bubble starts at scale 0.1 and ends at one of ten sizes, 0.5 to 1.4 in steps of 0.1.
        // Scale 0.7, for example, gives 7 - 5 = 2, so a whole number from 0 to 9 proves that the
        // growth has finished on an allowed size.
        const float tenths = b->getScale() * 10.0f - 5.0f;
        EXPECT_NEAR(tenths, std::round(tenths), 1e-3) << b->getScale();
        EXPECT_GE(tenths, -1e-3);
        EXPECT_LE(tenths, 9.001f);
    }
}

TEST_F(AreaLogicTest, OnlyMyLogic_1StopsAt151AndTheWasherTakingThemLetsItGoOn) {
    auto* capped = logic<MyLogic_1>("MyLogic_1", "skin", bubble);
    auto* free = logic<MyLogic_5>("MyLogic_5", "skin", bubble);
    // The point is opaque for both makers: column 1, row 3 at double size, and column 3, row 2 at
    // the picture's own. So every move could make a bubble, and the last nine of the capped maker
    // must make none.
    for (int i = 0; i < 160; ++i) {
        capped->touchMove({319.5f, 597.5f}, {0, 0});
        free->touchMove({319.5f, 597.5f}, {0, 0});
    }
    EXPECT_EQ(capped->getLogicResults().size(), 151u);
    EXPECT_EQ(free->getLogicResults().size(), 160u);

    auto* washer = logic<MyLogic_2>("MyLogic_2", "part_a", skinFile);
    eng::Node* first = capped->getLogicResults().front();
    // Given a logic instead of a list, the washer takes over its results. That empties the maker's
    // list, which brings it back under its limit, so the next touch makes a bubble again.
    washer->addNode(capped);
    EXPECT_TRUE(capped->getLogicResults().empty());
    EXPECT_EQ(washer->getLogicResults().size(), 151u);
    // Longer than a cleared bubble needs to vanish further down, so a fade started by mistake
    // would show in the parent or the opacity.
    seconds(0.5);
    EXPECT_EQ(first->getParent(), content) << "handed over, not faded";
    EXPECT_EQ(first->getOpacity(), 255);
    capped->touchMove({319.5f, 597.5f}, {0, 0});
    EXPECT_EQ(capped->getLogicResults().size(), 1u);

    // Clearing fades every bubble out and lets the maker start again.
    first = free->getLogicResults().front();
    // The content layer lets go of a faded bubble; this extra reference lets the test still ask
    // for its parent.
    first->retain();
    free->clearResults();
    EXPECT_TRUE(free->getLogicResults().empty());
    seconds(0.35);
    EXPECT_EQ(first->getParent(), nullptr);
    first->release();
    free->touchMove({319.5f, 597.5f}, {0, 0});
    EXPECT_EQ(free->getLogicResults().size(), 1u);
}

TEST_F(AreaLogicTest, TheWasherRemovesTenCrossedBubblesATickWhileTheFingerIsDown) {
    auto* washer = logic<MyLogic_2>("MyLogic_2", "part_a", skinFile);
    // A dozen bubbles on the path (100, 100) to (300, 100); one off it on the diagonal that ends at
    // the finger (250, 50), one far off.
    std::vector<eng::Node*> list;
    // The x positions run from 110 in steps of 15 up to 110 + 15 * 11 = 275, all between the two
    // ends of the move.
    for (int i = 0; i < 12; ++i) list.push_back(bubbleAt(110.0f + 15.0f * static_cast<float>(i), 100, dot));
    eng::Node* diagonal = bubbleAt(250, 50, bubble);
    eng::Node* far = bubbleAt(200, 300, bubble);
    list.push_back(diagonal);
    // The same node goes in twice on purpose: fifteen entries, fourteen different nodes.
    list.push_back(far);
    list.push_back(far);
    // One retain per entry, so the repeated node is held twice; the loop at the end releases per
    // entry as well, which keeps the counts balanced.
    for (eng::Node* n : list) n->retain();
    // addNode empties the vector it is given, so it gets a copy and list stays whole for the later
    // checks.
    std::vector<eng::Node*> given = list;
    washer->addNode(given);
    EXPECT_TRUE(given.empty());
    ASSERT_EQ(washer->getLogicResults().size(), 14u) << "a node given twice is taken once";

    washer->touchDown({100, 100});
    washer->touchMove({100, 100}, {300, 100});
    EXPECT_EQ(washer->getLogicResults().size(), 14u) << "nothing before the first tick";
    // At 0.15 s one tick of 0.1 s has passed and ten of the fourteen are gone. At 0.25 s the
    // second tick takes the two crossed bubbles left over from the first.
    seconds(0.15);
    EXPECT_EQ(washer->getLogicResults().size(), 4u);
    seconds(0.1);
    EXPECT_EQ(washer->getLogicResults(), (std::vector<eng::Node*>{diagonal, far}));
    // Washed bubbles leave the result list at once but need some more time to shrink to 0.1 and
    // leave the layer.
    seconds(0.3);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(list[size_t(i)]->getParent(), nullptr);
        EXPECT_FLOAT_EQ(list[size_t(i)]->getScale(), 0.1f);
    }
    washer->touchEnd({300, 100});
    // However many ticks and bubbles there were, one touch gives one begin and one done.
    EXPECT_EQ(events, (std::vector<std::string>{"logic_begin:part_a", "logic_done:part_a"}));

    // Once the finger is up nothing is washed; clearing fades the rest in 0.1 s.
    std::vector<eng::Node*> late{bubbleAt(300, 100, dot)};
    late.front()->retain();
    list.push_back(late.front());
    washer->addNode(late);
    seconds(0.3);
    EXPECT_EQ(washer->getLogicResults().size(), 3u);
    washer->clearResults();
    EXPECT_TRUE(washer->getLogicResults().empty());
    seconds(0.15);
    EXPECT_EQ(far->getParent(), nullptr);
    EXPECT_EQ(list.back()->getParent(), nullptr);
    for (eng::Node* n : list) n->release();
}

TEST_F(AreaLogicTest, TheBubbleRemoverChecksEveryTenthOfASecond) {
    auto* remover = logic<MyLogic_e4>("MyLogic_e4", "");
    eng::Node* b = bubbleAt(200, 100, dot);
    // addResult puts a single node in the list without a maker or a vector. The bubble sits
    // halfway along the move.
    remover->addResult(b);
    remover->touchDown({100, 100});
    remover->touchMove({100, 100}, {300, 100});
    seconds(0.15);
    EXPECT_TRUE(remover->getLogicResults().empty());
    remover->touchEnd({300, 100});
}

TEST_F(AreaLogicTest, ListedAreasReportTheFirstNameUnderThePreviousPoint) {
    logLines.clear();
    auto* l = logic<MyLogic_3>("MyLogic_3", "{part_b,part_a,nope,part_a}", "", "particle/tool_loop.plist");
    for (const char* name : {"part_b", "part_a", "nope"})
        EXPECT_TRUE(logged(std::string("bone name = ") + name)) << name;
    EXPECT_EQ(l->getAreas().size(), 2u);
    EXPECT_EQ(l->getParticle(), nullptr);

    l->touchMove({230, 600}, {500, 100});  // the overlap: the name that sorts first
    l->touchMove({250, 600}, {500, 100});
    l->touchMove({250, 600}, {250, 600});
    l->touchMove({100, 100}, {230, 600});  // only the previous point counts
    EXPECT_EQ(events,
              (std::vector<std::string>{"logic_done:part_a", "logic_done:part_b", "logic_done:part_b"}));
    // The areas were taken once: moving the model later does not move them.
    model->setPosition(0, 0);
    events.clear();
    l->touchMove({230, 600}, {230, 600});
    EXPECT_EQ(events, std::vector<std::string>{"logic_done:part_a"});
}

TEST_F(AreaLogicTest, BadBeansLeaveTheLogicsInertWithOneLogLine) {
    struct Case {
        const char* logic;
        const char* bone;
        bool armature;
        const char* line;
    };
    // Three kinds of bad input: a list without braces, a bone the model does not have, and a
    // target that is not an armature.
    const Case cases[] = {
        {"MyLogic_3", "part_a,part_b", true, "bone list \"part_a,part_b\" is not of the form {a,b}"},
        {"MyLogic_3", "{part_a}", false, "传入数据与逻辑处理类所需数据不符..."},
        {"MyLogic_1", "nose", true, "Assert failed: 操作逻辑的中的骨骼名称有误"},
        {"MyLogic_5", "nose", true, "Assert failed: 操作逻辑的中的骨骼名称有误"},
        {"MyLogic_1", "skin", false, "传入数据与逻辑处理类所需数据不符..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.logic << " " << c.bone);
        logLines.clear();
        events.clear();
        auto* l = logic<OperateLogic>(c.logic, c.bone, bubble);
        // The logic helper has already refreshed with the good model. The target is now swapped
        // for a plain node and refreshed again, with the log cleared in between so that only the
        // second refresh is counted.
        if (!c.armature) {
            ToolBean bare = l->getToolBean();
            bare.setTarget(eng::Node::create());
            l->setToolBean(bare);
            logLines.clear();
            l->dataRefresh();
        }
        EXPECT_EQ(countLogged(c.line), 1);
        // rfind with position 0 is a starts-with test. The assert messages also name the function
        // they came from.
        if (std::string(c.line).rfind("Assert", 0) == 0) {
            EXPECT_TRUE(logged("function:dataRefresh"));
        }
        // The first point lies in part_a and part_b, the second on opaque skin, so a working logic
        // would react. In the cases without an armature the first refresh had valid areas, and the
        // failed one must not leave them in use.
        for (const eng::Vec2& p : {eng::Vec2(230, 600), eng::Vec2(319.5f, 597.5f)}) {
            l->touchDown(p);
            l->touchMove(p, p);
            l->touchMove(p, p);
        }
        EXPECT_TRUE(l->getLogicResults().empty());
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(AreaLogicTest, ThePeelHidesEachPartAtOnceAndReportsEveryMove) {
    // The bone name works as a prefix here: "mole_" picks mole_1 and mole_2 and leaves the other
    // three bones alone.
    auto* l = logic<MyLogic_e6>("MyLogic_e6", "mole_");
    EXPECT_EQ(l->getAreas().size(), 2u);
    l->touchMove({420, 600}, {0, 0});
    EXPECT_EQ(display("mole_1")->getOpacity(), 0);
    EXPECT_EQ(display("mole_2")->getOpacity(), 255);
    // The part is already hidden, yet the hit is reported again. The third move has its current
    // point on mole_2 but its previous one on nothing, so it adds no event.
    l->touchMove({420, 600}, {0, 0});
    l->touchMove({300, 300}, {480, 600});
    EXPECT_EQ(events, (std::vector<std::string>{"logic_done:mole_1", "logic_done:mole_1"}));
}

TEST_F(AreaLogicTest, RubbingFadesAPartInFiveStepsOfTwentyTwoMoves) {
    struct Case {
        uint8_t startOpacity;
        std::vector<int> opacityAfterEachStep;
    };
    // A step takes 255 / 5 = 51 away: 255, 204, 153, 102, 51, 0. The sixth round starts from 0 and
    // must change nothing. A part at 50 has less than one step left and keeps its value.
    const Case cases[] = {
        {255, {204, 153, 102, 51, 0, 0}},
        {50, {50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.startOpacity));
        events.clear();
        // The model is shared by both cases and the first leaves this part at 0, so the opacity is
        // set anew before the logic is made.
        display("mole_2")->setOpacity(c.startOpacity);
        auto* l = logic<Logic_8_s>("Logic_8_s", "mole_", "", "particle/tool_burst.plist");
        // Counted anew per case, as the bursts of the previous case may still be children. No
        // frames run between the steps, so a burst shows as exactly one more child.
        size_t children = content->getChildrenCount();
        int reports = 0;
        int before = c.startOpacity;
        for (int expected : c.opacityAfterEachStep) {
            // Twenty-one hits and a miss come first; if the miss counted as well, the opacity
            // would already have changed at the next check.
            for (int i = 0; i < 21; ++i) l->touchMove({480, 600}, {0, 0});
            l->touchMove({0, 0}, {480, 600});  // a miss counts for nothing
            EXPECT_EQ(display("mole_2")->getOpacity(), before) << "before the 22nd hit";
            l->touchMove({480, 600}, {0, 0});
            EXPECT_EQ(display("mole_2")->getOpacity(), expected);
            // A step reports and bursts; a part at 50 or below, or cleared, takes neither.
            if (expected != before) ++reports, ++children;
            EXPECT_EQ(content->getChildrenCount(), children);
            before = expected;
        }
        EXPECT_EQ(events.size(), size_t(reports));
        for (const std::string& e : events) EXPECT_EQ(e, "logic_done:mole_2");
        EXPECT_EQ(display("mole_1")->getOpacity(), 255);
    }
}

TEST_F(AreaLogicTest, EveryGameLogicIsRegisteredAndMadeNewForEachLookup) {
    const std::vector<std::pair<std::string, std::type_index>> expected = {
        {"MyLogic_1", typeid(MyLogic_1)},   {"MyLogic_5", typeid(MyLogic_5)},
        {"MyLogic_2", typeid(MyLogic_2)},   {"MyLogic_3", typeid(MyLogic_3)},
        {"MyLogic_e4", typeid(MyLogic_e4)}, {"MyLogic_e6", typeid(MyLogic_e6)},
        {"Logic_8_s", typeid(Logic_8_s)},
    };
    expectRegistered(expected, myLogicNames());
}

}  // namespace
