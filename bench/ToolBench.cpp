// A using drag of 200 moves on a painting tool, through the tool manager as the player makes it:
// each move follows the finger, strokes the bone's 256x256 canvas with a 40-pixel soft brush and
// uploads it. Reported per move.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "base/AutoreleasePool.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/Trace.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "logic/Logic_10.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "paint/ScribbleArmatureNode.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "render/null/NullRenderer.h"
#include "screen/CMVisibleRect.h"
#include "tool/Tool.h"
#include "tool/ToolManager.h"
#include "tool/ToolPageControl.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCanvas = 256;
constexpr int kBrush = 40;
constexpr int kMoves = 200;

// Writes a test picture: a white disc for the brush, or an opaque colour ramp. The ramp stores x
// and y straight into bytes, so its size must stay at 256 or below if the values are not to wrap.
void writePicture(const std::string& path, int size, bool brush) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            if (brush) {
                const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
                p[0] = p[1] = p[2] = 255;
                // Full alpha up to three quarters of the radius, then a linear fade: a d of 0.875
                // gives 0.125 * 4 = 0.5, stored as 128.
                p[3] = static_cast<uint8_t>(std::lround(255 * std::clamp((1 - d) * 4, 0.0f, 1.0f)));
            } else {
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = 128;
                p[3] = 255;
            }
        }
    eng::Image img;
    img.initWithRawData(px.data(), size, size);
    img.saveToFile(path, false);
}

// Plays one frame with one touch. The touch is queued first so that this very frame can handle it,
// and the clock moves by the same sixtieth of a second that the loop is given.
void step(eng::Director::TouchPhase phase, const eng::Vec2& p, eng::VirtualClock& clock) {
    auto* d = eng::Director::getInstance();
    d->queueTouch(phase, p);
    clock.advance(1.0 / 60.0);
    d->mainLoop(1.0 / 60.0);
}

void usingDragOnAPaintingTool(benchmark::State& state) {
    eng::setLogToStderr(false);
    eng::Trace::setSink(nullptr);
    eng::VirtualClock clock(1767225600000000LL);
    clock.install();
    eng::NullRenderer renderer;
    auto* director = eng::Director::getInstance();
    director->reset();
    director->setOpenGLView(eng::GLView::create(eng::Size(640, 960)));
    director->setRenderer(&renderer);
    studio::CMVisibleRect::setupVisibleRect(640, 960);

    std::string dir = (fs::temp_directory_path() / "tool-bench-XXXXXX").string();
    // Fills in the six X's in place, so dir then names the folder that was made.
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    fs::create_directories(dir + "/makeup/cheek");
    // The folder name matches the bone called cheek in the model and in the tool row, and the size
    // matches that bone's 256x256 display.
    writePicture(dir + "/makeup/cheek/1.png", kCanvas, false);
    writePicture(dir + "/brush.png", kBrush, true);
    writePicture(dir + "/tool.png", 100, false);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(dir + "/model.ExportJson")
        << R"({"version": 1, "frameRate": 60, "armatures": [{"name": "model", "bones": [
              {"name": "cheek", "x": 0, "y": 0, "displays": [{"size": [256, 256]}]}],
              "movements": [{"name": "idle", "duration": 5, "loop": true}]}]})";
    const std::string tool = dir + "/tool.png";
    // A header and one row of twenty fields in the same order; the two must be changed together.
    // The row puts the tool on page 1 with Logic_10, which the lookup further down relies on.
    std::ofstream(dir + "/tools.csv")
        << "tag,defaultImg,selectImg,useImg,page,defaultEffect,beforeEffect,usingEffect,afterEffect,"
           "clickEffect,"
           "logic,particle,boneName,soundLoop,soundClick,dragPoint,responsePoint,actionPoint,targetPath,"
           "brushPath\n"
        << "paint," << tool << "," << tool << "," << tool
        << ",1,none,none,none,none,none,Logic_10,,cheek,,,\"0.5;0.5\",\"0.5;0.5\",\"0.5;0.5\",cheek," << dir
        << "/brush.png\n";
    auto* files = eng::FileUtils::getInstance();
    const std::vector<std::string> savedPaths = files->getSearchPaths();
    files->setSearchPaths({dir + "/"});

    auto* scene = eng::Scene::create();
    auto* content = eng::Layer::create();
    scene->addChild(content, 50);
    // The armature data goes in first, since the model is then created by the name given in that
    // file.
    eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(dir + "/model.ExportJson");
    eng::Armature* model = eng::Armature::create("model");
    model->setPosition(320, 600);
    content->addChild(model);
    auto* manager = studio::ToolManager::getInstance();
    // The library may call this function several times to settle on an iteration count, so the
    // shared manager is cleared of what an earlier call left.
    manager->clear(true);
    manager->clearToolfnCall();
    manager->registerManager(content, 49);
    auto* pager = studio::ToolPageControl::create(dir + "/tools.csv", 300, 20, model);
    scene->addChild(pager, 100);
    director->runWithScene(scene);
    step(eng::Director::TouchPhase::Cancelled, {0, 0}, clock);

    auto* logic = dynamic_cast<studio::Logic_10*>(pager->getTool(1, 1)->getLogic());
    if (!logic || !logic->getScribble()) {
        state.SkipWithError("the painting tool did not load");
    } else {
        // The path stays within 120 of the model's x of 320 and within 100 of its y of 600, less
        // than half the 256-pixel canvas on either axis.
        std::vector<eng::Vec2> points;
        for (int i = 0; i < kMoves; ++i)
            points.emplace_back(200 + 240.0f * i / (kMoves - 1), 600 + 100 * std::sin(i * 0.05f));
        const eng::Vec2 onTool(320, 160);
        for (auto _ : state) {
            state.PauseTiming();
            // Each iteration begins with a fresh canvas. Pressing, leaving the tool and lifting
            // the finger are untimed, so only the 200 moves are measured.
            logic->getScribble()->resetCanvas();
            step(eng::Director::TouchPhase::Began, onTool, clock);
            // The first move travels off the tool and starts the use.
            step(eng::Director::TouchPhase::Moved, points.front(), clock);
            state.ResumeTiming();
            for (const eng::Vec2& p : points) step(eng::Director::TouchPhase::Moved, p, clock);
            state.PauseTiming();
            step(eng::Director::TouchPhase::Ended, points.back(), clock);
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * kMoves);
    }

    director->reset();
    eng::AutoreleasePool::getInstance()->clear();
    eng::ArmatureDataManager::getInstance()->removeAll();
    files->setSearchPaths(savedPaths);
    eng::WallClock::setSource(nullptr);
    // Given an error code, remove_all reports a failure there instead of throwing a filesystem
    // error from the cleanup.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

BENCHMARK(usingDragOnAPaintingTool)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
