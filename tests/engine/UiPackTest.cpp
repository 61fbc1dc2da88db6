#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "director/Director.h"
#include "node/Scene.h"
#include "platform/FileUtils.h"
#include "render/Texture2D.h"
#include "render/soft/SoftRenderer.h"
#include "support/EngineFixture.h"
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
namespace fs = std::filesystem;

namespace {

// The generated asset folder beside the test binary (<build>/tests/engine_tests ->
// <build>/assets), or else the layout sources in the tree, which hold no pictures.
struct PackRoot {
    fs::path dir;
    // True only for the generated folder; it switches on the checks that need real pictures.
    bool built = false;
};

PackRoot findPack() {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        fs::path built = fs::path(exe).parent_path().parent_path() / "assets";
        if (fs::exists(built / "studio/ui/btn_1.csb") && fs::exists(built / "content")) return {built, true};
    }
    return {fs::path(GLIM_SOURCE_DIR) / "assets", false};
}

class UiPackTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto* files = FileUtils::getInstance();
        // FileUtils is one shared instance, so its settings are saved before anything is changed.
        savedRoot = files->getAssetRoot();
        savedPaths = files->getSearchPaths();
        pack = findPack();
        // A path's string carries no closing slash here, so one is added by hand.
        files->setAssetRoot(pack.dir.string() + "/");
        files->setSearchPaths({""});
        // As the game sets them at launch.
        files->addSearchPath("content/");
        // Lets a .csb document be loaded by its bare name, such as "dress.csb". The .json
        // documents get their folder from load instead.
        files->addSearchPath("studio/ui/");
        scene = Scene::create();
        runScene(scene);
    }
    // The test framework calls this even after a failed ASSERT has left the test body early, so
    // the saved settings come back in that case too.
    void TearDown() override {
        FileUtils::getInstance()->setAssetRoot(savedRoot);
        FileUtils::getInstance()->setSearchPaths(savedPaths);
        EngineFixture::TearDown();
    }
    // Returns bare file names, not paths, and does not descend into subfolders. The extension is
    // compared with its dot. A directory is listed in no fixed order, so the sort keeps runs and
    // their failure traces alike.
    std::vector<std::string> documents(const char* folder, const char* extension) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(pack.dir / folder))
            if (e.path().extension() == extension) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Any name that does not end in ".json" goes to LayoutReader. Callers test the result for null
    // before they use it.
    Widget* load(const std::string& file) {
        if (file.ends_with(".json")) return LegacyLayoutReader::read("studio/rewardui/" + file);
        return LayoutReader::loadNode(file);
    }

    PackRoot pack;
    std::string savedRoot;
    std::vector<std::string> savedPaths;
    Scene* scene = nullptr;
};

// Every document of the pack loads, runs its timelines to the end and draws; with the pictures
// generated, not one line is logged (every picture and every animated node is there).
TEST_F(UiPackTest, EveryLayoutOfThePackLoadsPlaysAndDraws) {
    auto csb = documents("studio/ui", ".csb");
    auto json = documents("studio/rewardui", ".json");
    // Lower bounds, so the pack may grow. Without them an empty folder would let the loop below
    // pass with nothing tested.
    EXPECT_GE(csb.size(), 13u);
    EXPECT_GE(json.size(), 3u);
    std::vector<std::string> all = csb;
    all.insert(all.end(), json.begin(), json.end());
    for (const auto& file : all) {
        SCOPED_TRACE(file);
        // Cleared for each document, so that a line logged by one is not blamed on the next.
        logLines.clear();
        Widget* root = load(file);
        ASSERT_NE(root, nullptr);
        scene->addChild(root);
        if (file.ends_with(".csb")) {
            Timeline* timeline = LayoutReader::loadTimeline(file);
            ASSERT_NE(timeline, nullptr);
            // One timeline object serves all the animations of the document; it is attached once
            // and then told to play them by name, one after another.
            root->runAction(timeline);
            for (const auto& name : timeline->getAnimationNames()) {
                timeline->play(name, false);
                // Steps slightly past the end, so that rounding cannot leave the animation just
                // short of it: a duration of 0.5 is run for 0.55 seconds.
                seconds(timeline->getDuration(name) + 0.05);
                EXPECT_FALSE(timeline->isPlaying()) << name;
            }
        }
        Director::getInstance()->drawScene();
        if (pack.built) {
            // The message is built only when the check fails, and then the list has a first line
            // to show.
            EXPECT_TRUE(logLines.empty()) << logLines.front();
        }
        // Taken out again so that the next document is drawn alone.
        root->removeFromParent();
    }
}

