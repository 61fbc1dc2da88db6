#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "layer/CFLayer.h"
#include "layer/StudioLayer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "platform/FileUtils.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"
#include "support/EngineFixture.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/LayoutReader.h"
#include "ui/Timeline.h"

using namespace eng;
using namespace studio;
using eng::ui::CheckBox;
using eng::ui::Widget;

namespace {

// Two buttons (one with a sound), a check box with a sound, a button nested in a plain node,
// a non-widget audio node named like a widget, and one animation.
const char* kLayout = R"({
  "format": "glimmerholt-layout", "version": 1,
  "root": { "name": "btn_loud", "kind": "panel", "size": [640, 960], "children": [
    { "name": "btn_loud", "kind": "button", "position": [100, 100], "size": [80, 80],
      "children": [ { "name": "btn_loud_Audio", "kind": "audio", "sound": "sound/loud.mp3" } ] },
    { "name": "btn_quiet", "kind": "button", "position": [300, 100], "size": [80, 80] },
    { "name": "box", "kind": "checkbox", "position": [100, 300], "size": [80, 80],
      "children": [ { "name": "box_Audio", "kind": "audio", "sound": "sound/box.mp3" } ] },
    { "name": "holder", "kind": "node", "position": [0, 0], "size": [10, 10], "anchor": [0, 0], "children": [
      { "name": "deep", "kind": "button", "position": [500, 500], "size": [80, 80] },
      { "name": "sound_only", "kind": "audio", "sound": "sound/x.mp3" } ] },
    { "name": "deep", "kind": "image", "position": [600, 900], "size": [10, 10] } ] },
  "animations": {
    "in": { "tracks": [ { "node": "btn_quiet", "property": "position",
                          "keys": [ { "t": 0, "value": [300, 0] }, { "t": 0.5, "value": [300, 100] } ] } ] }
  }
})";

// One handler call. The defaulted comparison lets whole lists be checked at once, and the stream
// operator gives readable failure messages such as btn_loud:2.
struct Click {
    std::string widget;
    int type;
    bool operator==(const Click&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Click& c) {
    return o << c.widget << ":" << c.type;
}

class RecordingLayer final : public StudioLayer {
public:
    // A layer is handed to the autorelease pool only after it has loaded. One that failed is still
    // owned here alone and is deleted directly.
    static RecordingLayer* create(const std::string& file) {
        auto* layer = new RecordingLayer();
        if (layer->initWithCSBFile(file)) return static_cast<RecordingLayer*>(layer->autorelease());
        delete layer;
        return nullptr;
    }
    void onButtonClick(Ref* sender, Widget::TouchEventType type) override {
        clicks.push_back({dynamic_cast<Node*>(sender)->getName(), static_cast<int>(type)});
    }
    void onCheckBoxClick(Ref* sender, CheckBox::EventType type) override {
        // Adding 10 keeps check box events apart from touch types in the shared list: 10 for the
        // first tap on the box, 11 for the second.
        clicks.push_back({dynamic_cast<Node*>(sender)->getName(), 10 + static_cast<int>(type)});
    }
    std::vector<Click> clicks;
};

// A layer that records the back key and answers as told.
class KeyLayer final : public CFLayer {
public:
    static KeyLayer* create(std::string name, bool takes, std::vector<std::string>* log) {
        // The label, answer and log are filled in after creation, so the layer must not get a back
        // key before create returns. The log belongs to the test.
        auto* layer = createAutoreleased<KeyLayer>();
        layer->_label = std::move(name);
        layer->_takes = takes;
        layer->_log = log;
        return layer;
    }
    bool onBackKeyDown() override {
        _log->push_back(_label);
        return _takes;
    }

private:
    std::string _label;
    bool _takes = false;
    std::vector<std::string>* _log = nullptr;
};

class LayerKitTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        CMVisibleRect::setupVisibleRect(640, 960);
        auto* files = FileUtils::getInstance();
        // Saved before the temp folder is added, so TearDown can restore the exact list.
        savedPaths = files->getSearchPaths();
        dir = std::filesystem::temp_directory_path() /
              ("glim-layerkit-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        files->addSearchPath(dir.string() + "/");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a layer reads it.
        std::ofstream(dir / "kit.csb") << kLayout;
        // switchAllAudio is a toggle, so the state is read first. Calling it blindly would turn
        // sound off.
        if (!CMAudioUtil::getAudioState()) CMAudioUtil::switchAllAudio();
        scene = Scene::create();
        runScene(scene);
    }
    void TearDown() override {
        if (!CMAudioUtil::getAudioState()) CMAudioUtil::switchAllAudio();
        FileUtils::getInstance()->setSearchPaths(savedPaths);
        std::filesystem::remove_all(dir);
        EngineFixture::TearDown();
    }
    // The file name is matched with its quotes, so a longer path that merely contains it does not
    // count.
    int effects(const std::string& file) const {
        int n = 0;
        for (const auto& l : traceLines)
            if (l.find("\"op\":\"effect\"") != std::string::npos &&
                l.find("\"" + file + "\"") != std::string::npos)
                ++n;
        return n;
    }
    void pressBack() {
        Director::getInstance()->queueKey(KeyCode::Back, true);
        Director::getInstance()->queueKey(KeyCode::Back, false);
        frames(1);
    }

