#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "node/Scene.h"
#include "platform/FileUtils.h"
#include "render/Renderer.h"
#include "support/EngineFixture.h"
#include "support/RecordingRenderer.h"
#include "ui/AudioComponent.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/LayoutReader.h"
#include "ui/LegacyLayoutReader.h"
#include "ui/Lookup.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "ui/Timeline.h"

using namespace eng;
using namespace eng::ui;

namespace {

// A bar with a button, a check box inside a panel, a scroll view with a child, and animations.
const char* kBar = R"({
  "format": "glimmerholt-layout", "version": 1,
  "root": { "name": "bar", "kind": "panel", "size": [640, 960], "children": [
    { "name": "home", "kind": "button", "position": [60, 900], "size": [100, 80], "swallow": false,
      "children": [ { "name": "home_Audio", "kind": "audio", "sound": "sound/ui/click.mp3" } ] },
    { "name": "list", "kind": "panel", "position": [500, 700], "size": [140, 260], "opacity": 128,
      "cascadeOpacity": true, "children": [
        { "name": "music", "kind": "checkbox", "position": [70, 60], "size": [80, 80], "selected": true },
        { "name": "label", "kind": "text", "text": "00   :   01", "fontSize": 30 },
        { "name": "home", "kind": "image", "position": [1, 1], "size": [10, 10] } ] },
    { "name": "strip", "kind": "scrollview", "direction": "horizontal", "size": [400, 100],
      "innerSize": [900, 100], "clipping": false,
      "children": [ { "name": "door", "kind": "button", "position": [50, 50], "size": [60, 60], "tag": 3 } ] },
    { "name": "plate", "kind": "image", "position": [320, 480], "size": [200, 50], "anchor": [0, 1],
      "visible": false, "touchEnabled": true, "rotation": 10, "scale": [2, 0.5], "color": "#7d7d7d" } ] },
  "animations": {
    "in": { "tracks": [
      { "node": "home", "property": "position", "keys": [
        { "t": 0, "value": [60, 1060], "ease": "out" }, { "t": 0.5, "value": [60, 900] } ] },
      { "node": "plate", "property": "visible", "keys": [ { "t": 0, "value": false }, { "t": 0.25, "value": true } ] },
      { "node": "plate", "property": "opacity", "keys": [ { "t": 0, "value": 0 }, { "t": 0.5, "value": 200 } ] } ] },
    "wiggle": { "duration": 1, "tracks": [
      { "node": "home", "property": "rotation", "keys": [ { "t": 0, "value": -10 }, { "t": 0.5, "value": 10 } ] },
      { "node": "home", "property": "scale", "keys": [ { "t": 0, "value": 1.05 }, { "t": 0.5, "value": [0.95, 0.9] } ] } ] }
  }
})";

class UiLayoutTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto* files = FileUtils::getInstance();
        // FileUtils is shared by the whole process, so asset root and search paths are saved here
        // and put back in TearDown, or later tests would look in a deleted folder.
        savedRoot = files->getAssetRoot();
        savedPaths = files->getSearchPaths();
        // Named after the running test, so no two tests of this fixture share files.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("ui_layout_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left behind, since a stale file could be
        // loaded by name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        files->addSearchPath(dir.string() + "/");
        scene = Scene::create();
        runScene(scene);
    }
    void TearDown() override {
        FileUtils::getInstance()->setAssetRoot(savedRoot);
        FileUtils::getInstance()->setSearchPaths(savedPaths);
        std::filesystem::remove_all(dir);
        EngineFixture::TearDown();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a reader opens it. An existing file of that name is overwritten.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    std::filesystem::path dir;
    std::string savedRoot;
    std::vector<std::string> savedPaths;
    Scene* scene = nullptr;
};

