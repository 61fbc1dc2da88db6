/*
 * Checks ten tool effects, fetched by name from a runtime factory, on a tool placed in a running
 * scene. The fixture builds the scene and registers its layer with the ToolManager singleton; a
 * test then makes a tool, may put a finger on it with hold(), applies an effect with run(), and
 * reads back picture visibility, opacity, position and the number of running actions. Timed
 * effects are stepped with seconds(), whose waits add up within a test. Because the manager
 * outlives a test, it is cleared both before and after one.
 */
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "action/ActionInterval.h"
#include "director/Director.h"
#include "effect/MyEffect.h"
#include "event/Touch.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "render/Texture2D.h"
#include "support/EngineFixture.h"
#include "tool/CreateDynamic.h"
#include "tool/Effect.h"
#include "tool/RuntimeFactory.h"
#include "tool/Tool.h"
#include "tool/ToolManager.h"

using studio::Tool;
using studio::ToolManager;

namespace {

// Order matters: the registration test compares the factory's list with this one element by
// element, so reordering the registrations means reordering these names.
const std::vector<std::string> kNames = {
    "DefaultShadow_8", "DefaultShadow_8_action", "DefaultEyeMask", "UsingEyeMask", "AfterEyeMask",
    "ClickEyeMask",    "DefaultNext_Scale",      "AfterShadow",    "UsingShadow",  "ClickShadow"};

// Expected values are written by position as normal, select, use, so {true, false, true} means
// that the select picture alone is hidden.
struct Look {
    bool normal, select, use;
    bool operator==(const Look&) const = default;
};

Look lookOf(const Tool* t) {
    return {t->getNormalSprite()->isVisible(), t->getSelectSprite()->isVisible(),
            t->getUseSprite()->isVisible()};
}

// Sums over the tool and its three pictures, so zero proves that none of them is still animating.
// The eye mask halves are separate children and are not counted; tests about them ask the half
// itself.
size_t actionsOf(const Tool* t) {
    return t->getNumberOfRunningActions() + t->getNormalSprite()->getNumberOfRunningActions() +
           t->getSelectSprite()->getNumberOfRunningActions() + t->getUseSprite()->getNumberOfRunningActions();
}

// The picture set a mask half shows, read from its picture's name; 0 when it shows none.
int maskSetOf(const eng::Node* half) {
    auto* s = dynamic_cast<const eng::Sprite*>(half);
    // A null half, a node that is not a sprite and a sprite without a texture end here as 0, so
    // the result of getChildByTag can be passed in unchecked.
    if (!s || !s->getTexture()) return 0;
    const std::string& path = s->getTexture()->getPath();
    const auto at = path.find("eye_mask");
    // The marker is eight characters long, so at + 8 is the character right after it: a path
    // holding "eye_mask3" gives '3' - '0' = 3. A single digit is read, enough for sets 1 to 4.
    return at == std::string::npos ? 0 : path[at + 8] - '0';
}

class ToolEffectTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        useAssetPack();
        ToolManager::getInstance()->clear(true);
        ToolManager::getInstance()->clearToolfnCall();
        newScene();
    }
    void TearDown() override {
        // The manager is cleared while the engine is still up, so the base teardown has to come
        // last.
        ToolManager::getInstance()->clear(true);
        EngineFixture::TearDown();
    }
    // A running scene whose tool layer is moved off the origin, so space mix-ups show.
    void newScene() {
        auto* scene = eng::Scene::create();
        layer = eng::Layer::create();
        layer->setPosition(100, 50);
        scene->addChild(layer);
        // Cleared before registering, because on a second visit the manager still has the layer of
        // the scene about to be replaced.
        ToolManager::getInstance()->clear(true);
        ToolManager::getInstance()->registerManager(layer, 49);
        // The first call in a test starts the scene directly; a later one swaps scenes and runs a
        // frame before tools are added.
        if (eng::Director::getInstance()->getRunningScene()) {
            eng::Director::getInstance()->replaceScene(scene);
            frames(1);
        } else {
            runScene(scene);
        }
    }
    // A 110x110 tool centred at (200, 300) in the layer, world (300, 350); its use picture,
    // 100x150, is held at the point a fifth of the way up.
    Tool* tool() {
        Tool* t =
            Tool::create("spa/tool/p5_1_d.png", "spa/tool/p5_1_s.png", "spa/tool/p5_1_u.png", {0.5f, 0.2f});
        t->setPosition(200, 300);
        layer->addChild(t);
        return t;
    }
    // The assertion returns from this helper only, so after an unknown name the calling test goes
    // on without the effect applied.
    void run(const std::string& name, Tool* t, bool flag = false) {
        auto* effect = studio::RuntimeFactory::getRuntimeByName<studio::Effect>(name);
        ASSERT_NE(effect, nullptr) << name;
        effect->execute(t, flag);
    }
    // A finger held on the tool at this world point.
    void hold(Tool* t, const eng::Vec2& world) {
        auto* touch = new eng::Touch();
        touch->setTouchInfo(1, world);
        t->setCurrentTouch(touch);
        // Gives up the reference from new. Effects read the touch after this returns, so the tool
        // has to hold a reference of its own.
        touch->release();
    }
    eng::Layer* layer = nullptr;
    const eng::Vec2 centre{300, 350};
};