// Any still asks for a Widget; a plain Node does not satisfy it.
enum class Kind { Any, Button, CheckBox, Image, Text, Panel, Scroll };

// Tests by dynamic_cast, so a class derived from the wanted one also passes, and a null node gives
// false for each kind.
bool isKind(Node* n, Kind k) {
    switch (k) {
        case Kind::Any:
            return dynamic_cast<Widget*>(n) != nullptr;
        case Kind::Button:
            return dynamic_cast<Button*>(n) != nullptr;
        case Kind::CheckBox:
            return dynamic_cast<CheckBox*>(n) != nullptr;
        case Kind::Image:
            return dynamic_cast<ImageView*>(n) != nullptr;
        case Kind::Text:
            return dynamic_cast<Text*>(n) != nullptr;
        case Kind::Panel:
            return dynamic_cast<Layout*>(n) != nullptr;
        case Kind::Scroll:
            return dynamic_cast<ScrollView*>(n) != nullptr;
    }
    // Reached only by a value outside the enum. With no default label, a compiler can warn when a
    // new Kind has no case.
    return false;
}

// The least one document must contain. An empty timelines list, as for popup_home.csb, means that
// no animation name is asked for.
struct Required {
    std::vector<std::pair<std::string, Kind>> widgets;
    std::vector<std::string> timelines;
};