TEST_F(UiLayoutTest, LayoutLoadedByNameGivesItsWidgetsByNameWithTheirKinds) {
    write("bar.csb", kBar);
    Widget* root = LayoutReader::loadNode("bar.csb");
    ASSERT_NE(root, nullptr);
    // A sound document loads silently, so any log line here points to a value the reader did not
    // accept.
    EXPECT_TRUE(logLines.empty());
    EXPECT_EQ(seekByName(root, "bar"), nullptr);  // the root itself is not searched

    // Depth first, first match in child order: the button, not the image of the same name.
    auto* home = seekByName<Button>(root, "home");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getPosition(), Vec2(60, 900));
    EXPECT_EQ(home->getContentSize(), Size(100, 80));
    // The document gives no anchor for this button: buttons start out centred, while the panel
    // below starts at its lower left corner.
    EXPECT_EQ(home->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Touch is not mentioned in the document either. Buttons have it on by default, panels and
    // texts off, and an image needs "touchEnabled" as plate has.
    EXPECT_TRUE(home->isTouchEnabled());
    EXPECT_FALSE(home->isSwallowTouches());
    auto* audio = seekByName<AudioComponent>(root, "home_Audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->getParent(), home);
    EXPECT_EQ(audio->getFile(), "sound/ui/click.mp3");

    auto* list = seekByName<Layout>(root, "list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FALSE(list->isTouchEnabled());
    EXPECT_EQ(list->getOpacity(), 128);
    EXPECT_TRUE(list->isCascadeOpacityEnabled());
    auto* music = seekByName<CheckBox>(root, "music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isSelected());
    // The box has full opacity of its own; the 128 comes from the panel, which hands its opacity
    // down because cascadeOpacity is set.
    EXPECT_EQ(music->getDisplayedOpacity(), 128);
    auto* label = seekByName<Text>(root, "label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "00   :   01");
    EXPECT_EQ(label->getFontSize(), 30);
    EXPECT_FALSE(label->isTouchEnabled());

    auto* strip = seekByName<ScrollView>(root, "strip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getDirection(), ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(strip->getInnerContainerSize(), Size(900, 100));
    EXPECT_FALSE(strip->isClippingEnabled());
    auto* door = seekByName<Button>(root, "door");
    ASSERT_NE(door, nullptr);
    // Children listed under a scroll view land in its inner container, so they scroll with it. The
    // name search still finds them one level further down.
    EXPECT_EQ(door->getParent(), strip->getInnerContainer());
    EXPECT_EQ(door->getTag(), 3);

    auto* plate = seekByName<ImageView>(root, "plate");
    ASSERT_NE(plate, nullptr);
    EXPECT_FALSE(plate->isVisible());
    EXPECT_TRUE(plate->isTouchEnabled());
    EXPECT_EQ(plate->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(plate->getRotation(), 10);
    // A scale given as a pair sets each axis by itself; the animation keys also accept a single
    // number for both.
    EXPECT_EQ(plate->getScaleX(), 2);
    EXPECT_EQ(plate->getScaleY(), 0.5f);
    // Each pair of hex digits is one channel: 7d is 7 * 16 + 13 = 125.
    EXPECT_EQ(plate->getColor(), Color3B(125, 125, 125));
    EXPECT_EQ(seekByName<Button>(root, "plate"), nullptr);  // a safe cast to the wrong kind
}

TEST_F(UiLayoutTest, BrokenDocumentsGiveNullAndOneLogLine) {
    std::string bar = kBar;
    struct Case {
        const char* what;
        std::string text;
    };
    // Faults in the animations count too: loadNode returns null for the last three cases although
    // their root is valid, so a document is accepted or refused as a whole.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"cut short", bar.substr(0, bar.size() / 2)},
        {"cut before the last brace", bar.substr(0, bar.rfind('}'))},
        {"not an object", "[1, 2]"},
        {"no root", R"({"animations": {}})"},
        {"flat list given to the layout reader", R"({"widgets": [{"name": "a"}]})"},
        {"other format", R"({"format": "something-else", "root": {}})"},
        {"newer version", R"({"version": 9, "root": {}})"},
        {"root not an object", R"({"root": 5})"},
        {"unknown kind", R"({"root": {"children": [{"kind": "slider"}]}})"},
        {"position not two numbers", R"({"root": {"children": [{"position": [1, "2"]}]}})"},
        {"negative size", R"({"root": {"size": [-1, 4]}})"},
        {"opacity out of range", R"({"root": {"opacity": 300}})"},
        {"children not an array", R"({"root": {"children": {}}})"},
        {"bad colour", R"({"root": {"color": "#12345"}})"},
        {"audio without a sound", R"({"root": {"children": [{"kind": "audio"}]}})"},
        {"audio as the root", R"({"root": {"kind": "audio", "sound": "a.mp3"}})"},
        {"too deep", std::string(R"({"root": )") +
                         [] {
                             // Forty nested levels, each opened and closed properly, so the text
                             // is well-formed JSON and depth is the only ground for refusing it.
                             std::string s;
                             for (int i = 0; i < 40; ++i) s += R"({"children": [)";
                             s += "{}";
                             for (int i = 0; i < 40; ++i) s += "]}";
                             return s;
                         }() +
                         "}"},
        {"unknown property", R"({"root": {}, "animations": {"in": {"tracks": [
             {"node": "a", "property": "skew", "keys": [{"t": 0, "value": 1}]}]}}})"},
        {"keys out of order", R"({"root": {}, "animations": {"in": {"tracks": [
             {"node": "a", "property": "rotation", "keys": [{"t": 1, "value": 1}, {"t": 0, "value": 2}]}]}}})"},
        {"value of the wrong shape", R"({"root": {}, "animations": {"in": {"tracks": [
             {"node": "a", "property": "position", "keys": [{"t": 0, "value": 3}]}]}}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("broken.csb", c.text);
        // Emptied for each case, so the count is that of a single load: a reader that logs one
        // fault at two levels would fail here.
        logLines.clear();
        EXPECT_EQ(LayoutReader::loadNode("broken.csb"), nullptr);
        EXPECT_EQ(logLines.size(), 1u);
    }

    logLines.clear();
    EXPECT_EQ(LayoutReader::loadNode("missing.csb"), nullptr);
    EXPECT_EQ(LayoutReader::loadTimeline("missing.csb"), nullptr);
    EXPECT_EQ(LegacyLayoutReader::read("missing.json"), nullptr);
    // Three calls, one line each: a missing file is reported once by whichever loader was asked.
    EXPECT_EQ(logLines.size(), 3u);
}

