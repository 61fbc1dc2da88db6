#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppDelegate.h"
#include "app/SceneController.h"
#include "audio/AudioEngine.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "loading/LoadingLayerBase.h"
#include "platform/FileUtils.h"
#include "support/EngineFixture.h"

using namespace eng;

namespace {

class AppLifecycleTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        FileUtils::getInstance()->setAssetRoot(GLIM_ASSET_DIR);
        app.drawingSurfaceAttributes();
        ASSERT_TRUE(app.launchFinished());
        frames(1);
    }
    void TearDown() override {
        // The background flag lives in a singleton, so a test that stops halfway would hand it on
        // to the next one.
        SceneController::getInstance()->enterForeground();
        studio::LoadingLayerBase::releaseNewest();
        EngineFixture::TearDown();
    }
    // Keeps the operations in trace order, so comparing the list checks their sequence and number
    // as well as their names.
    std::vector<std::string> audioOps() const {
        std::vector<std::string> ops;
        for (auto& l : traceOf("audio")) ops.push_back(nlohmann::json::parse(l)["op"]);
        return ops;
    }
    AppDelegate app;
};

TEST_F(AppLifecycleTest, LaunchConfiguresTheEngineAndKeepsAGeneralLoadingScreen) {
    auto attrs = GLView::getSurfaceAttributes();
    EXPECT_EQ(attrs.stencil, 8);
    EXPECT_EQ(attrs.depth, 24);
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(Director::getInstance()->isDisplayStats());
    // The root itself stays in front.
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths(),
              (std::vector<std::string>{"", "content/", "studio/ui/"}));
    EXPECT_NE(studio::LoadingLayerBase::getNewest(), nullptr);
    EXPECT_NE(Director::getInstance()->getRunningScene(), nullptr);
    // A relative name is found under "content/" before "studio/ui/".
    std::string found = FileUtils::getInstance()->fullPathForFilename("home/bg1.png");
    EXPECT_NE(found.find("/content/home/bg1.png"), std::string::npos);
}

TEST_F(AppLifecycleTest, BackgroundStopsEverythingAndForegroundResumesOnlyTheMusic) {
    AudioEngine::getInstance()->playBackgroundMusic("sound/bg/home_bgm.mp3");
    AudioEngine::getInstance()->playEffect("sound/ui/magic.mp3", true);
    traceLines.clear();
    app.enteredBackground();
    app.enteredBackground();  // twice: the flag stays set
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    EXPECT_TRUE(SceneController::getInstance()->isEnterBackground());
    app.willEnterForeground();
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    EXPECT_FALSE(SceneController::getInstance()->isEnterBackground());
    EXPECT_EQ(audioOps(), (std::vector<std::string>{"pause-music", "stop-effects", "pause-music",
                                                    "stop-effects", "resume-music"}));
    EXPECT_EQ(AudioEngine::getInstance()->getBackgroundMusic(), "sound/bg/home_bgm.mp3");
}

TEST_F(AppLifecycleTest, ForegroundWithoutBackgroundStillStartsAndClears) {
    // Stops the animation directly, leaving the background flag untouched, to show that the return
    // does not depend on a matching background call.
    Director::getInstance()->stopAnimation();
    app.willEnterForeground();
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    EXPECT_FALSE(SceneController::getInstance()->isEnterBackground());
}

}  // namespace
