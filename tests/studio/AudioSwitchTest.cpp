#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/UserDefault.h"
#include "sound/CMAudioUtil.h"
#include "support/EngineFixture.h"

namespace fs = std::filesystem;
using eng::UserDefault;
using studio::CMAudioUtil;

namespace {

class AudioSwitchTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Test name and process id together keep tests, and parallel runs of this binary, out of
        // one another's store.
        dir = fs::temp_directory_path() /
              ("glim-audioswitch-" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        store = (dir / "store.json").string();
        restart();
    }
    void TearDown() override {
        // Back to an in-memory store with every switch at its default.
        UserDefault::getInstance()->setFilePath("");
        CMAudioUtil::loadAudioConfig();
        fs::remove_all(dir);
        EngineFixture::TearDown();
    }
    // What a new process does: read the store file again, then the switches.
    void restart() {
        UserDefault::getInstance()->setFilePath(store);
        CMAudioUtil::loadAudioConfig();
    }
    int effectLines() const {
        int n = 0;
        for (const auto& l : traceLines) n += l.find("\"op\":\"effect\"") != std::string::npos;
        return n;
    }

    fs::path dir;
    std::string store;
};

TEST_F(AudioSwitchTest, SwitchesSurviveARestartOfTheStore) {
    EXPECT_TRUE(CMAudioUtil::getAudioState()) << "sound is on by default";
    EXPECT_TRUE(CMAudioUtil::isMusicOn());
    EXPECT_TRUE(CMAudioUtil::isEffectOn());

    CMAudioUtil::setMusicOn(false);
    // Flips the overall switch from on to off. Music was already off, so two separate values are
    // now stored, and the second flip below must bring back just this one.
    CMAudioUtil::switchAllAudio();
    restart();
    EXPECT_FALSE(CMAudioUtil::getAudioState());
    EXPECT_FALSE(CMAudioUtil::isEffectOn()) << "all off silences effects too";
    traceLines.clear();
    EXPECT_EQ(CMAudioUtil::playEffect("sound/ui/click.mp3"), 0u);
    EXPECT_EQ(effectLines(), 0);

    CMAudioUtil::switchAllAudio();
    restart();
    EXPECT_TRUE(CMAudioUtil::getAudioState());
    EXPECT_TRUE(CMAudioUtil::isEffectOn());
    EXPECT_FALSE(CMAudioUtil::isMusicOn()) << "the music switch kept its own value";
    EXPECT_NE(CMAudioUtil::playEffect("sound/ui/click.mp3"), 0u);
    EXPECT_EQ(effectLines(), 1);
}

TEST_F(AudioSwitchTest, AnUnreadableSwitchFallsBackToItsDefaultWithOneLine) {
    UserDefault::getInstance()->setStringForKey(CMAudioUtil::kKeyAll, "loud");
    // Puts the bad value into the file, because restart() reads the file again.
    UserDefault::getInstance()->flush();
    logLines.clear();
    restart();
    EXPECT_TRUE(CMAudioUtil::getAudioState());
    // A second load of the same bad value must not log again: two loads, one line.
    CMAudioUtil::loadAudioConfig();
    EXPECT_EQ(countLogged(CMAudioUtil::kKeyAll), 1);
}

}  // namespace