TEST_F(UiLayoutTest, BrokenFlatDocumentsGiveNullAndOneLogLine) {
    // The list has to start with the one widget that has no parent, and every later entry must
    // name a parent listed before it. That is why "a" under "b" is refused when "b" follows it,
    // even though both names exist.
    const char* cases[] = {
        "",
        R"({"widgets": [{"name": "root"}, {"name": "a", "parent": "root")",
        R"({"widgets": []})",
        R"({"canvas": [640, 960]})",
        R"({"widgets": [{"name": "root", "parent": "x"}]})",
        R"({"widgets": [{"name": "root"}, {"name": "a"}]})",
        R"({"widgets": [{"name": "root"}, {"name": "a", "parent": "b"}, {"name": "b", "parent": "root"}]})",
        R"({"widgets": [{"name": "root"}, {"name": "a", "parent": "root", "x": "left"}]})",
        R"({"widgets": [{"name": "root", "kind": "dial"}]})",
    };
    for (const char* text : cases) {
        // The cases carry no labels, so the document text itself identifies a failing one.
        SCOPED_TRACE(text);
        write("broken.json", text);
        logLines.clear();
        EXPECT_EQ(LegacyLayoutReader::read("broken.json"), nullptr);
        EXPECT_EQ(logLines.size(), 1u);
    }
}

