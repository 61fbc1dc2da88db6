#include "support/EngineFixture.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "base/Trace.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "platform/FileUtils.h"
#include "render/null/NullRenderer.h"

namespace testing_support {

namespace {
// The director receives this by address, so it has static storage and outlives each fixture.
eng::NullRenderer g_renderer;
}

void EngineFixture::SetUp() {
    // Each test starts as a fresh process would.
    eng::ResetRegistry::resetAll();
    auto* d = eng::Director::getInstance();
    eng::AudioEngine::getInstance()->setBackend(eng::createAudioBackend("recording"));
    clock.install();
    eng::setLogToStderr(false);
    eng::setLogSink([this](const std::string& l) { logLines.push_back(l); });
    eng::Trace::setSink([this](const std::string& l) { traceLines.push_back(l); });
    auto* view = eng::GLView::create(eng::Size(640, 960));
    d->setOpenGLView(view);
    d->setRenderer(&g_renderer);
}

std::string EngineFixture::makeTempDir(const std::string& tag) {
    namespace fs = std::filesystem;
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? info->name() : "test";
    for (char& ch : name)
        if (ch == '/') ch = '_';  // parameterised tests have slashes in their names
    fs::path dir =
        fs::temp_directory_path() / ("glim-" + tag + "-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    tempDirs.push_back(dir.string());
    return dir.string();
}

void EngineFixture::TearDown() {
    eng::ResetRegistry::resetAll();
    eng::setLogSink(nullptr);
    eng::Trace::setSink(nullptr);
    eng::setLogToStderr(true);
    std::error_code ec;
    for (auto& d : tempDirs) std::filesystem::remove_all(d, ec);
    tempDirs.clear();
}

void EngineFixture::frames(int n) {
    for (int i = 0; i < n; ++i) {
        clock.advance(1.0 / 60.0);
        eng::Director::getInstance()->mainLoop(1.0 / 60.0);
    }
}

void EngineFixture::seconds(double s) {
    // Summed steps of 1/60 can end a hair below a whole second; the slack keeps seconds(1.0) from
    // running a 61st frame.
    double end = eng::Director::getInstance()->getTotalTime() + s - 1e-9;
    while (eng::Director::getInstance()->getTotalTime() < end) frames(1);
}

void EngineFixture::runScene(eng::Scene* scene) {
    auto* d = eng::Director::getInstance();
    if (d->getRunningScene())
        d->replaceScene(scene);
    else
        d->runWithScene(scene);
    frames(1);
}

void EngineFixture::down(const eng::Vec2& p) {
    eng::Director::getInstance()->queueTouch(eng::Director::TouchPhase::Began, p);
    frames(1);
}
void EngineFixture::move(const eng::Vec2& p) {
    eng::Director::getInstance()->queueTouch(eng::Director::TouchPhase::Moved, p);
    frames(1);
}
void EngineFixture::up(const eng::Vec2& p) {
    eng::Director::getInstance()->queueTouch(eng::Director::TouchPhase::Ended, p);
    frames(1);
}
void EngineFixture::tap(const eng::Vec2& p) {
    down(p);
    up(p);
}

void EngineFixture::useAssetPack() {
    auto* fu = eng::FileUtils::getInstance();
    fu->setAssetRoot(GLIM_ASSET_DIR);
    fu->setSearchPaths({"content/", "studio/ui/"});
}

std::vector<std::string> EngineFixture::traceOf(const std::string& kind) const {
    std::vector<std::string> out;
    // A plain text match: the trace line must have no space after the colon. Matching lines come
    // back whole, in the order they were captured.
    std::string needle = "\"kind\":\"" + kind + "\"";
    for (auto& l : traceLines)
        if (l.find(needle) != std::string::npos) out.push_back(l);
    return out;
}

std::vector<std::pair<double, std::string>> EngineFixture::effects() const {
    std::vector<std::pair<double, std::string>> out;
    for (const auto& l : traceOf("audio")) {
        nlohmann::json j = nlohmann::json::parse(l);
        if (j["op"] == "effect") out.emplace_back(j["t"].get<double>(), j["file"].get<std::string>());
    }
    return out;
}

int EngineFixture::played(const std::string& file) const {
    int n = 0;
    for (auto& e : effects()) n += e.second == file;
    return n;
}

bool EngineFixture::logged(const std::string& needle) const {
    return countLogged(needle) > 0;
}
int EngineFixture::countLogged(const std::string& needle) const {
    int n = 0;
    for (auto& l : logLines)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace testing_support
