#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "DesktopRunner.h"
#include "HostOptions.h"
#include "SceneInspector.h"
#include "Script.h"
#include "UserDirs.h"
#include "application/Application.h"
#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "base/Clock.h"
#include "base/Random.h"
#include "director/Director.h"
#include "node/Node.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "support/EngineFixture.h"

namespace {

using Op = host::ScriptCommand::Op;

TEST(HostScript, ParsesEachCommandAndKeepsBadLinesWithTheirNumber) {
    struct Case {
        const char* line;
        Op op;
        std::vector<double> numbers;
        const char* text;
    };
    const Case cases[] = {
        {"wait 1.5", Op::Wait, {1.5}, ""},
        {"frames 3", Op::Frames, {3}, ""},
        {"  down 10 20  # comment", Op::Down, {10, 20}, ""},
        {"drag 1 2 3 4 0.5", Op::Drag, {1, 2, 3, 4, 0.5}, ""},
        {"tap-node public_btn_music", Op::TapNode, {}, "public_btn_music"},
        {"clock +90", Op::Clock, {90}, ""},
        {"clock -2.5", Op::Clock, {-2.5}, ""},
        {"screenshot home", Op::Screenshot, {}, "home"},
        {"state-pictures left", Op::StatePictures, {}, "left"},
        {"quit", Op::Quit, {}, ""},
        {"jump 1", Op::Invalid, {}, nullptr},
        {"tap 1", Op::Invalid, {}, nullptr},
        {"tap 1 2 3", Op::Invalid, {}, nullptr},
        {"tap x 2", Op::Invalid, {}, nullptr},
        {"wait -1", Op::Invalid, {}, nullptr},
        {"wait nan", Op::Invalid, {}, nullptr},
        {"frames 1e300", Op::Invalid, {}, nullptr},
        {"frames 1.5", Op::Invalid, {}, nullptr},
        {"clock 5", Op::Invalid, {}, nullptr},
        {"back now", Op::Invalid, {}, nullptr},
        {"screenshot a/b", Op::Invalid, {}, nullptr},
        {"state-pictures ../x", Op::Invalid, {}, nullptr},
        {"tap-node", Op::Invalid, {}, nullptr},
    };
    for (const Case& c : cases) {
        // A comment line and a blank line first: numbers count every line of the file.
        host::Script script = host::Script::parse(std::string("# header\n\n") + c.line + "\n");
        ASSERT_EQ(script.commands().size(), 1u) << c.line;
        const host::ScriptCommand& cmd = script.commands()[0];
        EXPECT_EQ(cmd.op, c.op) << c.line;
        EXPECT_EQ(cmd.line, 3) << c.line;
        if (c.op == Op::Invalid) {
            EXPECT_FALSE(cmd.text.empty()) << c.line << ": a bad line says what is wrong";
        } else {
            EXPECT_EQ(cmd.numbers, c.numbers) << c.line;
            EXPECT_EQ(cmd.text, c.text) << c.line;
        }
    }
}

TEST(HostOptions, ParsesValuesAndRefusesWhatItDoesNotKnow) {
    host::HostOptions o;
    std::string error;
    // Flags with and without a value are mixed, and "-3" must be taken as the seed although it
    // begins with a dash.
    ASSERT_EQ(host::HostOptions::parse({"--headless", "--frame", "640x1136", "--seed", "-3", "--clock-start",
                                        "1700000000000", "--seconds", "2.5", "--album-fail"},
                                       o, error),
              host::HostOptions::Parse::Ok)
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frameSize, eng::Size(640, 1136));
    EXPECT_EQ(o.seed, -3);
    // This value needs more than 32 bits.
    EXPECT_EQ(o.clockStartMillis, 1700000000000LL);
    EXPECT_DOUBLE_EQ(o.seconds, 2.5);
    EXPECT_TRUE(o.albumFail);
    EXPECT_FALSE(o.denyPermissions);