TEST_F(UiLayoutTest, FlatDocumentBuildsTheSameWidgets) {
    write("pop.json", R"({"canvas": [640, 960], "widgets": [
      {"name": "pop", "kind": "panel", "width": 640, "height": 960, "touchEnabled": true},
      {"name": "box", "parent": "pop", "kind": "panel", "x": 320, "y": 480, "width": 400, "height": 300,
       "anchorX": 0.5, "anchorY": 0.5, "opacity": 0, "cascadeOpacity": true},
      {"name": "time_text", "parent": "box", "kind": "text", "x": 200, "y": 250, "text": "00 : 00 : 00"},
      {"name": "1", "parent": "box", "kind": "checkbox", "x": 40, "y": 40, "width": 50, "height": 50},
      {"name": "btn_get", "parent": "pop", "kind": "button", "x": 320, "y": 100, "width": 200, "height": 80,
       "visible": false, "enabled": false}]})");
    Widget* root = LegacyLayoutReader::read("pop.json");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isTouchEnabled());
    EXPECT_EQ(root->getContentSize(), Size(640, 960));
    auto* box = seekByName<Layout>(root, "box");
    ASSERT_NE(box, nullptr);
    // The anchor was given in the document, as a panel would otherwise start at (0, 0).
    EXPECT_EQ(box->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(box->getPosition(), Vec2(320, 480));
    // Zero is a real value here and must not be taken for a missing one, which would leave the box
    // opaque.
    EXPECT_EQ(box->getOpacity(), 0);
    ASSERT_NE(seekByName<Text>(root, "time_text"), nullptr);
    // The parent comes from the name in the entry, not from the order of the list: this text
    // belongs to box, while btn_get further down goes back to pop.
    EXPECT_EQ(seekByName<Text>(root, "time_text")->getParent(), box);
    // A name made of digits is still matched as text.
    ASSERT_NE(seekByName<CheckBox>(root, "1"), nullptr);
    auto* get = seekByName<Button>(root, "btn_get");
    ASSERT_NE(get, nullptr);
    EXPECT_FALSE(get->isVisible());
    EXPECT_FALSE(get->isEnabled());
    // No anchor was given, so the button gets the same centred default as in the nested format.
    EXPECT_EQ(get->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(UiLayoutTest, MissingPictureLogsOnceAndLeavesAnEmptyWidget) {
    write("pics.csb", R"({"root": {"children": [
      {"name": "a", "kind": "button", "textures": {"normal": "nowhere.png", "pressed": "nowhere.png"}},
      {"name": "b", "kind": "image", "size": [30, 20], "textures": {"image": "nowhere.png"}},
      {"name": "c", "kind": "checkbox", "textures": {"background": "gone.png"}}]}})");
    Widget* root = LayoutReader::loadNode("pics.csb");
    ASSERT_NE(root, nullptr);
    // Three texture slots across two widgets name this file, yet it is reported once; with the
    // other missing file that makes two lines in all.
    EXPECT_EQ(countLogged("nowhere.png"), 1);
    EXPECT_EQ(countLogged("gone.png"), 1);
    EXPECT_EQ(logLines.size(), 2u);
    auto* a = seekByName<Button>(root, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getTextureNormal(), nullptr);
    // The size comes from the document, so the lack of a picture does not shrink the widget.
    EXPECT_EQ(seekByName<ImageView>(root, "b")->getContentSize(), Size(30, 20));
    scene->addChild(root);
    // Runs one frame with the widgets in the scene, so that they are also visited while they have
    // no textures.
    frames(1);
}

