#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "base/Trace.h"
#include "platform/UserDefault.h"
#include "support/EngineFixture.h"

namespace fs = std::filesystem;
using eng::UserDefault;

namespace {

class UserDefaultTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = makeTempDir("store");
        path = dir + "/UserDefault.json";
        ud = UserDefault::getInstance();
        ud->setFilePath(path);
    }
    void TearDown() override {
        // The path is cleared before the directory goes, so the singleton no longer points into a
        // removed directory when the next test starts.
        ud->setFilePath("");
        fs::remove_all(dir);
        EngineFixture::TearDown();
    }
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file when put returns and a reload can follow at once.
    void put(const std::string& p, const std::string& content) {
        std::ofstream(p, std::ios::binary) << content;
    }
    // A missing file and an empty one both come back as an empty string, so a caller that cares
    // about the difference checks for existence first.
    std::string slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    UserDefault* ud = nullptr;
    std::string dir, path;
};

TEST_F(UserDefaultTest, EveryTypeSurvivesARestart) {
    EXPECT_EQ(ud->getIntegerForKey("key_rewarding_num", 7), 7);
    EXPECT_FALSE(ud->hasKey("key_rewarding_num"));
    EXPECT_FALSE(fs::exists(path)) << "reading defaults writes nothing";

    ud->setBoolForKey("bRewardingFirstDisplay", true);
    ud->setIntegerForKey("key_rewarding_num", -42);
    // Neither 0.1f nor 1/3 is exact in binary, and both are compared with EXPECT_EQ below, so the
    // text in the file must carry enough digits to give back the same value.
    ud->setFloatForKey("f", 0.1f);
    ud->setDoubleForKey("d", 1.0 / 3.0);
    // The text is all digits and too large for a 32-bit integer; it has to come back as a string,
    // not as a number.
    ud->setStringForKey("key_rewarding_millis", "1767225600123");
    ud->setStringForKey("u", "h\xc3\xa9llo \"q\"");
    // Visible before any flush.
    EXPECT_EQ(ud->getIntegerForKey("key_rewarding_num"), -42);
    ASSERT_TRUE(ud->flush());

    // Two ways to read the file again: the first pass reloads, the second sets the same path anew.
    // Both must give the flushed values.
    for (int restart = 0; restart < 2; ++restart) {
        if (restart == 0)
            ud->reload();
        else
            ud->setFilePath(path);
        EXPECT_TRUE(ud->getBoolForKey("bRewardingFirstDisplay"));
        EXPECT_EQ(ud->getIntegerForKey("key_rewarding_num"), -42);
        EXPECT_EQ(ud->getFloatForKey("f"), 0.1f);
        EXPECT_EQ(ud->getDoubleForKey("d"), 1.0 / 3.0);
        EXPECT_EQ(ud->getStringForKey("key_rewarding_millis", "0"), "1767225600123");
        EXPECT_EQ(ud->getStringForKey("u"), "h\xc3\xa9llo \"q\"");
        EXPECT_EQ(ud->getStringForKey("absent", "0"), "0");
    }

    // A set that was never flushed is gone after a restart.
    ud->setIntegerForKey("key_rewarding_num", 5);
    // A deletion, like a set, stays in memory until a flush, so the reload brings the key back.
    ud->deleteValueForKey("f");
    ud->reload();
    EXPECT_EQ(ud->getIntegerForKey("key_rewarding_num"), -42);
    EXPECT_TRUE(ud->hasKey("f"));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(UserDefaultTest, AValueOfTheWrongTypeGivesTheDefaultAndOneLogLinePerKey) {
    // Six entries mismatch their getters: a number for a bool, text for an integer, a fraction,
    // 4000000000 which exceeds the 32-bit limit of 2147483647, a number for a string, and text for
    // a float. The seventh, "ok", is an integer read as a double and is accepted.
    put(path, R"({"b": 1, "i": "3", "frac": 2.5, "big": 4000000000, "s": 5, "f": "x", "ok": 2})");
    EXPECT_FALSE(ud->getBoolForKey("b", false));
    EXPECT_EQ(ud->getIntegerForKey("i", -1), -1);
    EXPECT_EQ(ud->getIntegerForKey("frac", -1), -1);
    EXPECT_EQ(ud->getIntegerForKey("big", -1), -1);
    EXPECT_EQ(ud->getStringForKey("s", "dflt"), "dflt");
    EXPECT_EQ(ud->getFloatForKey("f", 1.5f), 1.5f);
    EXPECT_EQ(ud->getDoubleForKey("ok", 0), 2.0) << "an integer is a fine number";
    EXPECT_EQ(ud->getIntegerForKey("i", -1), -1);  // asked again: no second line
    // The quotes belong to the search text: a bare b would also match the line about "big", and a
    // bare f the one about "frac".
    for (const char* key : {"\"b\"", "\"i\"", "\"frac\"", "\"big\"", "\"s\"", "\"f\""})
        EXPECT_EQ(countLogged(key), 1) << key;
    EXPECT_EQ(logLines.size(), 6u);

    // Writing the right type mends it.
    ud->setIntegerForKey("i", 3);
    EXPECT_EQ(ud->getIntegerForKey("i", -1), 3);
}

TEST_F(UserDefaultTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsFromDefaults) {
    // A truncated object, valid JSON whose root is an array, and an empty file must all be treated
    // alike. The log and the kept copy are cleared first, so the checks speak of the current
    // round.
    for (std::string bad :
         {std::string("{\"key_rewarding_num\": 3,"), std::string("[1, 2]"), std::string()}) {
        logLines.clear();
        fs::remove(path + ".corrupt");
        put(path, bad);
        ud->reload();
        EXPECT_EQ(ud->getIntegerForKey("key_rewarding_num", 9), 9) << bad;
        ASSERT_EQ(logLines.size(), 1u) << bad;
        EXPECT_NE(logLines[0].find(path), std::string::npos) << logLines[0];
        EXPECT_TRUE(fs::exists(path + ".corrupt"));
        EXPECT_EQ(slurp(path + ".corrupt"), bad);

        // The store works on: the next flush writes a sound file.
        ud->setIntegerForKey("key_rewarding_num", 4);
        ASSERT_TRUE(ud->flush());
        ud->reload();
        EXPECT_EQ(ud->getIntegerForKey("key_rewarding_num"), 4);
        EXPECT_EQ(logLines.size(), 1u);
    }
}

TEST_F(UserDefaultTest, ABadStoreGivesOneLineAndDefaultsAndTheNextWriteMendsIt) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* logged;  // in the one log line
        bool keptAside;
    };
    const int deep = 100000;
    const Case cases[] = {
        {"nested 100,000 deep",
         [&] { put(path, "{\"k\": " + std::string(deep, '[') + std::string(deep, ']') + "}"); },
         "nested deeper than", true},
        {"a folder in its place",
         [&] {
             fs::create_directory(path);
             put(path + "/inside", "x");
         },
         "a folder", true},
        {"unreadable", [&] { fs::create_symlink(path, path); }, "unreadable", true},
        {"a value of the wrong type", [&] { put(path, R"({"key_rewarding_num": "3", "kept": true})"); },
         "\"key_rewarding_num\" holds string", false},
        {"truncated", [&] { put(path, R"({"key_rewarding_num": 3, "bRewa)"); }, "not JSON", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path);
        fs::remove_all(path + ".corrupt");
        logLines.clear();
        c.make();
        ud->reload();
        EXPECT_EQ(ud->getIntegerForKey("key_rewarding_num", 9), 9);
        EXPECT_EQ(ud->getIntegerForKey("key_rewarding_num", 9), 9);
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find(c.logged), std::string::npos) << logLines[0];
        EXPECT_EQ(fs::exists(fs::symlink_status(path + ".corrupt")), c.keptAside) << logLines[0];

        ud->setIntegerForKey("key_rewarding_num", 4);
        ASSERT_TRUE(ud->flush());
        auto stored = nlohmann::json::parse(slurp(path), nullptr, false);
        ASSERT_TRUE(stored.is_object()) << slurp(path);
        EXPECT_EQ(stored["key_rewarding_num"], 4);
        ud->reload();
        EXPECT_EQ(ud->getIntegerForKey("key_rewarding_num"), 4);
        EXPECT_EQ(logLines.size(), 1u);
        if (!c.keptAside) {
            EXPECT_TRUE(ud->getBoolForKey("kept")) << "a bad value costs only its own key";
        }
    }
}

