#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "render/Image.h"
#include "render/Texture2D.h"
#include "screen/CMVisibleRect.h"
#include "support/EngineFixture.h"
#include "support/Pictures.h"
#include "tool/CreateDynamic.h"
#include "tool/Effect.h"
#include "tool/LogicData.h"
#include "tool/OperateLogic.h"
#include "tool/Tool.h"
#include "tool/ToolManager.h"
#include "tool/ToolPageControl.h"

using namespace studio;

namespace {

// Everything the tool system tells effects, logics and the scene, in order.
std::vector<std::string> g_journal;
void note(const std::string& what) {
    g_journal.push_back(what);
}

std::string tagOf(const Tool* t) {
    return t ? t->getToolTag() : std::string("-");
}

// An effect that writes its state, tool and flag.
class RecordingEffect : public Effect {
public:
    explicit RecordingEffect(std::string state = "") : _state(std::move(state)) {}
    void execute(Tool* tool, bool flag) override { note(_state + ":" + tagOf(tool) + (flag ? "!" : "")); }

private:
    std::string _state;
};

// The held look, as the game's sticky pair does it: using makes the tool active, or releases
// it when the finger is on the tool itself; after does nothing while the tool is active.
class StickyUsing final : public RecordingEffect {
public:
    StickyUsing() : RecordingEffect("using") {}
    void execute(Tool* tool, bool flag) override {
        RecordingEffect::execute(tool, flag);
        auto* m = ToolManager::getInstance();
        if (!m->isActive(tool))
            m->enterActive(tool);
        else if (!flag)
            m->exitActive();
    }
};
class StickyAfter final : public RecordingEffect {
public:
    StickyAfter() : RecordingEffect("after") {}
    void execute(Tool* tool, bool flag) override {
        if (!ToolManager::getInstance()->isActive(tool)) RecordingEffect::execute(tool, flag);
    }
};

template <class T, class... A>
eng::Ref* made(A... a) {
    auto* e = new T(a...);
    e->autorelease();
    return e;
}

class RecordingLogic final : public OperateLogic {
public:
    void touchDown(const eng::Vec2& p) override {
        OperateLogic::touchDown(p);
        note("down:" + tagOf(_tool) + at(p));
        // A repeating schedule, as the bubble logics keep one while the finger is down.
        schedule([this](float) { note("tick:" + tagOf(_tool)); }, 0.1f, "tick");
    }
    void touchMove(const eng::Vec2& a, const eng::Vec2& b) override {
        OperateLogic::touchMove(a, b);
        note("move:" + tagOf(_tool) + at(a) + at(b));
    }
    void touchEnd(const eng::Vec2& p) override {
        OperateLogic::touchEnd(p);
        unschedule("tick");
        note("end:" + tagOf(_tool));
        sendLogicEvent("logic_done", _tool, "part");
    }
    void touchClick(const eng::Vec2& p) override {
        OperateLogic::touchClick(p);
        note("tap:" + tagOf(_tool));
    }

private:
    static std::string at(const eng::Vec2& p) {
        return "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")";
    }
};

const CreateDynamic kDefault("TestDefault", [] { return made<RecordingEffect>("default"); });
const CreateDynamic kBefore("TestBefore", [] { return made<RecordingEffect>("before"); });
const CreateDynamic kUsing("TestUsing", [] { return made<RecordingEffect>("using"); });
const CreateDynamic kAfter("TestAfter", [] { return made<RecordingEffect>("after"); });
const CreateDynamic kClick("TestClick", [] { return made<RecordingEffect>("click"); });
const CreateDynamic kStickyUsing("TestStickyUsing", [] { return made<StickyUsing>(); });
const CreateDynamic kStickyAfter("TestStickyAfter", [] { return made<StickyAfter>(); });
const CreateDynamic kLogic("TestLogic", [] { return made<RecordingLogic>(); });

const char* const kHeader =
    "tag,defaultImg,selectImg,useImg,page,defaultEffect,beforeEffect,usingEffect,afterEffect,clickEffect,"
    "logic,particle,boneName,soundLoop,soundClick,dragPoint,responsePoint,actionPoint,targetPath,brushPath\n";

class ToolSystemTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        CMVisibleRect::setupVisibleRect(640, 960);
        dir = makeTempDir("tool");
        pic = picture("tool.png", 100, 100);
        dot = picture("dot.png", 8, 8);
        g_journal.clear();
        auto* m = ToolManager::getInstance();
        m->clear(true);
        m->clearToolfnCall();
    }
    std::string picture(const std::string& name, int w, int h) {
        const testing_support::Px white{255, 255, 255, 255};
        return testing_support::writePicture(dir, name, w, h,
                                             std::vector<testing_support::Px>(size_t(w) * h, white));
    }
    // One table row: a tool of the test pictures on `page` with the given effects.
    std::string row(const std::string& tag, int page,
                    const std::string& effects = "TestDefault,TestBefore,TestUsing,TestAfter,TestClick") {
        return tag + "," + pic + "," + pic + "," + pic + "," + std::to_string(page) + "," + effects +
               ",TestLogic,,bone,,,\"0.5;0.5\",\"0.5;0.5\",\"0.5;0.5\",,\n";
    }
    std::string table(const std::string& rows) {
        const std::string path = dir + "/tools.csv";
        std::ofstream(path) << kHeader << rows;
        return path;
    }
    // A running scene with the manager on its content layer and a pager at the origin:
    // page width 640, tools of a page share it evenly at y 160.
    ToolPageControl* build(const std::string& rows) {
        auto* scene = eng::Scene::create();
        content = eng::Layer::create();
        scene->addChild(content, 50);
        auto* m = ToolManager::getInstance();
        m->clear(true);
        m->clearToolfnCall();
        m->registerManager(content, 49);
        pager = ToolPageControl::create(table(rows), 300, 20, nullptr);
        scene->addChild(pager, 100);
        m->setTouchToolCallback([this](Tool* t) {
            note("touchTool:" + tagOf(t));
            return allow;
        });
        m->setToolCanNotUseCallback([](Tool* t) { note("canNotUse:" + tagOf(t)); });
        m->setToolBeginCallback([](Tool* t) { note("toolBegin:" + tagOf(t)); });
        m->setToolMoveCallback([](Tool* t) { note("toolMove:" + tagOf(t)); });
        m->setToolEndCallback([](Tool* t) { note("toolEnd:" + tagOf(t)); });
        m->setToolClickCallback([](Tool* t) { note("toolClick:" + tagOf(t)); });
        if (eng::Director::getInstance()->getRunningScene()) {
            eng::Director::getInstance()->replaceScene(scene);
            frames(1);
        } else {
            runScene(scene);
        }
        return pager;
    }
    std::vector<std::string> take() {
        std::vector<std::string> j;
        j.swap(g_journal);
        return j;
    }

    std::string dir, pic, dot;
    eng::Layer* content = nullptr;
    ToolPageControl* pager = nullptr;
    bool allow = true;
    // Tool a of a two-tool page stands at (160, 160), tool b at (480, 160).
    const eng::Vec2 onA{160, 160}, onB{480, 160}, offTools{320, 700};
};

using Journal = std::vector<std::string>;

TEST_F(ToolSystemTest, DefaultEffectsRunOnceAsToolsLoadInTableOrder) {
    build(row("a", 1) + row("b", 2) + row("c", 1));
    EXPECT_EQ(take(), (Journal{"default:a", "default:b", "default:c"}));
    frames(30);
    pager->setPage(2);
    EXPECT_EQ(take(), Journal{});
}

