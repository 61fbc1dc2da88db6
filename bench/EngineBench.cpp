// Scheduler and action steps on a populated graph, as Director::mainLoop runs them.
#include <benchmark/benchmark.h>

#include <string>

#include "action/ActionInterval.h"
#include "base/AutoreleasePool.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/Trace.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "node/Node.h"
#include "node/Scene.h"
#include "render/null/NullRenderer.h"

namespace {

constexpr int kNodes = 1000;
constexpr int kSteps = 10000;

void schedulerAndActionSteps(benchmark::State& state) {
    eng::setLogToStderr(false);
    eng::Trace::setSink(nullptr);
    eng::VirtualClock clock(1767225600000000LL);
    clock.install();
    eng::NullRenderer renderer;
    auto* director = eng::Director::getInstance();
    director->reset();
    director->setOpenGLView(eng::GLView::create(eng::Size(640, 960)));
    director->setRenderer(&renderer);

    auto* scene = eng::Scene::create();
    int ticks = 0;
    for (int i = 0; i < kNodes; ++i) {
        auto* node = eng::Node::create();
        // Forty nodes to a row, 16 apart, and 25 rows, 38 apart: the last node, 999, lands at
        // (624, 912), inside the 640x960 view.
        node->setPosition(static_cast<float>(i % 40) * 16, static_cast<float>(i / 40) * 38);
        scene->addChild(node, i % 7);
        node->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.0, 90)));
        // The callback keeps a reference to the local count, so it must not run once this function
        // has returned.
        node->schedule([&ticks](float) { ++ticks; }, 0.0f, "tick");
    }
    director->runWithScene(scene);
    // One frame before the timed loop, so that work done only on the first frame stays out of the
    // figure.
    director->mainLoop(1.0 / 60.0);

    for (auto _ : state) {
        clock.advance(1.0 / 60.0);
        director->mainLoop(1.0 / 60.0);
    }
    benchmark::DoNotOptimize(ticks);
    state.SetItemsProcessed(state.iterations() * kNodes * 2);  // one timer and one action a node
    state.counters["nodes"] = kNodes;

    // The director is a singleton while the renderer and the clock live on this stack, so both are
    // detached before they go.
    director->reset();
    director->setRenderer(nullptr);
    eng::AutoreleasePool::getInstance()->clear();
    eng::WallClock::setSource(nullptr);
}

}  // namespace

BENCHMARK(schedulerAndActionSteps)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