TEST_F(ToolEffectTest, EveryNameIsRegisteredInOrderAndMakesANewEffect) {
    for (auto* gd :
         {DefaultShadow_8::DefaultShadow_8gd, DefaultShadow_8_action::DefaultShadow_8_actiongd,
          DefaultEyeMask::DefaultEyeMaskgd, UsingEyeMask::UsingEyeMaskgd, AfterEyeMask::AfterEyeMaskgd,
          ClickEyeMask::ClickEyeMaskgd, DefaultNext_Scale::DefaultNext_Scalegd, AfterShadow::AfterShadowgd,
          UsingShadow::UsingShadowgd, ClickShadow::ClickShadowgd}) {
        ASSERT_NE(gd, nullptr);
        EXPECT_TRUE(gd->isRegistered()) << gd->getName();
    }
    const auto registered = studio::RuntimeFactory::getRegisteredNames();
    std::vector<std::string> ours;
    // Filters the factory's list without sorting it, so the comparison below catches a wrong order
    // or a name listed twice, while other effects are ignored.
    std::copy_if(registered.begin(), registered.end(), std::back_inserter(ours), [](const std::string& n) {
        return std::find(kNames.begin(), kNames.end(), n) != kNames.end();
    });
    EXPECT_EQ(ours, kNames);
    for (const auto& name : kNames) {
        SCOPED_TRACE(name);
        auto* a = studio::RuntimeFactory::getRuntimeByName<studio::Effect>(name);
        auto* b = studio::RuntimeFactory::getRuntimeByName<studio::Effect>(name);
        ASSERT_NE(a, nullptr);
        EXPECT_NE(a, b);
    }
}

