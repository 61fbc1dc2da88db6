// One finger stroke on a painting canvas: 200 points, a 40-pixel soft brush, a 512x512 canvas,
// each segment painted on the CPU and uploaded, as a painting logic does it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/Trace.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "paint/ScribbleNode.h"
#include "render/RenderTexture.h"
#include "render/Texture2D.h"
#include "render/null/NullRenderer.h"

namespace {

constexpr int kCanvas = 512;
constexpr int kBrush = 40;
constexpr int kPoints = 200;

eng::Texture2D* makeTexture(int size, bool brush) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            if (brush) {
                // A disc whose edge fades over its outer quarter.
                const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(std::lround(255 * std::clamp((1 - d) * 4, 0.0f, 1.0f)));
            } else {
                p[0] = static_cast<uint8_t>(x / 2);
                p[1] = static_cast<uint8_t>(y / 2);
                p[2] = 128;
                p[3] = 255;
            }
        }
    auto* t = new eng::Texture2D();
    t->initWithData(px.data(), size, size);
    return t;
}

void strokeWithUpload(benchmark::State& state) {
    eng::setLogToStderr(false);
    eng::Trace::setSink(nullptr);
    eng::VirtualClock clock(1767225600000000LL);
    clock.install();
    eng::NullRenderer renderer;
    auto* director = eng::Director::getInstance();
    director->reset();
    director->setOpenGLView(eng::GLView::create(eng::Size(640, 960)));
    director->setRenderer(&renderer);

    auto* node = studio::ScribbleNode::create(kCanvas, kCanvas);
    node->retain();
    // The node's lower-left corner at the world origin: world points are canvas points.
    node->setAnchorPoint(eng::Vec2::ZERO);
    eng::Texture2D* target = makeTexture(kCanvas, false);
    eng::Texture2D* brush = makeTexture(kBrush, true);
    node->getScribble()->setTarget(target);
    node->getScribble()->setBrush(brush, 1.0f);
    node->useBrush(static_cast<int>(state.range(0)));
    node->setAntiAliasingBrush(true);

    std::vector<eng::Vec2> points;
    for (int i = 0; i < kPoints; ++i)
        points.emplace_back(40 + 432.0f * i / (kPoints - 1), 256 + 180 * std::sin(i * 0.05f));

    for (auto _ : state) {
        state.PauseTiming();
        node->resetCanvas();
        // An eraser needs paint to take away.
        if (state.range(0) == 3) node->getCanvas()->clear(1, 1, 1, 1);
        state.ResumeTiming();
        for (int i = 1; i < kPoints; ++i) node->paint(points[i - 1], points[i]);
        benchmark::DoNotOptimize(node->getCanvas()->getTexture()->getVersion());
    }
    state.SetItemsProcessed(state.iterations() * (kPoints - 1));  // segments, each with its upload

    node->release();
    target->release();
    brush->release();
    director->reset();
    director->setRenderer(nullptr);
    eng::AutoreleasePool::getInstance()->clear();
    eng::WallClock::setSource(nullptr);
}

}  // namespace

// Brush type 0 (anti-aliased: blend over) and 3 (erase).
BENCHMARK(strokeWithUpload)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