TEST_F(UiLayoutTest, AButtonWithoutItsPictureKeepsItsSizeDrawsAnEmptyBoxAndIsPressed) {
    write("pics.csb", R"({"root": {"kind": "panel", "size": [640, 960], "children": [
      {"name": "sized", "kind": "button", "position": [200, 300], "size": [100, 56],
       "textures": {"normal": "nowhere.png"}},
      {"name": "bare", "kind": "button", "position": [400, 300]}]}})");
    Widget* root = LayoutReader::loadNode("pics.csb");
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    auto* sized = seekByName<Button>(root, "sized");
    auto* bare = seekByName<Button>(root, "bare");
    EXPECT_EQ(sized->getContentSize(), Size(100, 56));

    int ended = 0;
    sized->addTouchEventListener(
        [&](Ref*, Widget::TouchEventType t) { ended += t == Widget::TouchEventType::ENDED; });
    tap(Vec2(200 + 45, 300 - 25));  // near a corner of the box
    EXPECT_EQ(ended, 1);

    // The box: four untextured edges around the button's rectangle, nothing inside.
    testing_support::RecordingRenderer recorder;
    sized->visit(&recorder, AffineTransform::IDENTITY, 255);
    ASSERT_EQ(recorder.quads.size(), 4u);
    Rect box(150, 272, 100, 56);
    float area = 0;
    for (const DrawQuad& q : recorder.quads) {
        EXPECT_EQ(q.texture, nullptr);
        Rect r = q.transform.apply(Rect(0, 0, q.size.width, q.size.height));
        EXPECT_TRUE(box.containsPoint(r.origin) && r.getMaxX() <= box.getMaxX() &&
                    r.getMaxY() <= box.getMaxY());
        area += r.size.width * r.size.height;
    }
    EXPECT_LT(area, 100 * 56 / 4) << "edges only";
    // A picture the game changes later, missing too: the same size, the same box.
    sized->loadTextureNormal("gone.png");
    EXPECT_EQ(sized->getContentSize(), Size(100, 56));
    recorder.quads.clear();
    sized->visit(&recorder, AffineTransform::IDENTITY, 255);
    EXPECT_EQ(recorder.quads.size(), 4u);
    // A button that never asked for a picture draws nothing of its own.
    recorder.quads.clear();
    bare->visit(&recorder, AffineTransform::IDENTITY, 255);
    EXPECT_TRUE(recorder.quads.empty());
}

class UiTimelineTest : public UiLayoutTest {
protected:
    void SetUp() override {
        // The base has to go first: it creates the folder that write() needs.
        UiLayoutTest::SetUp();
        write("bar.csb", kBar);
        root = LayoutReader::loadNode("bar.csb");
        timeline = LayoutReader::loadTimeline("bar.csb");
        ASSERT_NE(root, nullptr);
        ASSERT_NE(timeline, nullptr);
        // Kept past the frames a test runs before adding them anywhere.
        root->retain();
        timeline->retain();
        // The search meets the button before the image of the same name, which sits deeper in the
        // list panel.
        home = seekByName<Button>(root, "home");
        plate = seekByName<ImageView>(root, "plate");
    }
    void TearDown() override {
        safeRelease(timeline);
        safeRelease(root);
        UiLayoutTest::TearDown();
    }
    Widget* root = nullptr;
    Timeline* timeline = nullptr;
    // Borrowed pointers into the tree under root, usable only as long as the reference to root is
    // held.
    Button* home = nullptr;
    ImageView* plate = nullptr;
};

TEST_F(UiTimelineTest, PlayJumpsToTheFirstFrameAndEndsOnTheKeyframeValues) {
    scene->addChild(root);
    // Running the timeline attaches it to the root so that it gets time; play then chooses what it
    // shows.
    root->runAction(timeline);
    frames(3);
    EXPECT_EQ(home->getPosition(), Vec2(60, 900));  // run but not played: as designed
    EXPECT_FALSE(timeline->isPlaying());

    timeline->play("in", false);
    // The first keys are applied inside play itself, before any frame has run, so the as-designed
    // pose does not flash up.
    EXPECT_EQ(home->getPosition(), Vec2(60, 1060));
    EXPECT_FALSE(plate->isVisible());
    EXPECT_EQ(plate->getOpacity(), 0);
    // At 0.3 s the visibility key at 0.25 s has passed and switched the image on in one step,
    // while the position is still on its way to the key at 0.5 s.
    seconds(0.3);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_TRUE(plate->isVisible());
    EXPECT_GT(home->getPositionY(), 900);
    // That makes 0.6 s in all. This animation names no duration, so it ends with its last key at
    // 0.5 s and must rest exactly on the key values.
    seconds(0.3);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(home->getPosition(), Vec2(60, 900));
    EXPECT_EQ(plate->getOpacity(), 200);

    // An unknown name starts nothing and moves nothing, and the last animation played stays the
    // current one.
    timeline->play("no such animation", true);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentAnimationName(), "in");
    EXPECT_EQ(home->getPosition(), Vec2(60, 900));
}

