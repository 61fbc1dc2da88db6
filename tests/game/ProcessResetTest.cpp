#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/SceneController.h"
#include "app/SceneEnterController.h"
#include "armature/ArmatureDataManager.h"
#include "audio/AudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/Clock.h"
#include "base/Random.h"
#include "base/ResetRegistry.h"
#include "bridge/AdsManager.h"
#include "bridge/KVRInternalLibManager.h"
#include "common/GameData.h"
#include "common/LoadingLayer.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "loading/LoadingLayerBase.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "particle/ParticleSystem.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "render/Texture2D.h"
#include "reward/RewardingService.h"
#include "reward/UtilSet.h"
#include "scene/HomeScene.h"
#include "scene/StreetViewScene.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"
#include "support/EngineFixture.h"
#include "support/RecordingRenderer.h"
#include "tool/Effect.h"
#include "tool/RuntimeFactory.h"
#include "tool/Tool.h"

namespace {

using eng::ResetRegistry;

// The size of the first particle a fresh emitter shows: each call draws from the particle stream.
float firstParticleSize() {
    eng::ParticleConfig config;
    config.maxParticles = 1;
    config.emissionRate = 60;
    config.life = 10;
    config.startSizeVariance = 8;
    eng::ParticleSystem* p = eng::ParticleSystem::createWithConfig(config);
    p->update(0.1f);
    testing_support::RecordingRenderer recorder;
    p->visit(&recorder, eng::AffineTransform::IDENTITY, 255);
    return recorder.quads.empty() ? -1 : recorder.quads.front().size.width;
}

// The picture set the next eye mask takes.
int nextMaskSet() {
    auto* tool = studio::Tool::create("spa/tool/p5_1_d.png", "spa/tool/p5_1_s.png", "spa/tool/p5_1_u.png");
    auto* effect = studio::RuntimeFactory::getRuntimeByName<studio::Effect>("DefaultEyeMask");
    if (!tool || !effect) return 0;
    effect->execute(tool, false);
    auto* half = dynamic_cast<eng::Sprite*>(tool->getChildByTag(1));
    const std::string path = half && half->getTexture() ? half->getTexture()->getPath() : "";
    const size_t at = path.find("eye_mask");
    return at == std::string::npos ? 0 : path[at + 8] - '0';
}

struct Row {
    const char* name;
    std::function<void()> change;  // leaves state a fresh process does not have
    std::function<bool()> atStart;
};

class ProcessResetTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        useAssetPack();
    }
};

