// One frame of a scene with an armature of 30 bones playing and two particle systems of 300
// live particles each: update, pose, layout and drawing, on the null and on the software renderer.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "base/AutoreleasePool.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/Trace.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "particle/ParticleSystem.h"
#include "platform/FileUtils.h"
#include "render/Texture2D.h"
#include "render/null/NullRenderer.h"
#include "render/soft/SoftRenderer.h"

namespace {

constexpr int kBones = 30;
constexpr int kParticles = 300;

// Three limbs of ten bones each, every bone keyed in rotation and scale over a looping movement.
std::string exportWithBones() {
    std::string bones, tracks;
    for (int i = 0; i < kBones; ++i) {
        std::string name = "b" + std::to_string(i);
        // Every tenth bone is a root and the others hang on the bone before, which gives chains
        // ten deep whose transforms build on one another.
        std::string parent = i % 10 == 0 ? "" : "b" + std::to_string(i - 1);
        // The roots stand side by side: i = 0, 10 and 20 give x = -150, 0 and 150. The other bones
        // sit 20 along from their parent.
        bones += std::string(i ? "," : "") + R"({"name": ")" + name + R"(", "parent": ")" + parent +
                 R"(", "x": )" + std::to_string(i % 10 == 0 ? (i / 10 - 1) * 150 : 20) +
                 R"(, "y": 12, "displays": [{"size": [40, 16]}]})";
        // The last key repeats the first, so the looping movement joins without a jump.
        tracks += std::string(i ? "," : "") + "\"" + name + R"(": [{"frame": 0, "rotation": -10, "scale": 1},
            {"frame": 30, "rotation": 10, "scale": 1.1}, {"frame": 60, "rotation": -10, "scale": 1}])";
    }
    return R"({"version": 1, "armatures": [{"name": "limbs", "bones": [)" + bones +
           R"(], "movements": [{"name": "wave", "duration": 60, "loop": true, "tracks": {)" + tracks +
           "}}]}]}";
}

eng::Texture2D* solidTexture(int w, int h) {
    // Four bytes a pixel, so the 40 x 16 limb takes 2560 bytes.
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 200);
    auto* t = new eng::Texture2D();
    t->initWithData(px.data(), w, h);
    t->autorelease();
    return t;
}

void armatureAndParticlesFrame(benchmark::State& state, eng::Renderer& renderer) {
    // Logging and tracing are turned off so that their output is not part of the measured time.
    eng::setLogToStderr(false);
    eng::Trace::setSink(nullptr);
    // Time comes from a clock that the loop advances by hand, so the simulated time does not
    // depend on the speed of the machine.
    eng::VirtualClock clock(1767225600000000LL);
    clock.install();
    auto* director = eng::Director::getInstance();
    director->reset();
    director->setOpenGLView(eng::GLView::create(eng::Size(640, 960)));
    director->setRenderer(&renderer);
    director->setDrawEveryFrame(true);

    // The process id keeps runs that go on at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("armature_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, so the file is written and
    // closed before the armature manager reads it.
    std::ofstream(dir / "limbs.ExportJson") << exportWithBones();
    auto* fu = eng::FileUtils::getInstance();
    std::string oldRoot = fu->getAssetRoot();
    fu->setAssetRoot(dir.string());
    auto* data = eng::ArmatureDataManager::getInstance();
    data->addArmatureFileInfo("limbs.ExportJson");

    auto* scene = eng::Scene::create();
    eng::Armature* armature = eng::Armature::create("limbs");
    eng::Texture2D* limb = solidTexture(40, 16);
    // All the bones share one texture of the size that the export gives their displays.
    for (eng::Bone* bone : armature->getBones()) bone->addDisplay(eng::Sprite::createWithTexture(limb), 0);
    armature->setPosition(320, 300);
    scene->addChild(armature);
    armature->getAnimation()->play("wave");
    eng::ParticleConfig config;
    config.maxParticles = kParticles;
    // At 600 a second, the 40 frames before timing could emit 400 particles, more than the 300 a
    // system holds, so both are full when measuring starts. A life of 100 seconds spans 6000
    // frames.
    config.emissionRate = 600;
    config.life = 100;
    config.startSize = 12;
    config.speed = 20;
    config.angleVariance = 180;
    config.gravity = eng::Vec2(0, -1);
    for (int i = 0; i < 2; ++i) {
        eng::ParticleSystem* p = eng::ParticleSystem::createWithConfig(config);
        p->setPosition(200.0f + 240 * i, 600);
        scene->addChild(p);
    }
    director->runWithScene(scene);
    for (int i = 0; i < 40; ++i) director->mainLoop(1.0 / 60.0);  // fill both systems

    for (auto _ : state) {
        // The clock moves by the same step that mainLoop is given, so the two measures of time
        // stay together.
        clock.advance(1.0 / 60.0);
        director->mainLoop(1.0 / 60.0);
    }
    // Dividing by the frames makes the figure comparable between runs, whatever number of
    // iterations the library picks.
    state.counters["quads/frame"] = benchmark::Counter(static_cast<double>(renderer.getQuadCount()) /
                                                       static_cast<double>(renderer.getFrameCount()));

    // The scene goes first, while the renderer is still set. The renderer belongs to the caller
    // and the clock is a local, so neither may stay registered after the return.
    director->reset();
    director->setRenderer(nullptr);
    data->removeAll();
    eng::AutoreleasePool::getInstance()->clear();
    fu->setAssetRoot(oldRoot);
    std::filesystem::remove_all(dir);
    eng::WallClock::setSource(nullptr);
}

void nullRenderer(benchmark::State& state) {
    eng::NullRenderer renderer;
    armatureAndParticlesFrame(state, renderer);
}

// Runs the same scene and steps as nullRenderer, so a difference between the two results comes
// from the renderer.
void softRenderer(benchmark::State& state) {
    eng::SoftRenderer renderer;
    armatureAndParticlesFrame(state, renderer);
}

}  // namespace

BENCHMARK(nullRenderer)->Unit(benchmark::kMicrosecond);
BENCHMARK(softRenderer)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