// Written by hand from what the game asks of each layout, apart from the documents, so that a
// document that drifts fails.
std::map<std::string, Required> requiredByTheGame() {
    std::map<std::string, Required> r;
    auto add = [&](const std::string& file, const std::string& name, Kind k) {
        r[file].widgets.push_back({name, k});
    };
    for (const char* bar : {"btn_1.csb", "btn_2.csb"}) {
        for (const char* b :
             {"public_btn_home", "public_btn_more", "public_btn_rate", "public_btn_map", "public_btn_reward"})
            add(bar, b, Kind::Button);
        add(bar, "public_btn_list", Kind::CheckBox);
        add(bar, "public_btn_music", Kind::CheckBox);
        r[bar].timelines = {"in", "open", "close", "out"};
    }
    for (const char* m : {"Brisalune", "Dunemira", "Quindara", "Yevi"}) add("home.csb", m, Kind::Image);
    r["home.csb"].timelines = {"in", "standby", "out"};
    for (const char* d : {"popup_home.csb", "popup_minigame1.csb"}) {
        add(d, "text1", Kind::Image);
        add(d, "text2", Kind::Image);
    }
    add("popup_reward.csb", "reward_text4", Kind::Image);
    for (const char* d : {"popup_home.csb", "popup_reward.csb", "popup_minigame1.csb"}) {
        add(d, "popup_btn_ok", Kind::Button);
        add(d, "popup_btn_no", Kind::Button);
    }
    add("make.csb", "table", Kind::Any);
    add("make.csb", "make_item", Kind::Image);
    r["make.csb"].timelines = {"in", "in_2", "out_2"};
    add("dress.csb", "Scroll_dress", Kind::Scroll);
    add("dress.csb", "public_btn_next_1", Kind::Button);
    for (const char* t : {"hair", "headwear", "necklace", "earings", "dress", "top", "bottom", "gloves",
                          "stocking", "shoes", "accessories", "dress_down"})
        add("dress.csb", t, Kind::CheckBox);
    add("dress.csb", "table", Kind::Panel);
    add("dress.csb", "dress_item", Kind::Any);
    r["dress.csb"].timelines = {"in", "in_2", "out"};
    for (const char* b : {"btn_people", "btn_camera", "btn_particle", "btn_bg", "public_btn_next"})
        add("show_1.csb", b, Kind::Button);
    for (int i = 1; i <= 6; ++i) add("show_1.csb", "btn_particle_" + std::to_string(i), Kind::CheckBox);
    r["show_1.csb"].timelines = {"in", "open", "close"};
    add("show_2.csb", "show_btn_close", Kind::Button);
    for (int i = 1; i <= 6; ++i) add("show_2.csb", "show_btn_bg" + std::to_string(i), Kind::Button);
    r["show_2.csb"].timelines = {"in", "out"};
    add("show_3.csb", "btn_no", Kind::Button);
    for (int i = 1; i <= 4; ++i) add("show_3.csb", "btn_people_" + std::to_string(i), Kind::Button);
    add("show_3.csb", "show3_abs", Kind::Any);
    r["show_3.csb"].timelines = {"in", "standby", "out"};
    add("show_4.csb", "show_Panel", Kind::Panel);
    add("show_4.csb", "show4_abs", Kind::Any);
    add("show_4.csb", "btn_mail", Kind::Button);
    add("show_4.csb", "popup_btn_close", Kind::Button);
    r["show_4.csb"].timelines = {"in", "standby", "out"};
    for (const char* c : {"center", "accessory", "decoration", "cushion"})
        add("minigame2_2.csb", c, Kind::CheckBox);
    add("minigame2_2.csb", "mini2_box_2", Kind::Any);
    r["minigame2_2.csb"].timelines = {"in", "in_2", "out_2"};

    add("reward_pop1.json", "reward_0", Kind::Any);
    add("reward_pop1.json", "light_1_0", Kind::Any);
    add("reward_pop1.json", "btn_get", Kind::Button);
    add("reward_pop1.json", "btn_reward1", Kind::Button);
    add("reward_pop2.json", "time_text", Kind::Text);
    add("reward_pop2.json", "reward_panel", Kind::Any);
    add("reward_pop2.json", "reward", Kind::Image);
    add("reward_pop2.json", "btn_reward1", Kind::Button);
    for (int i = 1; i <= 16; ++i) {
        add("reward_pop2.json", std::to_string(i), Kind::CheckBox);
        add("reward_pop2.json", "icon_" + std::to_string(i), Kind::Button);
        add("reward_pop2.json", "light_" + std::to_string(i), Kind::Any);
    }
    add("reward_pop3.json", "light_1", Kind::Any);
    add("reward_pop3.json", "reward", Kind::Image);
    add("reward_pop3.json", "btn_try", Kind::Button);
    add("reward_pop3.json", "btn_later", Kind::Button);
    return r;
}

// Visits depth first, each node before its own children, and leaves out the starting node. A root
// with children A and B, where A holds A1, gives A, A1, B. The callback must not add or remove
// children, as the loops are still running over them.
void walk(Node* n, const std::function<void(Node*)>& f) {
    for (Node* c : n->getChildren()) {
        f(c);
        walk(c, f);
    }
}

// Counts the nodes below root that are a T or derive from it; root itself is not counted.
template <class T>
int count(Node* root) {
    int k = 0;
    walk(root, [&](Node* n) { k += dynamic_cast<T*>(n) ? 1 : 0; });
    return k;
}

TEST_F(UiPackTest, LayoutsCarryTheWidgetsTimelinesAndFlagsTheGameNeeds) {
    // The returned table is a temporary, but the range loop keeps it alive until the last pass.
    for (const auto& [file, req] : requiredByTheGame()) {
        SCOPED_TRACE(file);
        Widget* root = load(file);
        ASSERT_NE(root, nullptr);
        for (const auto& [name, kind] : req.widgets) {
            Node* n = seekByName(root, name);
            // Does not stop the test, so one run reports all the missing names of a document; the
            // kind is then checked only for a node that was found.
            EXPECT_NE(n, nullptr) << name;
            if (n) {
                EXPECT_TRUE(isKind(n, kind)) << name << " is a " << n->getClassName();
            }
        }
        if (file.ends_with(".csb")) {
            // Roots let touches through to what lies below, or the stage beneath goes dead.
            EXPECT_FALSE(root->isTouchEnabled());
            Timeline* timeline = LayoutReader::loadTimeline(file);
            ASSERT_NE(timeline, nullptr);
            // Only the listed names are asked for; further animations in the document do no harm.
            for (const auto& t : req.timelines) EXPECT_TRUE(timeline->hasAnimation(t)) << t;
        } else {
            // The pop-ups' roots swallow, so the map's doors cannot be pressed beneath them.
            EXPECT_TRUE(root->isTouchEnabled());
            EXPECT_TRUE(root->isSwallowTouches());
            // A root swallows touches only within its own box, so it has to be at least this large
            // to shield what lies below.
            EXPECT_GE(root->getContentSize().width, 640);
            EXPECT_GE(root->getContentSize().height, 960);
        }
    }
}

