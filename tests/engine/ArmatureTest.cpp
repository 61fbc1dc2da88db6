/*
 * Takes an armature written as JSON through loading, playing and drawing, and compares events,
 * boxes, log lines and pixels with values worked out by hand. The fixture writes the document to a
 * temporary folder that serves as the asset root. hero() loads it into the shared data manager and
 * creates an armature, which a test adds to the running scene; from then on frames() moves its
 * animation along and record() collects the movement events. Many expected numbers follow from the
 * bones and keys of the document, so a change there has to be carried into the tests.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "action/ActionInterval.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureData.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "platform/FileUtils.h"
#include "render/Texture2D.h"
#include "render/soft/SoftRenderer.h"
#include "support/EngineFixture.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Armature space of "hero" at rest:
//   body  (-50,   0, 100, 200)
//   hand  (-10,  80,  20,  40)  on "shoulder", which is turned a quarter clockwise
//   face  (  0, 220,  60,  60)
//   badge (-50,  50,  20,  20)  its bone scaled by 2
// so the content box is (-50, 0, 110, 280). At 60 frames a second one movement frame is one
// engine frame.
const char* kHero = R"({
  "version": 1,
  "frameRate": 60,
  "armatures": [{
    "name": "hero",
    "bones": [
      { "name": "body", "x": 0, "y": 100, "displays": [{ "size": [100, 200] }] },
      { "name": "shoulder", "x": 0, "y": 150, "rotation": 90 },
      { "name": "hand", "parent": "shoulder", "x": 50, "y": 0, "displays": [{ "size": [40, 20] }] },
      { "name": "face", "x": 30, "y": 250, "displays": [{ "size": [60, 60] }] },
      { "name": "badge", "x": -40, "y": 60, "scale": 2, "displays": [{ "size": [10, 10] }] }
    ],
    "movements": [
      { "name": "walk", "duration": 10, "loop": true,
        "tracks": { "body": [{ "frame": 0, "x": 0 }, { "frame": 10, "x": 20 }] } },
      { "name": "wave", "duration": 6, "loop": false,
        "tracks": { "shoulder": [{ "frame": 0, "rotation": 90 }, { "frame": 6, "rotation": 180 }] } },
      { "name": "blink", "duration": 4, "loop": false,
        "tracks": { "face": [{ "frame": 0, "display": -1 }, { "frame": 2, "display": 0 }] } },
      { "name": "nod", "duration": 10, "loop": true,
        "tracks": { "face": [{ "frame": 0, "x": 30 }, { "frame": 10, "x": 40 }] } },
      { "name": "tap", "duration": 1, "loop": false }
    ]
  }]
})";

// A document with one armature "hero" holding a single bone of that name.
std::string heroWithBone(const std::string& bone) {
    // The bone's name goes into the JSON unescaped, so it must hold no quote or backslash. It
    // tells a test which of two "hero" documents was used.
    return R"({"version": 1, "armatures": [{"name": "hero", "bones": [{"name": ")" + bone +
           R"(", "displays": [{"size": [10, 10]}]}], "movements": [{"name": "idle", "duration": 5, "loop": true}]}]})";
}

using Event = std::pair<MovementEventType, std::string>;

// The data manager and FileUtils are shared, so TearDown empties the one and resets the other.
// Otherwise a test could start with a "hero" left by the one before, or with a root folder that is
// gone.
class ArmatureTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = fs::path(testing::TempDir()) / ("armature_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        oldRoot = FileUtils::getInstance()->getAssetRoot();
        FileUtils::getInstance()->setAssetRoot(dir.string());
        write("hero.ExportJson", kHero);
        scene = Scene::create();
        runScene(scene);
    }
    void TearDown() override {
        ArmatureDataManager::getInstance()->removeAll();
        EngineFixture::TearDown();
        FileUtils::getInstance()->setAssetRoot(oldRoot);
        fs::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is written
    // out before the engine reads it. Writing to the same name again replaces the old text.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    // May be called while the file is already loaded, as some tests do. The armature is not yet in
    // a scene, so a test that needs frames must add it.
    Armature* hero() {
        EXPECT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo("hero.ExportJson"));
        return Armature::create("hero");
    }
    // Records every movement event of the armature.
    void record(Armature* a) {
        a->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType type, const std::string& id) {
                events.emplace_back(type, id);
            });
    }

    fs::path dir;
    std::string oldRoot;
    Scene* scene = nullptr;
    std::vector<Event> events;
};

// What the game's skin helper does: scale s, position (x, y)·(1 − s) from the bone's rest
// point, then display 0.
void changeSkinWithScale(Bone* bone, Node* skin, float s) {
    // For s = 0.281 and the face's rest point (30, 250) the skin is placed at 0.719 times that
    // point, (21.57, 179.75). The bone's box must still be centred on (30, 250), as the skin test
    // below checks. With s = 1 the position is (0, 0).
    const BoneData* rest = bone->getBoneData();
    skin->setScale(s);
    skin->setPosition(rest->x * (1 - s), rest->y * (1 - s));
    bone->addDisplay(skin, 0);
}

Sprite* blank(float w, float h) {
    Sprite* s = Sprite::create();
    s->setContentSize(Size(w, h));
    return s;
}

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.getMinX(), x, 1e-3);
    EXPECT_NEAR(r.getMinY(), y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

constexpr auto START = MovementEventType::START;
constexpr auto COMPLETE = MovementEventType::COMPLETE;
constexpr auto LOOP_COMPLETE = MovementEventType::LOOP_COMPLETE;

// --- data per file ---

TEST_F(ArmatureTest, AnArmatureKeepsPlayingAfterItsExportIsRemoved) {
    // The removal ends new creation by this name, but the armature made before it holds on to its
    // data. walk takes the body from 0 to 20 in 10 frames, so 15 frames give one finished loop and
    // a body at 10.
    Armature* a = hero();
    ArmatureDataManager::getInstance()->removeArmatureFileInfo("hero.ExportJson");
    EXPECT_EQ(Armature::create("hero"), nullptr);
    scene->addChild(a);
    record(a);
    a->getAnimation()->play("walk");
    frames(15);
    EXPECT_NEAR(a->getBone("body")->getPositionX(), 10, 1e-3);  // frame 5 of the second loop
    EXPECT_EQ(events, (std::vector<Event>{{START, "walk"}, {LOOP_COMPLETE, "walk"}}));
    EXPECT_EQ(a->getArmatureData()->getName(), "hero");
    // Adding the file again after its removal works.
    EXPECT_NE(hero(), nullptr);
}

TEST_F(ArmatureTest, DataIsKeptPerFileAndTheNewestFileWins) {
    auto* m = ArmatureDataManager::getInstance();
    write("old.ExportJson", heroWithBone("old_bone"));
    write("new.ExportJson", heroWithBone("new_bone"));
    ASSERT_TRUE(m->addArmatureFileInfo("old.ExportJson"));
    ASSERT_TRUE(m->addArmatureFileInfo("new.ExportJson"));
    EXPECT_NE(Armature::create("hero")->getBone("new_bone"), nullptr);

    ASSERT_TRUE(m->addArmatureFileInfo("old.ExportJson"));  // added again: the newest now
    EXPECT_NE(Armature::create("hero")->getBone("old_bone"), nullptr);

    m->removeArmatureFileInfo("old.ExportJson");
    EXPECT_NE(Armature::create("hero")->getBone("new_bone"), nullptr);  // the other file's data stays
    size_t lines = logLines.size();
    m->removeArmatureFileInfo("never_added.ExportJson");
    EXPECT_EQ(logLines.size(), lines);
    EXPECT_EQ(m->getFileCount(), 1u);
}

TEST_F(ArmatureTest, MalformedExportsGiveOneLogLineAndNoArmature) {
    // Two openings whose brackets are left for the cases to close. The second already holds a
    // valid bone "b" with one display, so that a movement case is refused for its movement or
    // track and not for its bones.
    const std::string bone = R"({"version": 1, "armatures": [{"name": "a", "bones": [)";
    const std::string move = R"({"version": 1, "armatures": [{"name": "a", "bones": [{"name": "b", "displays":
        [{"size": [1, 1]}]}], "movements": [)";
    const std::pair<const char*, std::string> cases[] = {
        {"empty file", ""},
        {"truncated", std::string(kHero).substr(0, 200)},
        {"not an object", "[1, 2]"},
        {"no version", R"({"armatures": [{"name": "a"}]})"},
        {"unknown version", R"({"version": 2, "armatures": [{"name": "a"}]})"},
        {"no armatures", R"({"version": 1, "armatures": []})"},
        {"unnamed armature", R"({"version": 1, "armatures": [{"bones": []}]})"},
        {"armature twice", R"({"version": 1, "armatures": [{"name": "a"}, {"name": "a"}]})"},
        {"bone offset not a number", bone + R"({"name": "b", "x": "left"}]}]})"},
        {"unknown parent", bone + R"({"name": "b", "parent": "ghost"}]}]})"},
        {"parent after its child", bone + R"({"name": "c", "parent": "p"}, {"name": "p"}]}]})"},
        {"bone twice", bone + R"({"name": "b"}, {"name": "b"}]}]})"},
        {"display neither picture nor size", bone + R"({"name": "b", "displays": [{}]}]}]})"},
        {"display index past the list",
         bone + R"({"name": "b", "display": 1, "displays": [{"size": [1, 1]}]}]}]})"},
        {"unknown blend", bone + R"({"name": "b", "displays": [{"size": [1, 1], "blend": "glow"}]}]}]})"},
        {"movement without loop flag", move + R"({"name": "m", "duration": 5}]}]})"},
        {"negative duration", move + R"({"name": "m", "duration": -1, "loop": true}]}]})"},
        {"track of an unknown bone", move + R"({"name": "m", "duration": 5, "loop": true,
            "tracks": {"ghost": [{"frame": 0, "x": 1}]}}]}]})"},
        {"frames out of order", move + R"({"name": "m", "duration": 5, "loop": true,
            "tracks": {"b": [{"frame": 3, "x": 1}, {"frame": 1, "x": 2}]}}]}]})"},
        {"key past the duration", move + R"({"name": "m", "duration": 5, "loop": true,
            "tracks": {"b": [{"frame": 9, "x": 1}]}}]}]})"},
        {"display key past the list", move + R"({"name": "m", "duration": 5, "loop": true,
            "tracks": {"b": [{"frame": 0, "display": 3}]}}]}]})"},
    };
    auto* m = ArmatureDataManager::getInstance();
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        write("broken.ExportJson", text);
        size_t before = logLines.size();
        EXPECT_FALSE(m->addArmatureFileInfo("broken.ExportJson"));
        // Fatal, because back() below needs a line to read. Exactly one line is asked for, so
        // neither silence nor a string of follow-up errors passes.
        ASSERT_EQ(logLines.size(), before + 1);
        EXPECT_NE(logLines.back().find("broken.ExportJson"), std::string::npos);
        EXPECT_EQ(Armature::create("a"), nullptr);
    }
    size_t before = logLines.size();
    EXPECT_FALSE(m->addArmatureFileInfo("missing.ExportJson"));
    EXPECT_EQ(logLines.size(), before + 1);
    EXPECT_EQ(m->getFileCount(), 0u);
}

// --- movements ---

TEST_F(ArmatureTest, LoopFlagsDecideCompleteOrLoopComplete) {
    struct Case {
        const char* movement;
        int loop;  // as play() takes it
        std::vector<MovementEventType> expected;
    };
    // Within the 25 frames played below, wave with its 6 frames can loop at 6, 12, 18 and 24, and
    // walk with its 10 frames at 10 and 20. Played once, they complete at 6 or 10 and then send
    // nothing more.
    const Case cases[] = {
        {"wave", -1, {START, COMPLETE}},                      // the export says once
        {"walk", -1, {START, LOOP_COMPLETE, LOOP_COMPLETE}},  // the export says looping
        {"walk", 0, {START, COMPLETE}},                       // forced once
        {"wave", 1, {START, LOOP_COMPLETE, LOOP_COMPLETE, LOOP_COMPLETE, LOOP_COMPLETE}},  // forced looping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.movement) + " loop " + std::to_string(c.loop));
        Armature* a = hero();
        scene->addChild(a);
        record(a);
        a->getAnimation()->play(c.movement, -1, c.loop);
        frames(25);
        std::vector<MovementEventType> types;
        for (const auto& e : events) types.push_back(e.first);
        EXPECT_EQ(types, c.expected);
        // Removed before the list is cleared: out of the scene the old armature gets no more
        // updates and cannot add to the next case's events.
        a->removeFromParent();
        events.clear();
    }
}

TEST_F(ArmatureTest, EventsComeFromTheUpdateNeverFromPlay) {
    Armature* a = hero();
    scene->addChild(a);
    std::vector<std::string> first;
    a->getAnimation()->setMovementEventCallFunc(
        [&](Armature*, MovementEventType, const std::string& id) { first.push_back(id); });
    a->getAnimation()->play("wave");
    a->getAnimation()->play("walk");
    record(a);  // set after play, and replacing the first callback
    EXPECT_TRUE(events.empty());
    frames(1);
    // This callback was in place during both plays, so its empty list shows that play() itself
    // sends nothing.
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(events, (std::vector<Event>{{START, "walk"}}));
}

TEST_F(ArmatureTest, PlayInsideACompleteEventStartsTheNextMovement) {
    Armature* a = hero();
    scene->addChild(a);
    a->getAnimation()->setMovementEventCallFunc(
        [&](Armature* arm, MovementEventType type, const std::string& id) {
            events.emplace_back(type, id);
            if (type == COMPLETE && id == "wave") {
                arm->getAnimation()->play("walk");
                arm->removeFromParent();  // the scene held the last reference; the update keeps it alive
                scene->addChild(arm);
            }
        });
    a->getAnimation()->play("wave");
    frames(6);
    // wave ends on its sixth frame, and its COMPLETE is still the last event, so the START of walk
    // waits for the next update. The ten frames that follow bring walk to the end of its first
    // loop.
    EXPECT_EQ(events.back(), Event(COMPLETE, "wave"));
    frames(10);
    EXPECT_EQ(events, (std::vector<Event>{
                          {START, "wave"}, {COMPLETE, "wave"}, {START, "walk"}, {LOOP_COMPLETE, "walk"}}));
}

TEST_F(ArmatureTest, PlayInsideAStartEventDropsTheOldMovementsLaterEvents) {
    Armature* a = hero();
    scene->addChild(a);
    a->getAnimation()->setMovementEventCallFunc(
        [&](Armature* arm, MovementEventType type, const std::string& id) {
            events.emplace_back(type, id);
            // At this point the update still has the COMPLETE of tap to send. The new play must
            // cancel it, or the list would hold an end for a movement that is no longer running.
            if (type == START && id == "tap") arm->getAnimation()->play("wave");
        });
    a->getAnimation()->play("tap");  // one frame long: its START and COMPLETE share an update
    frames(2);
    EXPECT_EQ(events, (std::vector<Event>{{START, "tap"}, {START, "wave"}}));
}

TEST_F(ArmatureTest, PlayingTheRunningMovementAgainRestartsIt) {
    Armature* a = hero();
    scene->addChild(a);
    record(a);
    a->getAnimation()->play("walk");
    frames(5);
    // Two plays before the same update make one restart, so the list below holds two STARTs and
    // not three. walk moves the body by 20 / 10 = 2 a frame, which puts it at 2 after one.
    a->getAnimation()->play("walk");
    a->getAnimation()->play("walk");
    frames(1);
    EXPECT_NEAR(a->getAnimation()->getCurrentFrame(), 1, 1e-3);
    EXPECT_NEAR(a->getBone("body")->getPositionX(), 2, 1e-3);
    EXPECT_EQ(events, (std::vector<Event>{{START, "walk"}, {START, "walk"}}));
}

TEST_F(ArmatureTest, KeyframesNeverOverwriteWhatCodeSetOnADisplay) {
    Armature* a = hero();
    scene->addChild(a);
    Node* face = a->getBone("face")->getDisplayRenderNode();
    // The document has no keys for opacity or colour, so both values must last through blink and
    // nod, even while the display is hidden and shown again.
    face->setOpacity(0);
    face->setColor(Color3B::RED);
    a->getAnimation()->play("blink");
    frames(1);
    EXPECT_EQ(a->getBone("face")->getDisplayIndex(), -1);  // the frame-0 key
    frames(2);
    EXPECT_EQ(a->getBone("face")->getDisplayRenderNode(), face);  // the frame-2 key
    a->getBone("face")->changeDisplayWithIndex(-1, true);         // code's choice between keys holds
    // These frames take blink past its end at frame 4. Its last key is at frame 2, so nothing is
    // left that may bring the display back.
    frames(5);
    EXPECT_EQ(a->getBone("face")->getDisplayIndex(), -1);
    a->getBone("face")->changeDisplayWithIndex(0, true);
    a->getAnimation()->play("nod");
    frames(5);
    EXPECT_EQ(face->getOpacity(), 0);
    EXPECT_EQ(face->getColor(), Color3B::RED);
    EXPECT_TRUE(face->isVisible());
}

TEST_F(ArmatureTest, TheAnimationRunsOnlyWhileTheArmatureRuns) {
    Armature* a = hero();
    scene->addChild(a);
    a->getAnimation()->play("walk");
    frames(3);
    // Holds the armature while it has no parent. The scene takes it back before release() gives up
    // this reference.
    a->retain();
    a->removeFromParent();  // with cleanup, as a scene that goes away does
    frames(4);
    // The 4 frames outside the scene do not count, so the movement waits at frame 3, and 2 more
    // after the return make 5. No second play() is needed.
    EXPECT_NEAR(a->getAnimation()->getCurrentFrame(), 3, 1e-3);
    scene->addChild(a);
    a->release();
    frames(2);
    EXPECT_NEAR(a->getAnimation()->getCurrentFrame(), 5, 1e-3);
}

// --- displays and geometry ---

TEST_F(ArmatureTest, BoneBoxesAreValidBeforeTheFirstFrame) {
    Armature* a = hero();
    a->setPosition(100, 200);
    a->setScale(2);
    scene->addChild(a);
    // The hand hangs from a shoulder turned a quarter clockwise: (50, 0) from (0, 150) is (0, 100).
    expectRect(a->getBone("hand")->getDisplayBoundingBox(), -10, 80, 20, 40);
    // The world box is doubled and then moved by (100, 200): the left edge goes from -10 to -20 +
    // 100 = 80, the bottom from 80 to 160 + 200 = 360. The display is 40 by 20, but the quarter
    // turn swaps its sides to 20 by 40.
    expectRect(a->getBone("hand")->getDisplayWorldBoundingBox(), 80, 360, 40, 80);
    expectRect(a->getBone("badge")->getDisplayWorldBoundingBox(), 0, 300, 40, 40);
    EXPECT_EQ(a->getBone("shoulder")->getDisplayRenderNode(), nullptr);
    expectRect(a->getBone("shoulder")->getDisplayWorldBoundingBox(), 0, 0, 0, 0);
}

TEST_F(ArmatureTest, ContentBoxIsTheUnionOfVisibleDisplays) {
    Armature* a = hero();
    a->setPosition(300, 100);
    scene->addChild(a);
    // The width runs from the body's left edge at -50 to the face's right edge at 60, the height
    // from the body's foot at 0 to the top of the face at 280.
    EXPECT_EQ(a->getContentSize(), Size(110, 280));
    expectRect(a->getBoundingBox(), 250, 100, 110, 280);
    // Node space AR is armature space: the face's centre.
    Vec2 face = a->convertToNodeSpaceAR(Vec2(300 + 30, 100 + 250));
    EXPECT_NEAR(face.x, 30, 1e-3);
    EXPECT_NEAR(face.y, 250, 1e-3);
    // "content size × scale around the anchor" agrees with the box under the transform.
    a->setScale(0.5f);
    // The armature's origin stays at (300, 100) under the scale, so the left edge is at 300 - 50 ·
    // 0.5 = 275. The anchor must therefore mark the origin within the content box, 50 / 110
    // across, and not the middle of the box.
    Rect box = a->getBoundingBox();
    Vec2 ap = a->getAnchorPoint();
    EXPECT_NEAR(box.getMinX(), 300 - ap.x * 110 * 0.5f, 1e-3);
    EXPECT_NEAR(box.getMinY(), 100 - ap.y * 280 * 0.5f, 1e-3);
    EXPECT_NEAR(box.size.width, 55, 1e-3);

    a->setScale(1);
    a->getBone("face")->changeDisplayWithIndex(-1, true);
    EXPECT_EQ(a->getContentSize(), Size(100, 200));
    a->getAnimation()->play("walk");  // moves the body 10 to the right by frame 5
    frames(5);
    // The body now reaches from -40 to 60, but the badge has not moved and still holds the left
    // edge at -50. So the box grows to 110 and does not shift.
    expectRect(a->getBoundingBox(), 250, 100, 110, 200);
}

TEST_F(ArmatureTest, SkinScaledByTheGameHelperSitsOnItsBoneAndFollowsIt) {
    struct Case {
        const char* bone;
        float restScale;
    };
    // "face" at rest (30, 250); "badge" at rest (-40, 60) with scale 2.
    for (const Case& c : {Case{"face", 1}, Case{"badge", 2}}) {
        SCOPED_TRACE(c.bone);
        Armature* a = hero();
        a->setPosition(320, 100);
        scene->addChild(a);
        Bone* bone = a->getBone(c.bone);
        // 512 · 0.281 gives the face a side of about 143.9, and the badge's bone doubles that to
        // about 287.7. Both boxes must be centred on the rest point, so the bone's scale may
        // enlarge the skin but not push it away.
        const float s = 0.281f;
        changeSkinWithScale(bone, blank(512, 512), s);
        const BoneData* rest = bone->getBoneData();
        float side = 512 * s * c.restScale;
        expectRect(bone->getDisplayBoundingBox(), rest->x - side / 2, rest->y - side / 2, side, side);
        expectRect(bone->getDisplayWorldBoundingBox(), 320 + rest->x - side / 2, 100 + rest->y - side / 2,
                   side, side);
        a->removeFromParent();
    }
    // Moved by a movement, the skin moves with its bone, one for one.
    Armature* a = hero();
    scene->addChild(a);
    changeSkinWithScale(a->getBone("face"), blank(512, 512), 0.281f);
    a->getAnimation()->play("nod");
    frames(5);  // the face's x goes 30 -> 35
    // The full 5 units must arrive. If the skin's scale acted on the movement, 5 · 0.281 would
    // shift it by about 1.4.
    EXPECT_NEAR(a->getBone("face")->getDisplayBoundingBox().getMidX(), 35, 1e-3);
    EXPECT_NEAR(a->getBone("face")->getDisplayBoundingBox().getMidY(), 250, 1e-3);
}

TEST_F(ArmatureTest, DisplayNodesAreNotEnteredWithTheArmature) {
    Armature* a = hero();
    scene->addChild(a);
    Node* face = a->getBone("face")->getDisplayRenderNode();
    EXPECT_TRUE(a->getBone("face")->isRunning());
    EXPECT_FALSE(face->isRunning());
    // An action advances while its node is running. The bone runs but its display does not, so the
    // fade waits and the opacity is still 255 after 10 frames.
    face->runAction(FadeTo::create(0.1, 0));
    frames(10);
    EXPECT_EQ(face->getOpacity(), 255);
    face->onEnter();  // as game code does before fading a display
    frames(10);
    EXPECT_EQ(face->getOpacity(), 0);
    // Pairs the onEnter() above by hand, since the armature does not enter its displays for the
    // test.
    face->onExit();
}

TEST_F(ArmatureTest, ANodeHandedToAnotherArmatureLeavesTheFirst) {
    Armature* first = hero();
    Armature* second = Armature::create("hero");
    scene->addChild(first);
    scene->addChild(second);
    Sprite* skin = blank(50, 50);
    first->getBone("face")->addDisplay(skin, 0);
    EXPECT_EQ(first->getBone("face")->getDisplayRenderNode(), skin);
    // The skin is not taken off the first armature beforehand: addDisplay() has to do that itself
    // and leave the first bone's slot empty.
    second->getBone("face")->addDisplay(skin, 0);
    EXPECT_EQ(first->getBone("face")->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(first->getBone("face")->getDisplay(0), nullptr);
    EXPECT_EQ(second->getBone("face")->getDisplayRenderNode(), skin);
    first->removeFromParent();
    frames(2);  // the first armature is gone; the skin is untouched
    EXPECT_EQ(second->getBone("face")->getDisplayRenderNode(), skin);
    EXPECT_NEAR(skin->getNodeToWorldTransform().apply(Vec2(25, 25)).y, 250, 1e-3);
}

TEST_F(ArmatureTest, BoneBlendReachesEveryDisplayAddedBeforeAndAfter) {
    Armature* a = hero();
    Bone* face = a->getBone("face");
    face->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(static_cast<Sprite*>(face->getDisplay(0))->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    Sprite* later = blank(5, 5);
    // Index 1 is not the display being shown, yet the bone must pass its blend on to it as well.
    face->addDisplay(later, 1);
    EXPECT_EQ(later->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    for (const auto& [name, bone] : a->getBoneDic()) bone->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(later->getBlendFunc(), BlendFunc::ADDITIVE);
}

// Drawn pixels agree with the boxes: bone order is drawing order, and the scaled skin is
// drawn where its box says.
TEST_F(ArmatureTest, DisplaysAreDrawnInBoneOrderWhereTheirBoxesAre) {
    auto solid = [](Color4B c, int w, int h) {
        std::vector<uint8_t> px;
        for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
        auto* t = new Texture2D();
        t->initWithData(px.data(), w, h);
        t->autorelease();
        return Sprite::createWithTexture(t);
    };
    Armature* a = hero();
    a->setPosition(320, 300);
    scene->addChild(a);
    a->getBone("body")->addDisplay(solid(Color4B(255, 0, 0, 255), 100, 200), 0);
    a->getBone("hand")->addDisplay(solid(Color4B(0, 0, 255, 255), 40, 20), 0);
    changeSkinWithScale(a->getBone("face"), solid(Color4B(0, 255, 0, 255), 512, 512), 0.281f);

    SoftRenderer soft;
    soft.beginFrame(Size(640, 960), Color4B(0, 0, 0, 255));
    scene->visit(&soft, AffineTransform::IDENTITY, 255);
    soft.endFrame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(soft.readFrame(px, w, h));
    auto at = [&](int x, int y) {  // y up, as the scene's points
        // The buffer begins with the top row while y counts from the bottom: in a frame 960 high,
        // y = 0 is row 959. The 4 is for the bytes of one pixel.
        const uint8_t* p = &px[static_cast<size_t>(((h - 1 - y) * w + x) * 4)];
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(at(300, 320), Color4B(255, 0, 0, 255));       // body
    // In armature space this is (0, 100), inside both body and hand. Blue shows because the hand
    // comes after the body in the document's bone list.
    EXPECT_EQ(at(320, 400), Color4B(0, 0, 255, 255));       // hand, over the body
    EXPECT_EQ(at(350 + 60, 550), Color4B(0, 255, 0, 255));  // skin: 144 wide about (350, 550)
    // 80 from the centre lies beyond half the scaled side, about 72, so the background shows. An
    // unscaled skin would still cover this point.
    EXPECT_EQ(at(350 + 80, 550), Color4B(0, 0, 0, 255));

    // Visited alone, as into a picture of the armature, the skin is drawn in armature space.
    Bone* face = a->getBone("face");
    soft.beginFrame(Size(640, 960), Color4B(0, 0, 0, 255));
    // The display is visited directly, so the caller has to supply the transform it hangs from.
    // This one leaves out the armature's own position, which puts the centre at (30, 250) and not
    // at (350, 550).
    face->getDisplayRenderNode()->visit(&soft, face->getDisplayParentTransform(), 255);
    ASSERT_TRUE(soft.readFrame(px, w, h));
    EXPECT_EQ(at(30 + 60, 250), Color4B(0, 255, 0, 255));
    EXPECT_EQ(at(30 + 80, 250), Color4B(0, 0, 0, 255));
}

}  // namespace