// Two scenes played through the director, and every holder of process state changed beside
// them: the one reset brings each back to where a fresh process starts.
TEST_F(ProcessResetTest, BringsEveryHolderOfProcessStateBackToItsStart) {
    const float firstParticle = firstParticleSize();
    const std::string startWritable = eng::FileUtils::getInstance()->getWritablePath();
    const std::string store = makeTempDir("reset") + "/UserDefault.json";
    std::vector<Row> rows = {
        // First: the checks below make objects of their own.
        {"autorelease pool", [] { eng::Scene::create(); },
         [] { return eng::AutoreleasePool::getInstance()->size() == 0; }},
        {"director", [] {},
         [] {
             auto* d = eng::Director::getInstance();
             return !d->getRunningScene() && d->getTotalFrames() == 0 && !d->getOpenGLView();
         }},
        {"GameData",
         [] {
             GameData::getInstance()->setModelId(3);
             GameData::getInstance()->setPhotoBgId(4);
             GameData::getInstance()->setMakeUpData("eye", 2);
         },
         [] {
             GameData* g = GameData::getInstance();
             return g->getModelId() == 0 && g->getPhotoBgId() == 1 && g->getMakeUpDataMap().empty() &&
                    g->getMapInnerPos() == eng::Vec2::ZERO;
         }},
        {"RewardingService", [] { RewardingService::getInstance(); },
         [] { return RewardingService::_instance == nullptr; }},
        {"SceneController",
         [] {
             SceneController::getInstance()->setLoadingMaxTime(9);
             SceneController::getInstance()->setNextScene([] { return eng::Scene::create(); });
         },
         [] {
             return studio::LoadingLayerBase::getController() == nullptr &&
                    SceneController::getInstance()->getLoadingMaxTime() == 5.0f &&
                    !SceneController::getInstance()->hasNextScene();
         }},
        {"SceneEnterController", [] { SceneEnterController::s_bRewardable = true; },
         [] { return !SceneEnterController::s_bRewardable; }},
        {"HomeScene", [] {}, [] { return HomeScene::firstHomeEntry; }},
        {"StreetViewScene", [] {}, [] { return StreetViewScene::m_bMapFirstIn; }},
        {"eye masks", [] { nextMaskSet(); },
         [this] {
             // Its pictures are in the asset pack, which the reset forgets too.
             auto* files = eng::FileUtils::getInstance();
             const std::string root = files->getAssetRoot();
             const std::vector<std::string> paths = files->getSearchPaths();
             useAssetPack();
             const int set = nextMaskSet();
             files->setAssetRoot(root);
             files->setSearchPaths(paths);
             return set == 1;
         }},
        {"delayed calls", [] { UtilSet::getInstance()->delayInvoked(1, [](float) {}); },
         [] { return UtilSet::delayInvokedCount() == 0; }},
        {"ads", [] { studio::AdsManager::setVisiable(studio::kTypeBannerAds, true); },
         [] { return !studio::AdsManager::isBannerVisible(); }},
        {"audio switches", [] { studio::CMAudioUtil::setMusicOn(false); },
         [] { return studio::CMAudioUtil::isMusicOn(); }},
        {"loading layer", [] { LoadingLayer::createWithName("general"); },
         [] { return studio::LoadingLayerBase::getNewest() == nullptr; }},
        {"news", [] { studio::KVRInternalLibManager::doNewsBlast(); },
         [this] {
             const int before = countLogged("news pop-up");
             studio::KVRInternalLibManager::doNewsBlast();
             return countLogged("news pop-up") == before + 1;
         }},
        {"visible rect",
         [] {
             eng::Director::getInstance()->setOpenGLView(eng::GLView::create(eng::Size(640, 1136)));
             studio::CMVisibleRect::setupVisibleRect(640, 960);
         },
         [] {
             return studio::CMVisibleRect::getVisibleSize() == eng::Size(640, 960) &&
                    studio::CMVisibleRect::getRealDesignScale() == 1.0f;
         }},
        {"armature data",
         [] {
             eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(
                 "studio/animation/rewarding/PLUX_1050_reward.ExportJson");
         },
         [] { return eng::ArmatureDataManager::getInstance()->getFileCount() == 0; }},
        {"audio", [] { eng::AudioEngine::getInstance()->playBackgroundMusic("sound/bg/home.mp3", true); },
         [] { return eng::AudioEngine::getInstance()->getBackgroundMusic().empty(); }},
        {"files", [store] { eng::FileUtils::getInstance()->setWritablePath(store + ".d"); },
         [startWritable] {
             auto* f = eng::FileUtils::getInstance();
             return f->getAssetRoot().empty() && f->getSearchPaths() == std::vector<std::string>{""} &&
                    f->getWritablePath() == startWritable;
         }},
        {"store",
         [store] {
             eng::UserDefault::getInstance()->setFilePath(store);
             eng::UserDefault::getInstance()->setIntegerForKey("key_rewarding_num", 5);
         },
         [] { return eng::UserDefault::getInstance()->getIntegerForKey("key_rewarding_num", 0) == 0; }},
        {"particles", [] { firstParticleSize(); },
         [firstParticle] { return firstParticleSize() == firstParticle; }},
        {"random", [] { eng::Random::next31(); },
         [] { return eng::Random::state() == ((1ULL << 16) | 0x330E); }},
        {"wall clock", [] {},
         [] {
             // The system's again, not the fixture's virtual one.
             using namespace std::chrono;
             const int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
             return std::llabs(eng::WallClock::nowMillis() - now) < 60000;
         }},
    };

    // Every holder that registers has its row here, and no row names one that does not.
    std::vector<std::string> named;
    for (const Row& r : rows) named.push_back(r.name);
    std::vector<std::string> registered = ResetRegistry::names();
    EXPECT_EQ(std::set<std::string>(named.begin(), named.end()),
              std::set<std::string>(registered.begin(), registered.end()));

    runScene(HomeScene::createScene());
    seconds(1.5);
    runScene(StreetViewScene::createScene());
    seconds(1.5);
    for (const Row& r : rows) r.change();
    for (const Row& r : rows)
        EXPECT_FALSE(r.atStart()) << r.name << " was not changed, so the row shows nothing";

    ResetRegistry::resetAll();
    for (const Row& r : rows) EXPECT_TRUE(r.atStart()) << r.name << " is not back at its start";
}

}  // namespace