// Holds the rules that a name and a kind cannot express. The roots are not added to the scene, and
// nothing is drawn.
TEST_F(UiPackTest, LayoutSpecificConstraintsHold) {
    Widget* home = load("home.csb");
    ASSERT_NE(home, nullptr);
    // walk skips the root, whose own touch flag is covered by the test before this one.
    walk(home, [](Node* n) {
        if (auto* w = dynamic_cast<Widget*>(n)) {
            EXPECT_FALSE(w->isTouchEnabled()) << n->getName();
        }
    });

    Widget* make = load("make.csb");
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(count<Button>(make), 0);
    EXPECT_GT(seekByName(make, "make_item")->getContentSize().height, 100);
    // The duration can be asked of a timeline that no node is running.
    EXPECT_GE(LayoutReader::loadTimeline("make.csb")->getDuration("out_2"), 0.5);

    Widget* dress = load("dress.csb");
    ASSERT_NE(dress, nullptr);
    EXPECT_EQ(count<CheckBox>(dress), 12);  // the eleven tabs and "dress_down", no more
    EXPECT_FALSE(seekByName<CheckBox>(dress, "dress_down")->isSelected());

    Widget* show1 = load("show_1.csb");
    ASSERT_NE(show1, nullptr);
    // Only layouts have to let touches through; the buttons and check boxes of the same document
    // are not looked at.
    walk(show1, [](Node* n) {
        if (auto* l = dynamic_cast<Layout*>(n)) {
            EXPECT_FALSE(l->isTouchEnabled()) << n->getName();
        }
    });

    Widget* show2 = load("show_2.csb");
    ASSERT_NE(show2, nullptr);
    int backgrounds = 0;
    walk(show2, [&](Node* n) { backgrounds += n->getName().starts_with("show_btn_bg") ? 1 : 0; });
    EXPECT_LE(backgrounds, 9);

    // The friend buttons lie above the chooser's own listener node and let touches through to it.
    Widget* show3 = load("show_3.csb");
    ASSERT_NE(show3, nullptr);
    std::vector<std::string> order;
    // Records the names in visiting order, and a later place is taken to mean lying further in
    // front.
    walk(show3, [&](Node* n) { order.push_back(n->getName()); });
    // If the name is absent this is the end of the list, and since nothing compares greater than
    // the end, the checks below fail.
    auto abs = std::find(order.begin(), order.end(), "show3_abs");
    for (const char* b : {"btn_no", "btn_people_1", "btn_people_2", "btn_people_3", "btn_people_4"}) {
        EXPECT_FALSE(seekByName<Button>(show3, b)->isSwallowTouches()) << b;
        EXPECT_GT(std::find(order.begin(), order.end(), b), abs) << b;
    }

    Widget* show4 = load("show_4.csb");
    ASSERT_NE(show4, nullptr);
    // The panel has to come out of the document empty.
    EXPECT_EQ(seekByName(show4, "show_Panel")->getChildrenCount(), 0u);
    Node* abs4 = seekByName(show4, "show4_abs");
    Size s = abs4->getContentSize();
    // Checks where the centre lies, whatever the size: a box of 200 by 100 passes if its local
    // point (100, 50) lands on (320, 480).
    EXPECT_EQ(abs4->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)), Vec2(320, 480));

    Widget* crown = load("minigame2_2.csb");
    ASSERT_NE(crown, nullptr);
    EXPECT_EQ(count<Button>(crown), 0);

    Widget* gifts = load("reward_pop2.json");
    ASSERT_NE(gifts, nullptr);
    // With the cascade on, fading the panel fades its children along with it.
    EXPECT_TRUE(seekByName(gifts, "reward_panel")->isCascadeOpacityEnabled());
    for (const char* hidden : {"reward_pop1.json", "reward_pop3.json"})
        EXPECT_FALSE(load(hidden)->isVisible()) << hidden;
    // The button is hidden on its own account, so showing the pop-up's root does not reveal it.
    EXPECT_FALSE(seekByName(load("reward_pop1.json"), "btn_get")->isVisible());
}

