/*
 * Tests audio at two levels: through AudioEngine with a backend that records each call as a
 * string, and directly on SdlAudioBackend. The base fixture writes four short WAVs to a temporary
 * directory, points the asset root there and resets the engine singleton, so effect ids and music
 * state do not carry over between tests. Engine tests then compare backend calls, log lines or
 * JSON trace lines. The SDL fixture changes SDL_AUDIODRIVER, which belongs to the whole process
 * and so has to be put back afterwards.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "audio/AudioEngine.h"
#include "audio/recording/RecordingAudioBackend.h"
#include "audio/sdl/SdlAudioBackend.h"
#include "platform/FileUtils.h"
#include "support/EngineFixture.h"

namespace fs = std::filesystem;
using eng::AudioEngine;
using nlohmann::json;

namespace {

// A short silent mono WAV, enough for the mixer to decode.
std::string silentWav() {
    // A tenth of a second at 22050 Hz is 2205 samples, and at two bytes each that makes 4410 data
    // bytes.
    const uint32_t rate = 22050, samples = rate / 10, dataBytes = samples * 2;
    std::string w;
    // Pushing the low byte first gives the little-endian order WAV needs, whatever the host's own
    // order: 22050 is 0x5622 and is written as 22 56 00 00.
    auto u32 = [&w](uint32_t v) {
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&w](uint16_t v) {
        w.push_back(static_cast<char>(v));
        w.push_back(static_cast<char>(v >> 8));
    };
    w += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header and 4410 data bytes make
    // 4454, so 4446 is stored.
    u32(36 + dataBytes);
    w += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    w += "data";
    u32(dataBytes);
    w.append(dataBytes, '\0');
    return w;
}

class AudioTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = makeTempDir("audio");
        for (const char* f : {"sound/tap.wav", "sound/drill.wav", "sound/bg.wav", "sound/bg2.wav"}) {
            fs::create_directories((fs::path(dir) / f).parent_path());
            std::ofstream(fs::path(dir) / f, std::ios::binary) << silentWav();
        }
        fu = eng::FileUtils::getInstance();
        savedRoot = fu->getAssetRoot();
        fu->setAssetRoot(dir);
        audio = AudioEngine::getInstance();
        audio->reset();
        auto backend = std::make_unique<eng::RecordingAudioBackend>();
        // The raw pointer is taken before the move, since ownership then passes to the engine; rec
        // is only good while that backend stays installed.
        rec = backend.get();
        audio->setBackend(std::move(backend));
        rec->clear();
    }
    void TearDown() override {
        audio->setBackend(nullptr);
        audio->reset();
        fu->setAssetRoot(savedRoot);
        fs::remove_all(dir);
        EngineFixture::TearDown();
    }
    std::string full(const std::string& rel) { return dir + "/" + rel; }
    // The audio trace lines without their clock fields.
    std::vector<json> audioTrace() {
        std::vector<json> out;
        for (const auto& l : traceLines) {
            json j = json::parse(l);
            // Indexing a missing key on a non-const json adds a null, so a line without a kind
            // compares unequal and is skipped.
            if (j["kind"] != "audio") continue;
            EXPECT_TRUE(j.contains("t") && j.contains("frame")) << l;
            j.erase("t");
            j.erase("frame");
            j.erase("kind");
            out.push_back(j);
        }
        return out;
    }

    eng::FileUtils* fu = nullptr;
    AudioEngine* audio = nullptr;
    eng::RecordingAudioBackend* rec = nullptr;
    std::string dir, savedRoot;
};

TEST_F(AudioTest, EffectIdsStartAtOneAndStopIgnoresIdsNeverLive) {
    EXPECT_EQ(audio->playEffect("sound/tap.wav"), 1u);
    EXPECT_EQ(audio->playEffect("sound/none.mp3"), 2u) << "a missing file still gets its own id";
    EXPECT_EQ(audio->playEffect("sound/drill.wav", true), 3u);
    rec->clear();

    // Ids 1 to 3 have been handed out, so 0 and 4 lie outside the range and must not reach the
    // backend.
    audio->stopEffect(0);
    audio->stopEffect(4);  // never handed out
    EXPECT_TRUE(rec->calls().empty());
    audio->stopEffect(3);
    audio->stopEffect(3);  // stale: the backend must shrug it off
    EXPECT_EQ(rec->calls(), (std::vector<std::string>{"stopEffect 3", "stopEffect 3"}));

    audio->reset();
    EXPECT_EQ(audio->playEffect("sound/tap.wav"), 1u);
}

TEST_F(AudioTest, AMissingFileIsLoggedOncePerPathAndPlaysNothing) {
    for (int i = 0; i < 3; ++i) {
        audio->playEffect("sound/none.mp3");
        audio->playEffect("sound/model/map/.mp3");
        audio->playBackgroundMusic("sound/nomusic.mp3");
    }
    EXPECT_EQ(countLogged("sound/none.mp3"), 1);
    EXPECT_EQ(countLogged("sound/model/map/.mp3"), 1);
    EXPECT_EQ(countLogged("sound/nomusic.mp3"), 1);
    EXPECT_EQ(logLines.size(), 3u);
    // rfind with position 0 can only match at the start, which makes this a starts-with test that
    // covers playMusic and playEffect alike.
    for (const auto& call : rec->calls()) EXPECT_EQ(call.rfind("play", 0), std::string::npos) << call;
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, MusicStateFollowsTheCalls) {
    audio->playBackgroundMusic("sound/bg.wav");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getBackgroundMusic(), "sound/bg.wav");
    audio->pauseBackgroundMusic();
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("sound/bg2.wav", false);
    // A missing replacement still silences what played before.
    audio->playBackgroundMusic("sound/gone.mp3");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_EQ(audio->getBackgroundMusic(), "");

    // Nine engine calls come down to six backend calls: the second pause and second resume are
    // swallowed, and so is the resume after the missing file, while replacing a playing track
    // sends stopMusic before the next playMusic.
    EXPECT_EQ(rec->calls(), (std::vector<std::string>{
                                "playMusic " + full("sound/bg.wav") + " loop",
                                "pauseMusic",
                                "resumeMusic",
                                "stopMusic",
                                "playMusic " + full("sound/bg2.wav") + " once",
                                "stopMusic",
                            }));
}

TEST_F(AudioTest, EveryCallIsTracedWithItsFields) {
    audio->playBackgroundMusic("sound/bg.wav");
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    unsigned int tap = audio->playEffect("sound/tap.wav");
    unsigned int drill = audio->playEffect("sound/drill.wav", true);
    audio->playEffect("sound/none.mp3");
    audio->stopEffect(drill);
    audio->stopEffect(0);
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopAllEffects();
    audio->stopBackgroundMusic();
    EXPECT_EQ(tap, 1u);

    // Tracing does not depend on the outcome: the missing file is listed with its id 3, and so is
    // the stop of id 0, which is not passed on to the backend.
    std::vector<json> want = {
        {{"op", "music"}, {"file", "sound/bg.wav"}, {"loop", true}},
        {{"op", "pause-music"}},
        {{"op", "resume-music"}},
        {{"op", "effect"}, {"file", "sound/tap.wav"}, {"loop", false}, {"id", 1}},
        {{"op", "effect"}, {"file", "sound/drill.wav"}, {"loop", true}, {"id", 2}},
        {{"op", "effect"}, {"file", "sound/none.mp3"}, {"loop", false}, {"id", 3}},
        {{"op", "stop-effect"}, {"id", 2}},
        {{"op", "stop-effect"}, {"id", 0}},
        {{"op", "pause-effects"}},
        {{"op", "resume-effects"}},
        {{"op", "stop-effects"}},
        {{"op", "stop-music"}},
    };
    EXPECT_EQ(audioTrace(), want);
}

// The mixer on SDL's dummy driver: what headless runs play through.
class SdlAudioBackendTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        const char* d = std::getenv("SDL_AUDIODRIVER");
        // Copied into a string because a later setenv may invalidate the pointer getenv returned.
        savedDriver = d ? d : "";
        // Tells an unset variable from one set to an empty string, so TearDown can restore either
        // state exactly.
        hadDriver = d != nullptr;
    }
    void TearDown() override {
        if (hadDriver)
            ::setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
        else
            ::unsetenv("SDL_AUDIODRIVER");
        AudioTest::TearDown();
    }
    std::string savedDriver;
    bool hadDriver = false;
};

TEST_F(SdlAudioBackendTest, PlaysOnTheDummyDriverAndIgnoresStaleIds) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::ofstream(full("sound/bad.wav")) << "not a sound";
    // The backend is used without the engine here, so the test picks the ids itself and passes
    // full paths instead of asset-relative ones. SDL reads the driver variable when audio starts,
    // so it has to be set before this.
    eng::SdlAudioBackend sdl;
    ASSERT_TRUE(sdl.isOpen());
    EXPECT_TRUE(sdl.playEffect(1, full("sound/tap.wav"), true));
    EXPECT_TRUE(sdl.playEffect(2, full("sound/tap.wav"), false)) << "a cached sound plays again";
    EXPECT_FALSE(sdl.playEffect(3, full("sound/bad.wav"), false));
    EXPECT_FALSE(sdl.playEffect(4, full("sound/none.wav"), false));
    sdl.stopEffect(0);
    sdl.stopEffect(99);
    sdl.stopEffect(1);
    sdl.stopEffect(1);
    EXPECT_TRUE(sdl.playMusic(full("sound/bg.wav"), true));
    sdl.pauseMusic();
    sdl.resumeMusic();
    EXPECT_FALSE(sdl.playMusic(full("sound/none.wav"), true));
    EXPECT_FALSE(sdl.playMusic(full("sound/bad.wav"), true));
    sdl.stopAllEffects();
    // The failed loads above were reported through return values alone and left no log line.
    EXPECT_TRUE(logLines.empty());
}

TEST_F(SdlAudioBackendTest, NoDeviceMeansOneLogLineAndSilence) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // The inner scope destroys the backend before the log is counted, so a line written during
        // destruction would fail the test too.
        eng::SdlAudioBackend sdl;
        EXPECT_FALSE(sdl.isOpen());
        // With no device open, plays still report success, unlike the false a bad or absent file
        // gives on an open device.
        EXPECT_TRUE(sdl.playEffect(1, full("sound/tap.wav"), false));
        EXPECT_TRUE(sdl.playMusic(full("sound/bg.wav"), true));
        sdl.stopEffect(1);
    }
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("no-such-driver"), std::string::npos) << logLines[0];
}

}  // namespace
