// One frame, update and draw, of a full portrait scene through the GL renderer: 230 rotated,
// scaled, faded 128x128 sprites (50 additive, 30 tinted) under a shade with one stencil hole.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "action/ActionInterval.h"
#include "base/AutoreleasePool.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/Trace.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "node/ClippingNode.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "render/Texture2D.h"
#include "render/gl/GlRenderer.h"

namespace {

constexpr int kSprites = 230, kAdditive = 50, kTinted = 30, kSide = 128;

eng::Texture2D* roundTexture(bool hard) {
    std::vector<uint8_t> px(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float dx = (x + 0.5f) / kSide - 0.5f, dy = (y + 0.5f) / kSide - 0.5f;
            const float d = std::sqrt(dx * dx + dy * dy) * 2;
            uint8_t* p = &px[(y * kSide + x) * 4];
            p[0] = static_cast<uint8_t>(x * 2);
            p[1] = static_cast<uint8_t>(y * 2);
            p[2] = 200;
            p[3] = hard ? (d <= 1 ? 255 : 0) : static_cast<uint8_t>(d >= 1 ? 0 : (1 - d) * 255);
        }
    auto* t = new eng::Texture2D();
    t->initWithData(px.data(), kSide, kSide);
    t->autorelease();
    return t;
}

eng::Scene* buildScene(bool still) {
    auto* scene = eng::Scene::create();
    eng::Texture2D* picture = roundTexture(false);
    for (int i = 0; i < kSprites; ++i) {
        auto* s = eng::Sprite::createWithTexture(picture);
        s->setPosition(static_cast<float>(eng::Random::nextInt(0, 640)),
                       static_cast<float>(eng::Random::nextInt(0, 960)));
        s->setRotation(static_cast<float>(eng::Random::nextInt(0, 359)));
        s->setScale(0.5f + static_cast<float>(eng::Random::nextDouble()));
        s->setOpacity(static_cast<uint8_t>(eng::Random::nextInt(120, 255)));
        if (i < kAdditive) s->setBlendFunc(eng::BlendFunc::ADDITIVE);
        if (i >= kAdditive && i < kAdditive + kTinted) s->setColor(eng::Color3B(255, 160, 60));
        if (!still) s->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0, 90)));
        scene->addChild(s);
    }
    auto* hole = eng::Sprite::createWithTexture(roundTexture(true));
    hole->setPosition(320, 480);
    hole->setScale(2);
    auto* clip = eng::ClippingNode::create(hole);
    clip->setInverted(true);
    clip->setAlphaThreshold(0.1f);
    clip->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 240)));
    scene->addChild(clip);
    return scene;
}

// skip: leave out what cannot be seen; incremental: redraw only what changed (the window's way);
// still: nothing moves, so every frame is the last one again.
void frame(benchmark::State& state, bool skip, bool incremental, bool still) {
    eng::setLogToStderr(false);
    eng::Trace::setSink(nullptr);
    eng::VirtualClock clock(1767225600000000LL);
    clock.install();
    eng::Random::seed(1);
    eng::GlRenderer renderer;
    std::string error;
    if (!renderer.initHeadless(error)) {
        state.SkipWithError(("no OpenGL ES 3.0 context: " + error).c_str());
        return;
    }
    renderer.setSkipHidden(skip);
    renderer.setIncremental(incremental);
    auto* director = eng::Director::getInstance();
    director->reset();
    director->setOpenGLView(eng::GLView::create(eng::Size(640, 960)));
    director->setRenderer(&renderer);
    director->setDrawEveryFrame(true);
    director->runWithScene(buildScene(still));
    // The first frames make the textures and any pipeline state the warm-up did not cover.
    for (int i = 0; i < 3; ++i) {
        clock.advance(1.0 / 60.0);
        director->mainLoop(1.0 / 60.0);
    }
    renderer.finish();

    for (auto _ : state) {
        clock.advance(1.0 / 60.0);
        director->mainLoop(1.0 / 60.0);
        renderer.finish();
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "unset") + " on " +
                   renderer.getDeviceName());
    state.counters["quads/frame"] =
        static_cast<double>(renderer.getQuadCount()) / static_cast<double>(renderer.getFrameCount());

    director->reset();
    director->setRenderer(nullptr);
    eng::AutoreleasePool::getInstance()->clear();
    eng::WallClock::setSource(nullptr);
}

void frameOfTheFullScene(benchmark::State& state) { frame(state, true, false, false); }
void frameDrawingEverything(benchmark::State& state) { frame(state, false, false, false); }
void stillFrameRedrawnWhole(benchmark::State& state) { frame(state, true, false, true); }
void stillFrameInTheWindow(benchmark::State& state) { frame(state, true, true, true); }

}  // namespace

BENCHMARK(frameOfTheFullScene)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(frameDrawingEverything)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(stillFrameRedrawnWhole)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(stillFrameInTheWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    // The software rasteriser reads its thread count when it loads; fix it so the figure says
    // what it was measured with.
    if (!std::getenv("LP_NUM_THREADS"))
        setenv("LP_NUM_THREADS", std::to_string(std::max(1u, std::thread::hardware_concurrency())).c_str(),
               1);
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