// The placeholder pictures are flat colours below their names, so a point of a drawn widget
// shows the colour of the matching point of its own picture.
TEST_F(UiPackTest, ThreeLayoutsDrawTheirPicturesWhereTheyPlaceThem) {
    if (!pack.built) GTEST_SKIP() << "the pack's pictures are not generated";
    static SoftRenderer soft;  // outlives the director's use of it
    Director::getInstance()->setRenderer(&soft);
    struct Probe {
        const char* widget;
        // The x fraction must stay below 1 and the y fraction above 0, or the texture column or
        // row computed below falls one past the picture.
        Vec2 at;  // a fraction of the widget's box, y up, in the flat part of the picture
    };
    const std::map<std::string, std::vector<Probe>> probes = {
        {"btn_2.csb", {{"public_btn_map", {0.5f, 0.25f}}, {"public_btn_home", {0.3f, 0.2f}}}},
        {"popup_home.csb", {{"popup_btn_ok", {0.5f, 0.3f}}, {"popup_btn_no", {0.8f, 0.2f}}}},
        {"reward_pop2.json", {{"icon_6", {0.5f, 0.25f}}, {"reward", {0.7f, 0.3f}}}},
    };
    for (const auto& [file, list] : probes) {
        SCOPED_TRACE(file);
        Widget* root = load(file);
        ASSERT_NE(root, nullptr);
        scene->addChild(root);
        // The frame has to be drawn before it is read back.
        Director::getInstance()->drawScene();
        std::vector<uint8_t> frame;
        int fw = 0, fh = 0;
        ASSERT_TRUE(soft.readFrame(frame, fw, fh));
        for (const auto& p : list) {
            SCOPED_TRACE(p.widget);
            Node* w = seekByName(root, p.widget);
            ASSERT_NE(w, nullptr);
            // Stays null for a widget that is neither a Button nor an ImageView, so a probe on
            // another kind stops at the ASSERT.
            Texture2D* t = nullptr;
            if (auto* b = dynamic_cast<Button*>(w)) t = b->getTextureNormal();
            if (auto* i = dynamic_cast<ImageView*>(w)) t = i->getTexture();
            ASSERT_NE(t, nullptr);
            Size size = w->getContentSize();
            Vec2 world = w->convertToWorldSpace(Vec2(p.at.x * size.width, p.at.y * size.height));
            // World units are used directly as pixels. World y runs up and frame rows run down,
            // hence the flip: in a frame 960 high, y 480 is row 479.
            int fx = static_cast<int>(world.x), fy = fh - 1 - static_cast<int>(world.y);
            // The same fraction is applied to the picture, whose rows also run down. For a picture
            // of 200 by 100 the probe (0.5, 0.25) reads column 100, row 75.
            int tx = static_cast<int>(p.at.x * static_cast<float>(t->getPixelsWide()));
            int ty = static_cast<int>((1 - p.at.y) * static_cast<float>(t->getPixelsHigh()));
            // Four bytes a pixel, row after row: with a width of 640, column 10 of row 2 starts at
            // (2 * 640 + 10) * 4 = 5160. The casts come before the products, so these are not
            // computed in int.
            const uint8_t* got =
                &frame[(static_cast<size_t>(fy) * static_cast<size_t>(fw) + static_cast<size_t>(fx)) * 4];
            const uint8_t* want =
                &t->getPixels()[(static_cast<size_t>(ty) * static_cast<size_t>(t->getPixelsWide()) +
                                 static_cast<size_t>(tx)) *
                                4];
            // Compares the three colour channels and leaves out the fourth. The margin of 6 allows
            // for small differences from scaling and rounding.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 6) << "channel " << c;
        }
        root->removeFromParent();
    }
}

}  // namespace