TEST_F(ToolEffectTest, LooksOfTheShadowAndNextEffects) {
    struct Case {
        const char* name;
        bool fromHeldLook;  // the tool starts with select and use shown, normal hidden
        Look after;
        bool normalPulses;
    };
    const Case cases[] = {
        {"DefaultShadow_8", false, {true, true, true}, false},
        {"DefaultNext_Scale", true, {true, false, true}, true},
        {"AfterShadow", true, {true, false, false}, false},
        {"ClickShadow", false, {false, true, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tool* t = tool();
        // From this look AfterShadow has to flip all three pictures and DefaultNext_Scale two of
        // them, so a match cannot come from an effect that did nothing.
        if (c.fromHeldLook) {
            t->getNormalSprite()->setVisible(false);
            t->getSelectSprite()->setVisible(true);
            t->getUseSprite()->setVisible(true);
        }
        // Leftovers of an earlier look, which the after and click effects must stop.
        t->getSelectSprite()->runAction(eng::MoveBy::create(100, {50, 0}));
        t->getUseSprite()->runAction(eng::MoveBy::create(100, {50, 0}));
        run(c.name, t);
        EXPECT_EQ(lookOf(t), c.after);
        EXPECT_FALSE(t->isActionLock());
        if (std::string(c.name) == "AfterShadow" || std::string(c.name) == "ClickShadow") {
            EXPECT_EQ(actionsOf(t), 0u);
        }
        // Checked for all four cases: the pulse is the one action expected on the normal picture,
        // and the other effects must leave it with none.
        EXPECT_EQ(t->getNormalSprite()->getNumberOfRunningActions(), c.normalPulses ? 1u : 0u);
    }
}

TEST_F(ToolEffectTest, DefaultShadowLaysTheSelectPictureOverTheUsePictureAndSavesOrigins) {
    Tool* t = tool();
    t->getUseSprite()->setPosition(3, 4);  // where a finger left it
    run("DefaultShadow_8", t);
    eng::Sprite* use = t->getUseSprite();
    eng::Sprite* select = t->getSelectSprite();
    // The hold point {0.5, 0.2} is applied to the 110x110 tool: 110 * 0.5 = 55 and 110 * 0.2 = 22.
    // The stray (3, 4) must be overwritten before the origins are saved, or it would become the
    // home position.
    EXPECT_EQ(use->getPosition(), eng::Vec2(55, 22));
    EXPECT_EQ(select->getAnchorPoint(), eng::Vec2(0.5f, 0.2f));
    EXPECT_EQ(select->getPosition(), use->getPosition());
    EXPECT_EQ(t->getOriginUse(), eng::Vec2(55, 22));
    EXPECT_EQ(t->getOriginSelect(), eng::Vec2(55, 22));
}

TEST_F(ToolEffectTest, DefaultNextPulsesBetweenFullAndReducedSize) {
    Tool* t = tool();
    run("DefaultNext_Scale", t);
    seconds(0.75);
    EXPECT_FLOAT_EQ(t->getNormalSprite()->getScale(), 1.0f);  // the first leg is to the size it has
    // The clock now reads 3.02 s. Legs last 1.5 s: the first stays at 1.0, the second ends at 3.0
    // s on 0.85, and the later checks at 4.52 s and 6.02 s fall just past the next two ends. At a
    // steady rate the extra 0.02 s shifts the scale by about 0.002, within the tolerance.
    seconds(2.27);
    EXPECT_NEAR(t->getNormalSprite()->getScale(), 0.85f, 0.005f);
    seconds(1.5);
    EXPECT_NEAR(t->getNormalSprite()->getScale(), 1.0f, 0.005f);
    seconds(1.5);
    EXPECT_NEAR(t->getNormalSprite()->getScale(), 0.85f, 0.005f);
}

TEST_F(ToolEffectTest, TheActionShadowHopsEverySevenSecondsUntilStopped) {
    Tool* t = tool();
    run("DefaultShadow_8_action", t);
    const eng::Vec2 origin = t->getOriginUse();
    // The use picture goes up while the select picture goes down, and a hop counts only when both
    // are more than 10 points from their origins.
    auto hopping = [&] {
        return t->getUseSprite()->getPosition().y > origin.y + 10 &&
               t->getSelectSprite()->getPosition().y < t->getOriginSelect().y - 10;
    };
    seconds(6.9);
    EXPECT_FALSE(hopping());
    seconds(0.225);  // 7.125 s: a quarter into the hop
    EXPECT_TRUE(hopping());
    seconds(0.5);
    EXPECT_EQ(t->getUseSprite()->getPosition(), origin);
    // Between hops the select picture has no action of its own, so the repeating wait must not be
    // run on it.
    EXPECT_EQ(t->getSelectSprite()->getNumberOfRunningActions(), 0u);
    // The seven seconds run from one hop's start to the next: the second begins at 14 s, not at
    // 14.5 s, so this is again a quarter in.
    seconds(6.5);  // 14.125 s
    EXPECT_TRUE(hopping());
    seconds(0.5);
    t->stopToolAction();
    seconds(7.0);  // past 21.125 s
    EXPECT_FALSE(hopping());
    EXPECT_EQ(actionsOf(t), 0u);
}

TEST_F(ToolEffectTest, EyeMaskHalvesFollowTheSetCounterAcrossVisits) {
    std::vector<int> sets;
    auto mask = [&] {
        Tool* t = tool();
        run("DefaultEyeMask", t);
        eng::Node* left = t->getChildByTag(1);
        eng::Node* right = t->getChildByTag(2);
        // EXPECT is used because a fatal assertion needs a void function and this lambda returns
        // the tool; the early return below guards the null case instead.
        EXPECT_NE(left, nullptr);
        EXPECT_NE(right, nullptr);
        if (!left || !right) return t;
        EXPECT_EQ(maskSetOf(left), maskSetOf(right));
        EXPECT_NE(dynamic_cast<eng::Sprite*>(right)->getTexture()->getPath().find("_s2.png"),
                  std::string::npos);
        sets.push_back(maskSetOf(left));
        for (eng::Node* h : {left, right}) {
            EXPECT_EQ(h->getLocalZOrder(), 10);
            EXPECT_EQ(h->getPosition(), eng::Vec2(55, 55));
        }
        EXPECT_EQ(lookOf(t), (Look{true, true, false}));
        return t;
    };
    Tool* first = nullptr;
    for (int i = 0; i < 5; ++i) {
        Tool* t = mask();
        if (!first) first = t;
    }
    // The halves take no part in the hit test: with the pictures hidden nothing is hit.
    first->getNormalSprite()->setVisible(false);
    first->getSelectSprite()->setVisible(false);
    // The effect has already hidden the use picture, so only the halves are left over the centre.
    EXPECT_FALSE(first->hitTest(centre, true));
    // Running again on one tool replaces its halves.
    run("DefaultEyeMask", first);
    sets.push_back(maskSetOf(first->getChildByTag(1)));
    const auto& kids = first->getChildren();
    EXPECT_EQ(std::count_if(kids.begin(), kids.end(), [](eng::Node* n) { return n->getTag() == 1; }), 1);

    // The tool in first and the list in kids belong to the scene replaced here, so neither is used
    // past this point.
    newScene();  // a second visit carries on
    mask();
    ASSERT_EQ(sets.size(), 7u);
    ASSERT_GE(sets[0], 1);
    // Earlier runs in the same process may have advanced the counter, so values are checked
    // relative to the first. With sets[0] = 3 the sequence is 3, 4, 1, 2, 3, 4, 1; for i = 2, (3 -
    // 1 + 2) % 4 + 1 = 1.
    for (size_t i = 0; i < sets.size(); ++i) EXPECT_EQ(sets[i], int((sets[0] - 1 + i) % 4) + 1) << i;
}

TEST_F(ToolEffectTest, UsingEyeMaskPicksUpTheTouchedHalf) {
    struct Case {
        float dx;  // from the tool's centre, world points
        int picked;
    };
    // The centre line itself belongs to the right half, tag 2. An offset of 50 stays within the
    // tool's half width of 55.
    const Case cases[] = {{-1, 1}, {0, 2}, {1, 2}, {-50, 1}, {50, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        Tool* t = tool();
        run("DefaultEyeMask", t);
        t->getNormalSprite()->setOpacity(90);
        t->getUseSprite()->setOpacity(40);
        const eng::Vec2 at = centre + eng::Vec2(c.dx, 20);
        hold(t, at);
        run("UsingEyeMask", t);
        EXPECT_EQ(t->getChildByTag(c.picked)->getOpacity(), 0);
        // The tags are 1 and 2, so 3 - picked names the other half.
        EXPECT_EQ(t->getChildByTag(3 - c.picked)->getOpacity(), 255);
        EXPECT_EQ(lookOf(t), (Look{true, true, true}));
        EXPECT_EQ(t->getNormalSprite()->getOpacity(), 255);
        EXPECT_EQ(t->getUseSprite()->getOpacity(), 255);
        seconds(0.2);
        // The use picture ends under the finger, measured in the tool's own space. For dx = -1 the
        // finger is at world (299, 370) and the tool's lower-left corner at (245, 295), which
        // gives (54, 75).
        EXPECT_EQ(t->getUseSprite()->getPosition(), t->convertToNodeSpace(at));
    }
}

TEST_F(ToolEffectTest, UsingEyeMaskWithoutTouchOrOnAHiddenHalf) {
    Tool* t = tool();
    run("DefaultEyeMask", t);
    t->getNormalSprite()->setOpacity(90);
    run("UsingEyeMask", t);  // no finger: only the normal picture's opacity
    EXPECT_EQ(t->getNormalSprite()->getOpacity(), 255);
    EXPECT_EQ(actionsOf(t), 0u);
    EXPECT_EQ(lookOf(t), (Look{true, true, false}));

    t->getChildByTag(1)->setVisible(false);  // this half already lies on an eye
    hold(t, centre - eng::Vec2(20, 0));
    run("UsingEyeMask", t);
    EXPECT_EQ(t->getChildByTag(1)->getOpacity(), 255);
    // A hidden half cannot be picked up: it keeps its opacity and the use picture is not shown in
    // its place.
    EXPECT_FALSE(t->getUseSprite()->isVisible());
}

TEST_F(ToolEffectTest, AfterEyeMaskPutsTheUsePictureHomeAndRestoresTheHalves) {
    Tool* t = tool();
    run("DefaultEyeMask", t);
    t->getChildByTag(2)->setVisible(false);
    hold(t, centre + eng::Vec2(-30, 80));
    run("UsingEyeMask", t);
    seconds(0.05);  // mid-move
    t->getNormalSprite()->setOpacity(10);
    // Runs while the move to the finger is still under way. The wait that follows would expose a
    // move left running, since it would carry the picture away from its origin again.
    run("AfterEyeMask", t);
    seconds(0.2);
    EXPECT_EQ(t->getUseSprite()->getPosition(), t->getOriginUse());
    EXPECT_FALSE(t->getUseSprite()->isVisible());
    EXPECT_EQ(t->getNormalSprite()->getOpacity(), 255);
    EXPECT_EQ(t->getChildByTag(1)->getOpacity(), 255);
    EXPECT_EQ(t->getChildByTag(2)->getOpacity(), 255);
    EXPECT_FALSE(t->getChildByTag(2)->isVisible());  // a half laid on an eye stays hidden
}

TEST_F(ToolEffectTest, ClickEyeMaskHopsOpaqueHalvesAndUnlocksWhenTheyLand) {
    struct Case {
        const char* what;
        uint8_t left, right;
        bool leftShown;
        bool hops;
    };
    const Case cases[] = {
        {"both fading back in", 200, 120, true, false},
        {"both opaque", 255, 255, true, true},
        {"a hidden opaque half hops unseen", 255, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tool* t = tool();
        run("DefaultEyeMask", t);
        eng::Node* left = t->getChildByTag(1);
        eng::Node* right = t->getChildByTag(2);
        left->setOpacity(c.left);
        left->setVisible(c.leftShown);
        right->setOpacity(c.right);
        run("ClickEyeMask", t);
        // The lock is expected only when a half hops, because it is the landing that releases it.
        EXPECT_EQ(t->isActionLock(), c.hops);
        // The 200 merely separates the table's 255 from its 200, 120 and 0. Opacity decides
        // whether a half hops; visibility does not, as the third case shows.
        EXPECT_EQ(left->getNumberOfRunningActions(), c.left > 200 ? 1u : 0u);
        EXPECT_EQ(right->getNumberOfRunningActions(), c.right > 200 ? 1u : 0u);
        seconds(0.125);  // a quarter in: the top of the first jump
        if (c.hops) {
            EXPECT_GT(left->getPosition().y, t->getOriginUse().y + 5);
        }
        EXPECT_EQ(t->isActionLock(), c.hops);
        seconds(0.45);
        EXPECT_FALSE(t->isActionLock());
        if (c.hops) {
            // The halves use the use picture's saved origin as their own resting place.
            EXPECT_EQ(left->getPosition(), t->getOriginUse());
        }
    }
}

TEST_F(ToolEffectTest, UsingShadowMakesTheToolStickyAndAStrayTouchChangesNothing) {
    auto* m = ToolManager::getInstance();
    Tool* t = tool();
    t->getNormalSprite()->runAction(eng::MoveBy::create(100, {50, 0}));
    run("UsingShadow", t);
    EXPECT_TRUE(m->isActive(t));
    EXPECT_EQ(lookOf(t), (Look{false, true, true}));
    EXPECT_EQ(actionsOf(t), 0u);

    // Active: a stray touch (flag true) leaves everything as it is; the after effect too.
    t->getUseSprite()->runAction(eng::MoveBy::create(100, {50, 0}));
    run("UsingShadow", t, true);
    // Lifting the finger runs the after effect, so it has to leave an active tool alone or the
    // tool would not stay sticky.
    run("AfterShadow", t);
    EXPECT_TRUE(m->isActive(t));
    EXPECT_EQ(lookOf(t), (Look{false, true, true}));
    // The 100 s move is still running, so neither call stopped actions, unlike the first run
    // above.
    EXPECT_EQ(t->getUseSprite()->getNumberOfRunningActions(), 1u);

    // The finger on the tool itself releases it.
    run("UsingShadow", t, false);
    EXPECT_FALSE(m->isActive(t));
}

TEST_F(ToolEffectTest, TheStickyPairThroughRealTouches) {
    auto* m = ToolManager::getInstance();
    Tool* t = tool();
    const char* names[] = {"DefaultShadow_8", "none", "UsingShadow", "AfterShadow", "ClickShadow"};
    // Names are set before addTool, because the default look is expected right after it with no
    // frame in between. The index is the tool state, so the array needs an entry for each of the
    // kStateCount states.
    for (int i = 0; i < Tool::kStateCount; ++i) t->setEffectName(i, names[i]);
    m->setTouchToolCallback([](Tool*) { return true; });
    m->addTool(t);
    EXPECT_EQ(lookOf(t), (Look{true, true, true}));

    down(centre);
    seconds(0.35);
    up(centre);
    // ClickShadow leaves the same look as UsingShadow, so it is being active that proves the held
    // press ran the using effect.
    EXPECT_TRUE(m->isActive(t));
    EXPECT_EQ(lookOf(t), (Look{false, true, true}));

    down({500, 800});  // hits no tool: handed to the active tool
    seconds(0.35);
    up({500, 800});
    EXPECT_TRUE(m->isActive(t));
    EXPECT_EQ(lookOf(t), (Look{false, true, true}));

    // The use picture no longer counts once active; the select picture, over it, still does.
    const eng::Vec2 onSelect = t->getSelectSprite()->convertToWorldSpace({50, 75});
    down(onSelect);
    seconds(0.35);
    // Checked before the finger lifts, because the release happens during the press. Lifting then
    // runs the after effect on a tool that is no longer active, which gives the last look.
    EXPECT_FALSE(m->isActive(t));
    up(onSelect);
    EXPECT_EQ(lookOf(t), (Look{true, false, false}));
}

}  // namespace