TEST_F(UserDefaultTest, AStoreThatCannotBeWrittenKeepsItsValuesAndSaysSoOnce) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fill the disk with";
    // The new file goes where the full device is: every write of it fails as on a full disk.
    auto fillDisk = [&] { fs::create_symlink("/dev/full", path + ".tmp"); };
    ud->setIntegerForKey("key_rewarding_num", 1);
    ASSERT_TRUE(ud->flush());
    for (int n = 2; n <= 4; ++n) {
        fillDisk();
        ud->setIntegerForKey("key_rewarding_num", n);
        EXPECT_FALSE(ud->flush());
        EXPECT_EQ(ud->getIntegerForKey("key_rewarding_num"), n);
    }
    ASSERT_EQ(logLines.size(), 1u) << "one line for a run of failed writes";
    EXPECT_NE(logLines[0].find("No space left on device"), std::string::npos) << logLines[0];
    EXPECT_EQ(nlohmann::json::parse(slurp(path))["key_rewarding_num"], 1) << "the old file stands";

    // Room again: the next write lands, and a later failure is told again.
    ASSERT_TRUE(ud->flush());
    ud->reload();
    EXPECT_EQ(ud->getIntegerForKey("key_rewarding_num"), 4);
    fillDisk();
    EXPECT_FALSE(ud->flush());
    EXPECT_EQ(logLines.size(), 2u);
}