TEST_F(UiTimelineTest, LaterPlayReplacesTheRunningOneAndLoopsKeepPlaying) {
    scene->addChild(root);
    root->runAction(timeline);
    timeline->play("in", false);
    timeline->play("wiggle", true);
    // With loops of 1 s, 2.6 s is 0.6 s into the third one, past the last key at 0.5 s. If the
    // loop ended at that key instead of at the stated duration, the rotation would be somewhere
    // between its two values.
    seconds(2.6);
    // "in" stopped at its first frame; "wiggle" went on looping.
    EXPECT_EQ(home->getPosition(), Vec2(60, 1060));
    EXPECT_EQ(plate->getOpacity(), 0);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentAnimationName(), "wiggle");
    EXPECT_EQ(home->getRotation(), 10);  // held after the last key until the loop's 1 s end
    EXPECT_EQ(home->getScaleX(), 0.95f);
    EXPECT_EQ(home->getScaleY(), 0.9f);
}

TEST_F(UiTimelineTest, CountsWhileTheRootRunsAndStopsWithItsCleanup) {
    root->runAction(timeline);
    timeline->play("in", false);
    seconds(1);
    // The jump to the first keys does not wait for the scene; only the movement after it does.
    EXPECT_EQ(home->getPosition(), Vec2(60, 1060));  // not entered yet: time stands
    scene->addChild(root);
    // 0.3 s of the 0.5 s movement, so the button must be strictly between both keys.
    seconds(0.3);
    float y = home->getPositionY();
    EXPECT_LT(y, 1060);
    EXPECT_GT(y, 900);

    // The root survives this because SetUp retained it, but the cleanup drops its actions, the
    // timeline among them.
    root->removeFromParent();
    EXPECT_FALSE(timeline->isPlaying());
    scene->addChild(root);
    seconds(1);
    // Coming back into the scene does not pick the animation up again; the button stays where the
    // removal caught it.
    EXPECT_EQ(home->getPositionY(), y);
}

TEST_F(UiTimelineTest, PositionKeysKeepTheOffsetOfALayoutPass) {
    write("tall.csb", R"({"root": {"kind": "panel", "size": [640, 960], "children": [
      {"name": "top", "kind": "button", "position": [60, 900], "size": [80, 80], "align": {"v": "top"}},
      {"name": "fill", "kind": "panel", "size": [640, 960], "align": {"h": "stretch", "v": "stretch"}},
      {"name": "mid", "kind": "node", "position": [320, 480], "align": {"h": "center", "v": "center"}}]},
      "animations": {"in": {"tracks": [
        {"node": "top", "property": "position", "keys": [{"t": 0, "value": [60, 1000]}, {"t": 0.5, "value": [60, 900]}]}]}}})");
    Widget* tall = LayoutReader::loadNode("tall.csb");
    ASSERT_NE(tall, nullptr);
    // 176 points taller than designed, with the width unchanged, so only vertical values may move.
    tall->setContentSize(Size(640, 1136));
    tall->doLayout();
    // Top alignment keeps the distance to the upper edge: 960 - 900 = 60, so y becomes 1136 - 60 =
    // 1076. The centred node moves by half the growth, 480 + 88 = 568.
    EXPECT_EQ(seekByName(tall, "top")->getPosition(), Vec2(60, 1076));
    EXPECT_EQ(seekByName(tall, "fill")->getContentSize(), Size(640, 1136));
    EXPECT_EQ(seekByName(tall, "mid")->getPosition(), Vec2(320, 568));

    scene->addChild(tall);
    Timeline* t = LayoutReader::loadTimeline("tall.csb");
    tall->runAction(t);
    t->play("in", false);
    seconds(0.6);
    // The last key says 900, but the 176 points from the layout pass are added to it. Written as
    // it stands, the key would pull the button away from the top edge again.
    EXPECT_EQ(seekByName(tall, "top")->getPosition(), Vec2(60, 1076));
}

}  // namespace