    const std::vector<std::vector<std::string>> bad = {
        {"--nope"},        {"--frame", "640"}, {"--frame", "0x960"}, {"--frame", "640x960x2"},
        {"--seed", "1.5"}, {"--seconds", "0"}, {"--seconds", "inf"}, {"--clock-start"},
        {"--trace", ""},
    };
    for (const auto& args : bad) {
        // Fresh options and an emptied message keep a bad case from passing on what an earlier one
        // left behind.
        host::HostOptions fresh;
        error.clear();
        EXPECT_EQ(host::HostOptions::parse(args, fresh, error), host::HostOptions::Parse::Error) << args[0];
        EXPECT_NE(error.find(args[0]), std::string::npos) << "the message names the flag: " << error;
    }
}

TEST(HostWindow, FillsTheScreenInBothDirectionsWithTheFrameAspect) {
    struct Case {
        eng::Size frame, usable, window;
    };
    const Case cases[] = {
        {{640, 960}, {1920, 1080}, {684, 1026}},   // a large landscape screen: taller than the frame
        {{640, 960}, {2560, 1600}, {1013, 1520}},  // larger still
        {{640, 960}, {1366, 768}, {486, 729}},     // a small one: shorter
        {{640, 960}, {800, 1280}, {760, 1140}},    // a portrait screen: its width decides
        {{640, 1136}, {1920, 1080}, {578, 1026}}, {{640, 960}, {200, 150}, {95, 142}},
    };
    for (const Case& c : cases) {
        const eng::Size w = host::DesktopRunner::windowSize(c.frame, c.usable);
        EXPECT_EQ(w, c.window) << c.usable.width << "x" << c.usable.height;
        EXPECT_TRUE(w.width <= c.usable.width * 0.95f && w.height <= c.usable.height * 0.95f);
        EXPECT_NEAR(w.width / w.height, c.frame.width / c.frame.height, 0.01);
    }
}