    std::filesystem::path dir;
    std::vector<std::string> savedPaths;
    Scene* scene = nullptr;
};

TEST_F(LayerKitTest, PartsSitAtTheOriginUnscaledInDepthOrder) {
    auto* layer = CFLayer::create();
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer);
    struct Part {
        Layer* layer;
        int z;
    };
    // Content at 50 draws above the background at 0 and below the interface at 100.
    for (auto [part, z] :
         {Part{layer->getBgLayer(), 0}, Part{layer->getContentLayer(), 50}, Part{layer->getUILayer(), 100}}) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->getParent(), layer);
        EXPECT_EQ(part->getLocalZOrder(), z);
        // Game code uses world points as local positions in every part.
        EXPECT_EQ(part->convertToWorldSpace(Vec2(123, 45)), Vec2(123, 45));
    }
    auto* tagged = Node::create();
    auto* untagged = Node::create();
    untagged->setTag(7);
    layer->addToContentLayer(tagged, 3, 42);
    // No tag is passed here, and the child must keep its own 7. The call above passes 42, which
    // becomes the tag.
    layer->addToUILayer(untagged, 5);
    EXPECT_EQ(layer->getContentLayer()->getChildByTag(42), tagged);
    EXPECT_EQ(untagged->getTag(), 7);
    EXPECT_EQ(untagged->getLocalZOrder(), 5);
}

TEST_F(LayerKitTest, BackKeyGoesToTheNewestEnteredLayerFirstUntilOneTakesIt) {
    std::vector<std::string> got;
    auto* home = KeyLayer::create("home", true, &got);
    auto* dress = KeyLayer::create("dress", true, &got);
    auto* bar = KeyLayer::create("bar", false, &got);
    scene->addChild(home);
    scene->addChild(dress);
    dress->addChild(bar);  // the bar enters after its scene layer
    pressBack();
    // The bar lets the key pass and dress takes it, so home is not asked.
    EXPECT_EQ(got, (std::vector<std::string>{"bar", "dress"}));

    got.clear();
    // Removal would drop the scene's reference. This one keeps dress and its bar alive until the
    // scene has them again, after which it is released.
    dress->retain();
    dress->removeFromParent();  // its exit takes it and the bar out of the way
    pressBack();
    EXPECT_EQ(got, (std::vector<std::string>{"home"}));

    got.clear();
    scene->addChild(dress);  // entering again makes it the newest once more
    dress->release();
    pressBack();
    // The bar is again ahead of its parent, because a child enters after the layer it sits in.
    EXPECT_EQ(got, (std::vector<std::string>{"bar", "dress"}));

    got.clear();
    scene->removeAllChildren();
    pressBack();
    EXPECT_TRUE(got.empty());
}

