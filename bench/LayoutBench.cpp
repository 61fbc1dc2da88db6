// Loading the heaviest layouts of the pack and drawing them once on the null renderer.
#include <benchmark/benchmark.h>

#include <string>

#include "base/AutoreleasePool.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/Trace.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "node/Scene.h"
#include "platform/FileUtils.h"
#include "render/TextureCache.h"
#include "render/null/NullRenderer.h"
#include "ui/LayoutReader.h"
#include "ui/LegacyLayoutReader.h"
#include "ui/Timeline.h"
#include "ui/Widget.h"

namespace {

// The gift list: 16 cells of three widgets each, the most widgets of any layout in the pack.
constexpr const char* kHeaviest = "studio/rewardui/reward_pop2.json";
// The layout document with the most widgets and animations.
constexpr const char* kHeaviestDocument = "show_1.csb";

// Everything one benchmark needs, set up and torn down with the object. Members are destroyed
// after the destructor body, so the clock and the renderer are still alive while ~Stage detaches
// them from the singletons.
struct Stage {
    eng::VirtualClock clock{1767225600000000LL};
    eng::NullRenderer renderer;
    eng::Scene* scene = nullptr;

    Stage() {
        eng::setLogToStderr(false);
        eng::Trace::setSink(nullptr);
        clock.install();
        auto* director = eng::Director::getInstance();
        director->reset();
        director->setOpenGLView(eng::GLView::create(eng::Size(640, 960)));
        director->setRenderer(&renderer);
        auto* files = eng::FileUtils::getInstance();
        files->setAssetRoot(GLIM_ASSET_DIR "/");
        files->addSearchPath("content/");
        files->addSearchPath("studio/ui/");
        scene = eng::Scene::create();
        director->runWithScene(scene);
        // A frame with the empty scene, so that starting it is not charged to the first layout.
        director->mainLoop(1.0 / 60.0);
    }
    ~Stage() {
        auto* director = eng::Director::getInstance();
        director->reset();
        director->setRenderer(nullptr);
        eng::AutoreleasePool::getInstance()->clear();
        eng::WallClock::setSource(nullptr);
    }
    // Loads, adds, draws once, removes.
    bool once(bool flat, const char* file) {
        eng::ui::Widget* root =
            flat ? eng::ui::LegacyLayoutReader::read(file) : eng::ui::LayoutReader::loadNode(file);
        if (!root) return false;
        if (!flat) {
            // Only the document branch has a timeline. A missing one counts as a failed load, so
            // the first call in run reports it.
            auto* timeline = eng::ui::LayoutReader::loadTimeline(file);
            if (!timeline) return false;
            root->runAction(timeline);
        }
        scene->addChild(root);
        eng::Director::getInstance()->drawScene();
        root->removeFromParent();
        // Empties the pool by hand within the call, so the cost of freeing autoreleased objects is
        // part of the measurement and they do not pile up from one iteration to the next.
        eng::AutoreleasePool::getInstance()->clear();
        return true;
    }
};

void run(benchmark::State& state, bool flat, const char* file, bool coldPictures) {
    Stage stage;
    // An untimed first call proves that the file loads, and leaves its pictures loaded for the
    // warm variants.
    if (!stage.once(flat, file)) {
        state.SkipWithError("the layout does not load: build the assets target first");
        return;
    }
    for (auto _ : state) {
        // Dropping the cached textures is not timed; loading them again inside once is.
        if (coldPictures) {
            state.PauseTiming();
            eng::TextureCache::getInstance()->removeAllTextures();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(stage.once(flat, file));
    }
    // An average over the renderer's whole life, the untimed first call included.
    state.counters["quads"] = static_cast<double>(stage.renderer.getQuadCount()) /
                              static_cast<double>(stage.renderer.getFrameCount());
}

void heaviestLayoutWarm(benchmark::State& state) {
    run(state, true, kHeaviest, false);
}
void heaviestLayoutColdPictures(benchmark::State& state) {
    run(state, true, kHeaviest, true);
}
void heaviestDocumentWithTimeline(benchmark::State& state) {
    run(state, false, kHeaviestDocument, false);
}

}  // namespace

BENCHMARK(heaviestLayoutWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(heaviestLayoutColdPictures)->Unit(benchmark::kMicrosecond);
BENCHMARK(heaviestDocumentWithTimeline)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