TEST(HostUserDirs, ReadsTheFolderAsXdgUserDirDoes) {
    struct Case {
        const char* what;
        std::string file;
        const char* environment;
        std::string folder;
    };
    const Case cases[] = {
        {"the usual line", "# written by the tool\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr,
         "/home/ana/Bilder"},
        {"braces, an absolute path, the last line wins",
         "XDG_PICTURES_DIR=\"${HOME}/Old\"\n  XDG_PICTURES_DIR=\"/srv/photos/\"\n", nullptr, "/srv/photos"},
        {"unquoted, with a comment", "XDG_PICTURES_DIR=$HOME/Fotos # mine\n", nullptr, "/home/ana/Fotos"},
        {"another folder's line only", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", nullptr, ""},
        {"the file wins over the environment", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/env/pics",
         "/home/ana/Bilder"},
        {"no file: the environment", "", "/env/pics", "/env/pics"},
        {"a commented line", "#XDG_PICTURES_DIR=\"$HOME/No\"\n", nullptr, ""},
        {"a relative folder is none", "XDG_PICTURES_DIR=\"Pictures\"\n", nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::xdgUserDirFrom("PICTURES", c.file, "/home/ana", c.environment), c.folder) << c.what;
}

class TapNodeTarget : public testing_support::EngineFixture {};

// Siblings draw in ascending z, equal z in order of arrival, and a child with negative z before
// its parent. The target is the last match of that walk without a hidden ancestor.
TEST_F(TapNodeTarget, IsTheLastDrawnNodeOfThatNameWithAVisibleAncestry) {
    auto* scene = eng::Scene::create();
    auto named = [](eng::Node* parent, int z, float x) {
        auto* n = eng::Node::create();
        n->setName("target");
        n->setContentSize(eng::Size(20, 10));
        n->setPosition(x, 0);
        parent->addChild(n, z);
        return n;
    };
    auto* hiddenParent = eng::Node::create();
    hiddenParent->setVisible(false);
    scene->addChild(hiddenParent, 100);
    named(hiddenParent, 0, 900);  // drawn last, but its parent is hidden

    auto* holder = eng::Node::create();
    holder->setPosition(100, 200);
    scene->addChild(holder, 1);
    eng::Node* underHolder = named(holder, -1, 0);  // z < 0: drawn before the holder itself
    holder->setName("target");                      // so the holder is drawn after it
    eng::Node* sameZLater = named(scene, 1, 50);    // equal z, later arrival: above the holder
    named(scene, 0, 300);                           // lower z: below everything above

    EXPECT_EQ(host::SceneInspector::frontMostVisible(scene, "target"), sameZLater);
    // Each step takes the current winner out, first by hiding it, then by renaming the holder.
    // After that underHolder beats the node at z 0, because the holder's whole subtree is drawn
    // later.
    sameZLater->setVisible(false);
    EXPECT_EQ(host::SceneInspector::frontMostVisible(scene, "target"), holder);
    holder->setName("");
    EXPECT_EQ(host::SceneInspector::frontMostVisible(scene, "target"), underHolder);
    // The holder's position plus half the content size: 100 + 20 / 2 = 110 and 200 + 10 / 2 = 205.
    EXPECT_EQ(host::SceneInspector::worldCentre(underHolder), eng::Vec2(110, 205));
    EXPECT_EQ(host::SceneInspector::frontMostVisible(scene, "absent"), nullptr);
    EXPECT_EQ(host::SceneInspector::frontMostVisible(nullptr, "target"), nullptr);
}

class DumpPictures : public testing_support::EngineFixture {};

// Scripts check which picture a node wears from `file`, and aim node commands at a bone's picture.
TEST_F(DumpPictures, NamePicturesFromTheAssetRootAndAimAtABonesShownPicture) {
    useAssetPack();
    std::string dir = makeTempDir("bone");
    {
        std::ofstream out(dir + "/one.ExportJson");
        out << R"({"version": 1, "frameRate": 60, "armatures": [{"name": "one", "bones": [
                   {"name": "b", "x": 100, "y": 50, "displays": [{"picture": "content/lock_reward.png"}]},
                   {"name": "bare", "x": 30, "y": 40, "displays": []}], "movements": []}]})";
    }
    ASSERT_TRUE(eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(dir + "/one.ExportJson"));
    auto* scene = eng::Scene::create();
    auto* armature = eng::Armature::create("one");
    ASSERT_NE(armature, nullptr);
    armature->setPosition(200, 300);
    scene->addChild(armature);
    scene->addChild(eng::Sprite::create("lock_reward.png"));  // found through the "content/" search path
    runScene(scene);

    std::string text = host::SceneInspector::dump(scene).dump();
    EXPECT_NE(text.find(R"("file":"content/lock_reward.png")"), std::string::npos) << text;
    EXPECT_EQ(text.find(dir), std::string::npos) << "no absolute paths in dumps";
    EXPECT_NE(text.find(R"("name":"b","tag":-1)"), std::string::npos);
    EXPECT_NE(text.find(R"("display":0)"), std::string::npos) << text;

    eng::Bone* bone = armature->getBone("b");
    eng::Rect box = bone->getDisplayWorldBoundingBox();
    ASSERT_GT(box.size.width, 0);
    EXPECT_EQ(host::SceneInspector::worldCentre(bone), eng::Vec2(box.getMidX(), box.getMidY()));
    EXPECT_EQ(host::SceneInspector::frontMostVisible(scene, "b"), bone);
    // A bone with nothing shown falls back to its own (empty) box.
    eng::Bone* bare = armature->getBone("bare");
    EXPECT_EQ(host::SceneInspector::worldCentre(bare),
              bare->getParent()->convertToWorldSpace(bare->getPosition()));
    eng::ArmatureDataManager::getInstance()->removeArmatureFileInfo(dir + "/one.ExportJson");
}