TEST_F(LayerKitTest, EveryButtonAndCheckBoxReachesTheHandlersWithItsSoundWhileSoundIsOn) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        // The same taps are run with sound on and off: the clicks must be identical and just the
        // effects may differ.
        if (CMAudioUtil::getAudioState() != soundOn) CMAudioUtil::switchAllAudio();
        traceLines.clear();
        auto* layer = RecordingLayer::create("kit.csb");
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer);
        frames(1);

        down(Vec2(100, 100));
        EXPECT_EQ(effects("sound/loud.mp3"), 0) << "a button sounds on its ended touch only";
        up(Vec2(100, 100));
        tap(Vec2(300, 100));
        tap(Vec2(500, 500));
        // Two taps select the box and clear it again. Both play its sound, hence the count of 2
        // below, whereas a button plays once for a full press.
        tap(Vec2(100, 300));
        tap(Vec2(100, 300));
        // Touch type 0 comes with the finger going down and 2 with its release on the button. The
        // drag further down gives 1 for the move and 3 for letting go outside.
        const std::vector<Click> want = {{"btn_loud", 0}, {"btn_loud", 2}, {"btn_quiet", 0}, {"btn_quiet", 2},
                                         {"deep", 0},     {"deep", 2},     {"box", 10},      {"box", 11}};
        EXPECT_EQ(layer->clicks, want);
        EXPECT_EQ(effects("sound/loud.mp3"), soundOn ? 1 : 0);
        EXPECT_EQ(effects("sound/box.mp3"), soundOn ? 2 : 0);
        // This audio node sits in a plain node and belongs to no button or check box, so nothing
        // may play it.
        EXPECT_EQ(effects("sound/x.mp3"), 0);

        // A drag off the button ends it as cancelled, without a sound.
        layer->clicks.clear();
        traceLines.clear();
        down(Vec2(100, 100));
        move(Vec2(100, 400));
        up(Vec2(100, 400));
        EXPECT_EQ(layer->clicks, (std::vector<Click>{{"btn_loud", 0}, {"btn_loud", 1}, {"btn_loud", 3}}));
        EXPECT_EQ(effects("sound/loud.mp3"), 0);
        // Takes the layer away so that the second round's taps reach just the new one.
        layer->removeFromParent();
    }
}

TEST_F(LayerKitTest, AWidgetsOwnListenerReplacesTheWiring) {
    auto* layer = RecordingLayer::create("kit.csb");
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer);
    std::vector<int> own;
    // This form of the lookup also installs the given listener on the widget it finds. Click
    // report and sound both belong to the listener it replaces, so both stop.
    Widget* button =
        layer->findViewByName("btn_loud", [&](Ref*, Widget::TouchEventType t) { own.push_back(int(t)); });
    ASSERT_NE(button, nullptr);
    traceLines.clear();
    tap(Vec2(100, 100));
    EXPECT_EQ(own, (std::vector<int>{0, 2}));
    EXPECT_TRUE(layer->clicks.empty());
    EXPECT_EQ(effects("sound/loud.mp3"), 0);
}

TEST_F(LayerKitTest, AMissingOrBrokenLayoutFailsWithOneLine) {
    // The JSON breaks off inside a string, so the file exists but cannot be parsed.
    std::ofstream(dir / "broken.csb") << R"({"format": "glimmerholt-layout", "root": {"kind": "butt)";
    for (const char* file : {"nowhere.csb", "broken.csb"}) {
        SCOPED_TRACE(file);
        logLines.clear();
        EXPECT_EQ(StudioLayer::createWithCSBFile(file), nullptr);
        // Made without the factory, so the layer can be inspected after the failed load: there
        // must be no root node. It was not autoreleased and is deleted by hand.
        auto* layer = new RecordingLayer();
        EXPECT_FALSE(layer->initWithCSBFile(file));
        EXPECT_EQ(layer->getRootNode(), nullptr);
        delete layer;
        // The factory call and the direct one are two attempts on the same file, each with one
        // line that names it.
        EXPECT_EQ(countLogged(file), 2) << "one line for each attempt";
    }
}

TEST_F(LayerKitTest, RootFillsTheVisibleAreaInTheInterfaceLayerAndRunsItsTimeline) {
    // Makes the view taller than the 640x960 design. The visible rectangle is set up again after
    // the frame change and before the layer loads, so the root, 960 high in the layout, must come
    // out 1136 high.
    Director::getInstance()->getOpenGLView()->setFrameSize(Size(640, 1136));
    CMVisibleRect::setupVisibleRect(640, 960);
    auto* layer = RecordingLayer::create("kit.csb");
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer);
    Widget* root = layer->getRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), layer->getUILayer());
    EXPECT_EQ(root->getLocalZOrder(), 100);
    EXPECT_EQ(root->getContentSize(), Size(640, 1136));

    Node* quiet = layer->findViewByName("btn_quiet");
    ASSERT_NE(quiet, nullptr);
    // An unknown name must leave the layer idle instead of starting anything.
    layer->playTimeline("no such animation", false);
    EXPECT_FALSE(layer->isTimelinePlaying());
    layer->playTimeline("in", false);
    frames(1);
    EXPECT_TRUE(layer->isTimelinePlaying());
    // The animation lasts 0.5 seconds, so it is still running after one frame and over after a
    // full second. The button then rests at its last key, (300, 100), having started from (300,
    // 0).
    seconds(1);
    EXPECT_FALSE(layer->isTimelinePlaying());
    EXPECT_EQ(quiet->getPosition(), Vec2(300, 100));
    // The frame size and visible rectangle are shared with later tests, so the design size is put
    // back.
    Director::getInstance()->getOpenGLView()->setFrameSize(Size(640, 960));
    CMVisibleRect::setupVisibleRect(640, 960);
}