TEST_F(UserDefaultTest, AStrayTemporaryFromAKilledWriteIsIgnored) {
    ud->setStringForKey("key_rewarding_millis", "100");
    ASSERT_TRUE(ud->flush());
    // Had the store read this file, the value would begin with 2 instead of being 100.
    put(path + ".tmp", "{\"key_rewarding_millis\": \"2");  // cut off mid-write
    ud->reload();
    EXPECT_EQ(ud->getStringForKey("key_rewarding_millis"), "100");

    ud->setStringForKey("key_rewarding_millis", "200");
    ASSERT_TRUE(ud->flush());
    ud->reload();
    EXPECT_EQ(ud->getStringForKey("key_rewarding_millis"), "200");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(UserDefaultTest, AKillDuringWritesLeavesTheOldOrTheNewValue) {
    // A value of 262144 bytes makes each write long enough for the kill to have a fair chance of
    // landing inside one.
    constexpr int kBlob = 1 << 18;
    constexpr int kAcked = 10;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes until it is killed; nothing of it may reach the parent's captures.
        ::close(fds[0]);
        eng::setLogSink(nullptr);
        eng::Trace::setSink(nullptr);
        for (int n = 1;; ++n) {
            ud->setIntegerForKey("n", n);
            // The letter follows from n, so a file mixing two writes would show: n = 10 goes with
            // 'k', and n = 26 wraps round to 'a'.
            ud->setStringForKey("blob", std::string(kBlob, static_cast<char>('a' + n % 26)));
            // _exit skips destructors and the fixture's TearDown, which in the child would remove
            // the directory the parent still needs.
            if (!ud->flush()) ::_exit(1);
            char c = 1;
            // The byte is sent after the flush has returned true, so a byte read by the parent
            // stands for a completed flush.
            if (::write(fds[1], &c, 1) != 1) ::_exit(1);
        }
    }
    ::close(fds[1]);
    // If the child exits early, the read returns 0 and the loop ends; that works because the
    // parent has closed its own copy of the write end.
    int acked = 0;
    char c;
    while (acked < kAcked && ::read(fds[0], &c, 1) == 1) ++acked;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fds[0]);
    ASSERT_EQ(acked, kAcked) << "the writing child failed early";
    ASSERT_TRUE(WIFSIGNALED(status));

    // The child changed its own copy of the store's memory, so the parent learns the values from
    // the file.
    ud->reload();
    int n = ud->getIntegerForKey("n", 0);
    // The child keeps writing until the signal lands, so n may be above the ten acknowledged
    // flushes but not below.
    EXPECT_GE(n, kAcked);
    EXPECT_EQ(ud->getStringForKey("blob"), std::string(kBlob, static_cast<char>('a' + n % 26)));
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(UserDefaultTest, SetsAndFlushesAreTraced) {
    ud->setIntegerForKey("key_rewarding_num", 2);
    ud->setBoolForKey("bRewardingFirstDisplay", true);
    ud->setStringForKey("key_rewarding_millis", "0");
    ud->flush();
    std::vector<nlohmann::json> store;
    for (const auto& l : traceLines) {
        auto j = nlohmann::json::parse(l);
        if (j["kind"] == "store") store.push_back(j);
    }
    // Three sets and one flush make four events; events of other kinds were filtered out above.
    ASSERT_EQ(store.size(), 4u);
    EXPECT_EQ(store[0]["key"], "key_rewarding_num");
    EXPECT_EQ(store[0]["value"], 2);
    EXPECT_EQ(store[1]["value"], true) << "a bool stays a bool";
    EXPECT_EQ(store[2]["value"], "0") << "a string stays a string";
    EXPECT_EQ(store[3]["op"], "flush");
    EXPECT_FALSE(store[3].contains("key"));
}

TEST_F(UserDefaultTest, WithoutAPathValuesLiveInMemoryOnly) {
    ud->setFilePath("");
    ud->setIntegerForKey("k", 3);
    EXPECT_TRUE(ud->flush());
    EXPECT_EQ(ud->getIntegerForKey("k"), 3);
    EXPECT_TRUE(fs::is_empty(dir));

    // A store that cannot be written reports it and keeps its values.
    put(dir + "/blocker", "x");
    ud->setFilePath(dir + "/blocker/UserDefault.json");
    ud->setIntegerForKey("k", 4);
    EXPECT_FALSE(ud->flush());
    EXPECT_EQ(ud->getIntegerForKey("k"), 4);
    EXPECT_EQ(countLogged("blocker"), 1);
}

}  // namespace