TEST(HostScript, NodeCommandsTakeNamesAndDragNodeTakesTwoAndSeconds) {
    host::Script script = host::Script::parse(
        "down-node a\nmove-node b\nup-node c\ndrag-node from to 0.5\ndrag-node from 1\ndrag-node a b x\n");
    const auto& c = script.commands();
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[0].op, Op::DownNode);
    EXPECT_EQ(c[0].text, "a");
    EXPECT_EQ(c[1].op, Op::MoveNode);
    EXPECT_EQ(c[2].op, Op::UpNode);
    EXPECT_EQ(c[3].op, Op::DragNode);
    EXPECT_EQ(c[3].text, "from");
    EXPECT_EQ(c[3].target, "to");
    EXPECT_EQ(c[3].numbers, std::vector<double>{0.5});
    EXPECT_EQ(c[4].op, Op::Invalid);
    EXPECT_EQ(c[5].op, Op::Invalid);
}

struct WindowRun {
    std::string launchLine;
    int64_t clockMillis = 0;  // the game's wall clock as it launched
    long chance = 0;          // its first chance

    int64_t launchField(const std::string& name) const {
        const size_t at = launchLine.find("\"" + name + "\":");
        return at == std::string::npos ? -1 : std::stoll(launchLine.substr(at + name.size() + 3));
    }
};

// Reads the wall clock and one chance as it launches, then ends the game, so the window closes.
class LaunchProbe final : public eng::Application {
public:
    explicit LaunchProbe(WindowRun& run) : _run(run) {}
    bool launchFinished() override {
        _run.clockMillis = eng::WallClock::nowMillis();
        _run.chance = eng::Random::next31();
        eng::Director::getInstance()->runWithScene(eng::Scene::create());
        eng::Director::getInstance()->end();
        return true;
    }
    void enteredBackground() override {}
    void willEnterForeground() override {}

private:
    WindowRun& _run;
};

WindowRun runInWindow(const std::vector<std::string>& flags) {
    const std::string dir = host::DataFolder::makeTemporary("glim-window");
    host::HostOptions options;
    std::string error;
    EXPECT_EQ(host::HostOptions::parse(flags, options, error), host::HostOptions::Parse::Ok) << error;
    options.dataDir = dir + "/data";
    options.assetsDir = dir;
    options.tracePath = dir + "/trace.jsonl";
    WindowRun run;
    EXPECT_EQ(host::DesktopRunner(options).run([&] { return std::make_unique<LaunchProbe>(run); }), 0);
    std::ifstream in(options.tracePath);
    for (std::string line; std::getline(in, line);)
        if (line.find(R"("event":"launch")") != std::string::npos) run.launchLine = line;
    std::filesystem::remove_all(dir);
    return run;
}

int64_t systemMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// In a window, --seed and --clock-start rule the run as they do headless; without them the run
// takes the time of day, so two launches neither start the clock alike nor play the same chances.
TEST(HostWindow, LaunchesFromTheGivenSeedAndClockElseFromTheTimeOfDay) {
    const WindowRun given = runInWindow({"--seed", "7", "--clock-start", "1000000000000"});
    EXPECT_EQ(
        given.launchLine,
        R"({"t":0.0,"frame":0,"kind":"host","event":"launch","size":[640,960],"seed":7,"clock_start":1000000000000})");
    eng::Random::seed(7);
    EXPECT_EQ(given.chance, eng::Random::next31());
    EXPECT_GE(given.clockMillis, 1000000000000LL);
    EXPECT_LT(given.clockMillis, 1000000000000LL + 60000);

    const int64_t before = systemMillis();
    const WindowRun first = runInWindow({});
    const WindowRun second = runInWindow({});
    const int64_t after = systemMillis();
    for (const WindowRun* run : {&first, &second}) {
        EXPECT_GE(run->launchField("clock_start"), before) << run->launchLine;
        EXPECT_LE(run->launchField("clock_start"), run->clockMillis) << run->launchLine;
        EXPECT_LE(run->clockMillis, after);
    }
    EXPECT_NE(first.launchField("seed"), second.launchField("seed")) << first.launchLine;
    EXPECT_NE(first.chance, second.chance);
}

}  // namespace