TEST_F(LayerKitTest, FindViewByNameIsDepthFirstBelowTheRootAndWidgetsOnly) {
    auto* layer = RecordingLayer::create("kit.csb");
    ASSERT_NE(layer, nullptr);
    Widget* root = layer->getRootNode();
    // The root shares its name with a button below it; the root itself never matches.
    EXPECT_EQ(layer->findViewByName(root, "btn_loud"), root->getChildByName("btn_loud"));
    EXPECT_NE(layer->findViewByName("btn_loud"), root);
    // "deep" is first found inside "holder", before the later image of the same name.
    EXPECT_NE(layer->findViewByName<ui::Button>(root, "deep"), nullptr);
    // The node exists in the layout, but the search returns widgets only.
    EXPECT_EQ(layer->findViewByName("sound_only"), nullptr) << "not a widget";
    EXPECT_EQ(layer->findViewByName("absent"), nullptr);
    // A null root gives null instead of being followed.
    EXPECT_EQ(layer->findViewByName(nullptr, "deep"), nullptr);
}

TEST_F(LayerKitTest, ASeparateTreeIsWiredAndOutlivesItsLayerSafely) {
    auto* layer = RecordingLayer::create("kit.csb");
    ASSERT_NE(layer, nullptr);
    // The test's own reference makes the release further down the moment at which the layer is
    // destroyed.
    layer->retain();
    scene->addChild(layer);
    Widget* tree = ui::LayoutReader::loadNode("kit.csb");
    ASSERT_NE(tree, nullptr);
    // The box, at y 300 in the layout, ends up at 800. Neither point meets the layer's own widgets
    // at 100 and 300, so the clicks come from the tree.
    tree->setPosition(Vec2(0, 500));  // its loud button at (100, 600)
    scene->addChild(tree, 10);
    // This tree was not loaded by the layer, so its buttons and check boxes have to be wired by
    // explicit calls, one for each kind.
    layer->setClickForBtns(tree);
    layer->setClickForCheckBoxs(tree);
    traceLines.clear();
    tap(Vec2(100, 600));
    tap(Vec2(100, 800));
    EXPECT_EQ(layer->clicks, (std::vector<Click>{{"btn_loud", 0}, {"btn_loud", 2}, {"box", 10}}));
    EXPECT_EQ(effects("sound/loud.mp3"), 1);
    EXPECT_EQ(effects("sound/box.mp3"), 1);

    layer->removeFromParent();
    // The tree stays in the scene with its listeners. The layer's click list is gone with the
    // layer, so the test relies on the trace, where no sound may appear.
    layer->release();
    frames(1);
    traceLines.clear();
    tap(Vec2(100, 600));  // the tree's wiring must not reach the destroyed layer
    EXPECT_EQ(effects("sound/loud.mp3"), 0);
}

TEST_F(LayerKitTest, BackgroundReplacesThePreviousOneAtTheDesignCentre) {
    auto* layer = RecordingLayer::create("kit.csb");
    ASSERT_NE(layer, nullptr);
    Sprite* first = layer->setBackground("content/missing_bg.png");
    ASSERT_NE(first, nullptr) << "an empty sprite stands in for a missing picture";
    // The first sprite is not used after this call, as the layer has replaced it. The child count
    // of 1 shows that the old one was taken out and not just covered.
    Sprite* second = layer->setBackground("content/missing_bg2.png");
    EXPECT_EQ(layer->getBgLayer()->getChildrenCount(), 1u);
    EXPECT_EQ(second->getParent(), layer->getBgLayer());
    EXPECT_EQ(second->getLocalZOrder(), 0);
    // Half of the 640x960 design size.
    EXPECT_EQ(second->getPosition(), Vec2(320, 480));
    EXPECT_EQ(layer->getBackground(), second);
}

}  // namespace