TEST_F(ToolSystemTest, OneTouchGoesThroughEffectsLogicAndCallbacksInOrder) {
    struct Case {
        const char* what;
        bool hold;         // past the 0.3 s timer before moving
        float travel;      // points moved before the release
        bool cancel;       // the touch is cancelled instead of lifted
        Journal expected;  // after the default effects
    };
    const Case cases[] = {
        {"tap: a click", false, 0, false, {"touchTool:a", "before:a", "tap:a", "toolClick:a", "click:a"}},
        {"a small wobble is still a click",
         false,
         9,
         false,
         {"touchTool:a", "before:a", "tap:a", "toolClick:a", "click:a"}},
        {"hold past 0.3 s: using, then the release",
         true,
         0,
         false,
         {"touchTool:a", "before:a", "down:a(160,160)", "using:a", "toolBegin:a", "end:a", "after:a",
          "toolEnd:a"}},
        {"drag past 10 points first: touchTool again, begin before the using effect",
         false,
         30,
         false,
         {"touchTool:a", "before:a", "touchTool:a", "down:a(190,160)", "toolBegin:a", "using:a",
          "move:a(190,160)(200,160)", "toolMove:a", "end:a", "after:a", "toolEnd:a"}},
        {"cancel while using ends as a release does",
         true,
         0,
         true,
         {"touchTool:a", "before:a", "down:a(160,160)", "using:a", "toolBegin:a", "end:a", "after:a",
          "toolEnd:a"}},
        {"cancel before using only restores the look",
         false,
         0,
         true,
         {"touchTool:a", "before:a", "after:a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(row("a", 1) + row("b", 1));
        take();
        down(onA);
        if (c.hold) seconds(0.35);
        if (c.travel > 0) {
            move(onA + eng::Vec2(c.travel, 0));
            if (c.travel > 10) move(onA + eng::Vec2(c.travel + 10, 0));
        }
        if (c.cancel)
            eng::Director::getInstance()->getEventDispatcher()->cancelAllTouches();
        else
            up(onA + eng::Vec2(c.travel + (c.travel > 10 ? 10 : 0), 0));
        seconds(0.5);
        Journal j = take();
        std::erase_if(j, [](const std::string& s) { return s.rfind("tick:", 0) == 0; });
        EXPECT_EQ(j, c.expected);
        EXPECT_EQ(ToolManager::getInstance()->getCurrentTool(), nullptr);
    }
}

TEST_F(ToolSystemTest, UsingMovesTheUsePictureAndReportsResponsePoints) {
    build(row("a", 1) + row("b", 1));
    Tool* a = pager->getTool(1, 1);
    down(onA);
    seconds(0.35);
    move({200, 400});
    move({210, 420});
    EXPECT_EQ(a->getUseSprite()->convertToWorldSpace(a->getUseSprite()->getAnchorPointInPoints()),
              eng::Vec2(210, 420));
    EXPECT_EQ(a->getResponseWorldPoint(), eng::Vec2(210, 420));
    const Journal j = take();
    EXPECT_NE(std::find(j.begin(), j.end(), "move:a(200,400)(210,420)"), j.end());
    up({210, 420});
}

TEST_F(ToolSystemTest, RefusedLockedAndMissedTouches) {
    // touchTool false at the down: refused, after effect, unlocked, and the rest of the touch is ignored.
    build(row("a", 1) + row("b", 1));
    take();
    allow = false;
    Tool* a = pager->getTool(1, 1);
    down(onA);
    EXPECT_FALSE(a->isActionLock());
    seconds(0.5);
    move({300, 500});
    up({300, 500});
    EXPECT_EQ(take(), (Journal{"touchTool:a", "canNotUse:a", "after:a"}));

    // touchTool turning false on the travel path acts the same.
    allow = true;
    down(onA);
    allow = false;
    move(onA + eng::Vec2(0, 40));
    move(onA + eng::Vec2(0, 60));
    up(onA + eng::Vec2(0, 60));
    EXPECT_EQ(take(), (Journal{"touchTool:a", "before:a", "touchTool:a", "canNotUse:a", "after:a"}));

    // A locked tool is passed over, and a touch that hits no tool with none active is not taken.
    allow = true;
    a->setActionLock(true);
    tap(onA);
    tap(offTools);
    EXPECT_EQ(take(), Journal{});
}

TEST_F(ToolSystemTest, TheActiveToolKeepsStrayTouchesUntilAnotherToolOrItselfReleasesIt) {
    const std::string sticky = "TestDefault,TestBefore,TestStickyUsing,TestStickyAfter,TestClick";
    build(row("a", 1, sticky) + row("b", 1, sticky));
    Tool* a = pager->getTool(1, 1);
    take();
    auto* m = ToolManager::getInstance();

    down(onA);
    seconds(0.35);
    up(onA);
    EXPECT_TRUE(m->isActive(a));
    EXPECT_EQ(take(), (Journal{"touchTool:a", "before:a", "down:a(160,160)", "using:a", "toolBegin:a",
                               "end:a", "toolEnd:a"}));

    // A touch that hits no tool goes to the active tool, with the flag set.
    down(offTools);
    seconds(0.35);
    up(offTools);
    EXPECT_EQ(take(), (Journal{"touchTool:a", "before:a!", "down:a(320,700)", "using:a!", "toolBegin:a",
                               "end:a", "toolEnd:a"}));
    EXPECT_TRUE(m->isActive(a));

    // Another tool: the active one gets its end and its after effect before the new one starts.
    down(onB);
    EXPECT_FALSE(m->isActive(a));
    up(onB);
    EXPECT_EQ(take(),
              (Journal{"end:a", "after:a", "touchTool:b", "before:b", "tap:b", "toolClick:b", "click:b"}));

    // The finger on the active tool itself: its using effect releases it while the finger is down,
    // so the release gives a second end.
    down(onB);
    seconds(0.35);
    up(onB);
    take();
    Tool* b = pager->getTool(1, 2);
    ASSERT_TRUE(m->isActive(b));
    down(onB);
    seconds(0.35);
    EXPECT_FALSE(m->isActive(b));
    up(onB);
    EXPECT_EQ(take(), (Journal{"touchTool:b", "before:b", "down:b(480,160)", "using:b", "end:b", "after:b",
                               "toolBegin:b", "end:b", "after:b", "toolEnd:b"}));
}

TEST_F(ToolSystemTest, TheHitTestTakesVisiblePicturesAndTheUsePictureOnlyOfAToolNotActive) {
    build(row("a", 1) + row("b", 1));
    Tool* a = pager->getTool(1, 1);
    Tool* b = pager->getTool(1, 2);
    // A child beside a, outside its pictures: it counts only when added to the hit test.
    auto* mark = eng::Sprite::create(pic);
    mark->setPosition(50, 300);  // a's space: world (160, 410)
    a->addSlefChild(mark, false, 65535);
    auto* handle = eng::Sprite::create(pic);
    handle->setPosition(50, 500);  // world (160, 610)
    a->addSlefChild(handle, true);
    // b's use picture shown away from b, where the finger left it.
    b->getUseSprite()->setVisible(true);
    b->getUseSprite()->setPosition(b->convertToNodeSpace({480, 800}));
    take();
    struct Case {
        eng::Vec2 at;
        const char* taken;  // the tool's tag, "" for none
    };
    const Case cases[] = {{{160, 410}, ""}, {{160, 610}, "a"}, {{480, 800}, "b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taken);
        down(c.at);
        EXPECT_EQ(tagOf(ToolManager::getInstance()->getCurrentTool()), *c.taken ? c.taken : "-");
        up(c.at);
    }
    // Active, b's use picture no longer counts: the touch is b's only as the active tool's.
    ToolManager::getInstance()->enterActive(b);
    take();
    down({480, 800});
    EXPECT_FALSE(ToolManager::getInstance()->isTouchOnTool());
    up({480, 800});
    EXPECT_EQ(take().at(1), "before:b!");
}

TEST_F(ToolSystemTest, LogicDoneArrivesBeforeToolEnd) {
    build(row("a", 1) + row("b", 1));
    auto* listener = eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "logic_done", [](eng::EventCustom* e) {
            auto* data = static_cast<LogicData*>(e->getUserData());
            note("logic_done:" + tagOf(data->tool) + ":" + data->name);
        });
    take();
    down(onA);
    seconds(0.35);
    up(onA);
    const Journal j = take();
    const auto done = std::find(j.begin(), j.end(), "logic_done:a:part");
    const auto end = std::find(j.begin(), j.end(), "toolEnd:a");
    ASSERT_NE(done, j.end());
    ASSERT_NE(end, j.end());
    EXPECT_LT(done, end);
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(ToolSystemTest, ExecuteEffectLogsBadIndexesAndUnknownNamesAndSkipsNoneAndLockedTools) {
    build(row("a", 1) + row("b", 1));
    Tool* a = pager->getTool(1, 1);
    take();
    struct Case {
        const char* what;
        int index;
        const char* name;
        bool lock;
        Journal journal;
        const char* logLine;  // "" for none
    };
    const Case cases[] = {
        {"below the range", -1, "TestClick", false, {}, "无效的效果下标:-1"},
        {"above the range", 5, "TestClick", false, {}, "无效的效果下标:5"},
        {"none", 4, "none", false, {}, ""},
        {"a locked tool", 4, "TestClick", true, {}, ""},
        {"an unregistered name", 4, "NoSuchEffect", false, {}, "没有找到名为NoSuchEffect的效果"},
        {"a logic is no effect", 4, "TestLogic", false, {}, "没有找到名为TestLogic的效果"},
        {"a registered effect", 2, "TestClick", false, {"click:a!"}, ""},
    };
    auto* m = ToolManager::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logLines.clear();
        a->setActionLock(c.lock);
        m->executeEffect(a, c.index, ToolManager::EffectNames{{a, c.name}}, true);
        EXPECT_EQ(take(), c.journal);
        if (*c.logLine)
            EXPECT_EQ(logLines, std::vector<std::string>{c.logLine});
        else
            EXPECT_TRUE(logLines.empty());
    }
    a->setActionLock(false);
    m->executeEffect(a, a->getClickState(), m->getClickNames(), true);
    EXPECT_EQ(take(), Journal{"click:a!"});
}

TEST_F(ToolSystemTest, NothingOfAGoneSceneRunsAfterIt) {
    build(row("a", 1) + row("b", 1));
    take();
    // A press waiting for its timer, and a use with a logic schedule running.
    down(onB);
    auto* next = eng::Scene::create();
    eng::Director::getInstance()->replaceScene(next);
    seconds(1);
    EXPECT_EQ(take(), (Journal{"touchTool:b", "before:b"}));

    build(row("a", 1) + row("b", 1));
    take();
    down(onA);
    seconds(0.35);
    seconds(0.2);
    EXPECT_GE(std::count(g_journal.begin(), g_journal.end(), "tick:a"), 1);
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
    frames(2);
    take();
    up(onA);
    seconds(1);
    EXPECT_EQ(take(), Journal{});
    EXPECT_EQ(ToolManager::getInstance()->getTools().size(), 0u);
    EXPECT_EQ(ToolManager::getInstance()->getLayer(), nullptr);

    // clear drops the tools of a scene that is still shown.
    build(row("a", 1) + row("b", 1));
    ToolManager::getInstance()->clear(true);
    take();
    tap(onA);
    EXPECT_EQ(take(), Journal{});
}

TEST_F(ToolSystemTest, PagesComeFromTheTableInRowOrder) {
    build(row("p1a", 1) + row("p2a", 2) + row("p1b", 1) + row("p4a", 4) + row("bad", 0));
    EXPECT_EQ(pager->getPageCount(), 4);
    EXPECT_TRUE(logged("row 5 of the tools table has no page"));
    struct Case {
        long page, position;
        const char* tag;  // "" for none
    };
    const Case cases[] = {{1, 1, "p1a"}, {1, 2, "p1b"}, {2, 1, "p2a"}, {4, 1, "p4a"}, {1, 3, ""},
                          {3, 1, ""},    {0, 1, ""},    {5, 1, ""},    {1, 0, ""},    {2, -1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << "," << c.position);
        Tool* t = pager->getTool(c.page, c.position);
        EXPECT_EQ(t ? t->getToolTag() : "", c.tag);
        if (t) {
            EXPECT_EQ(t->getName(), c.tag) << "scripts find a tool by its tag";
        }
    }
    EXPECT_EQ(pager->getTool(1, 2)->getEffectName(Tool::kClick), "TestClick");
    EXPECT_EQ(pager->getTool(1, 2)->getToolBean().getBoneName(), "bone");
}

TEST_F(ToolSystemTest, SwipesReportPagesButSetAndScrollDoNot) {
    build(row("a", 1) + row("b", 2) + row("c", 3));
    std::vector<long> reports;
    pager->setPageChaneCallback([&](long p) { reports.push_back(p); });
    pager->setIndicate(pic, dot);
    auto dotTexture = [&](long page) {
        auto* d =
            static_cast<eng::Sprite*>(pager->getChildren()[1]->getChildren()[static_cast<size_t>(page - 1)]);
        return d->getContentSize().width;
    };
    EXPECT_EQ(dotTexture(1), 100);
    EXPECT_EQ(dotTexture(2), 8);

    pager->setPage(3);
    bool done = false;
    pager->scrollToPage(1, 1.0f, [&] { done = true; });
    seconds(0.5);
    EXPECT_FALSE(done);
    seconds(0.6);
    EXPECT_TRUE(done);
    EXPECT_EQ(pager->getCurrentPage(), 1);
    EXPECT_EQ(dotTexture(1), 100);
    EXPECT_TRUE(reports.empty());

    // A swipe to the left off the tools turns to the next page.
    down({600, 60});
    move({500, 60});
    up({400, 60});
    seconds(0.5);
    EXPECT_EQ(reports, std::vector<long>{2});
    EXPECT_EQ(pager->getCurrentPage(), 2);
    EXPECT_TRUE(pager->getTool(2, 1)->isAncestorsVisible());
    EXPECT_FALSE(pager->getTool(1, 1)->isAncestorsVisible());

    // Locked: no swipe; the tools still work.
    pager->setTouchLock(true);
    down({100, 60});
    up({400, 60});
    take();
    tap({320, 160});  // page 2's only tool stands in the middle
    EXPECT_EQ(take().size(), 5u);
    pager->setTouchLock(false);

    // A drag that starts on a tool uses the tool and turns no page; no page beyond the last.
    down({320, 160});
    move({200, 160});
    up({100, 160});
    down({100, 60});
    up({400, 60});
    seconds(0.5);
    EXPECT_EQ(reports, (std::vector<long>{2, 1}));
    pager->setPage(3);
    down({600, 60});
    up({300, 60});
    seconds(0.5);
    EXPECT_EQ(reports, (std::vector<long>{2, 1}));
}

}  // namespace
