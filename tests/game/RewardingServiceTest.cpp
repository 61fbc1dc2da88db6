/*
 * Checks the service that decides when the next gift is ready and which items are locked, over a
 * private store file and a clock the tests control. A claim raises the stored count, saves the
 * time and starts a 300 second countdown on the scheduler; a launch works out the rest of the wait
 * from the stored time. The tests therefore move time in two ways: setting the clock stands for
 * time between launches, and seconds() lets a running countdown tick. A fake popup records the
 * calls it gets.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "director/Director.h"
#include "node/Node.h"
#include "platform/UserDefault.h"
#include "reward/GameDataAccess.h"
#include "reward/RewardPopup.h"
#include "reward/RewardingService.h"
#include "reward/UtilSet.h"
#include "sched/Scheduler.h"
#include "support/EngineFixture.h"

namespace {

// Records what the service asks of the popup.
class FakePopup final : public eng::Node, public RewardPopup {
public:
    // Calls are kept in order, so a missing, doubled or early call shows up when the whole vector
    // is compared.
    void showRewadWidget(int giftNumber) override { shown.push_back(giftNumber); }
    void updateTimeLbl(int seconds) override { labels.push_back(seconds); }
    std::vector<int> shown;
    std::vector<int> labels;
};

struct GiftRow {
    int gift;
    const char* category;
    int lockedIndex;  // the cell index its item locks; -1 for a whole tool
};

// Rows stand in gift order because tests read the row of a gift as kTable[gift - 1]. The category
// spellings have to match the service's names letter by letter.
const GiftRow kTable[] = {
    {1, "earings", 2},      {2, "gloves", 10},     {3, "blusher", -1},    {4, "top", 5},
    {5, "h_eye", 2},        {6, "accessories", 3}, {7, "face", 3},        {8, "hair", 8},
    {9, "headwear", 7},     {10, "eye_mask", -1},  {11, "lib_gross", -1}, {12, "dress", 2},
    {13, "eye_lashes", -1}, {14, "necklace", 8},   {15, "shoes", 2},      {16, "bottom", 2},
};

class RewardingServiceTest : public testing_support::EngineFixture {
protected:
    // The old service goes before the store path changes, so the first getInstance of the test
    // reads the new file.
    void SetUp() override {
        EngineFixture::SetUp();
        // Tests run as parallel processes: each needs its own store file.
        storePath = (std::filesystem::path(testing::TempDir()) /
                     ("reward_store_" + std::to_string(getpid()) + "_" +
                      testing::UnitTest::GetInstance()->current_test_info()->name() + ".json"))
                        .string();
        std::filesystem::remove(storePath);
        RewardingService::destroyInstance();
        eng::UserDefault::getInstance()->setFilePath(storePath);
    }
    void TearDown() override {
        RewardingService::destroyInstance();
        eng::UserDefault::getInstance()->setFilePath("");
        std::filesystem::remove(storePath);
        EngineFixture::TearDown();
    }

    RewardingService* service() { return RewardingService::getInstance(); }
    // A new process over the same store file.
    RewardingService* relaunch() {
        // The store is read again before the new service is made, so values have to be flushed
        // before a relaunch to survive it.
        RewardingService::destroyInstance();
        eng::UserDefault::getInstance()->reload();
        return service();
    }
    // Tells a gift that is being waited for from one that isn't ready and never will be in this
    // run, as after the last claim.
    bool counting() {
        return eng::Director::getInstance()->getScheduler()->isScheduled(RewardingService::kTimeScheduleKey,
                                                                         service());
    }
    // The popup is autoreleased, so after the next frame only the service's reference keeps the
    // returned pointer valid.
    FakePopup* openPopup() {
        auto* popup = eng::createAutoreleased<FakePopup>();
        service()->setRewardLayer(popup);
        return popup;
    }
    long long nowMillis() { return UtilSet::getInstance()->currentTimeMillis(); }

    std::string storePath;
};

TEST_F(RewardingServiceTest, NewInstallationHasGiftOneReadyAndShowsItOnThePopup) {
    EXPECT_TRUE(service()->needShowReward());
    EXPECT_TRUE(service()->shouldRewading());
    EXPECT_FALSE(counting());
    EXPECT_EQ(service()->getLockedNum(), 0);
    // Cell 2 is the one gift 1 unlocks; cell 1 of the same category has no lock.
    EXPECT_FALSE(service()->isFree("earings", 2));
    EXPECT_TRUE(service()->isFree("earings", 1));

    int delegateRuns = 0;
    // Has to be set before the popup opens, since registering a popup while a gift is ready runs
    // the delegate at once.
    service()->setDelegate([&] { ++delegateRuns; });
    FakePopup* popup = openPopup();
    EXPECT_EQ(popup->shown, std::vector<int>{1});
    EXPECT_EQ(delegateRuns, 1);
}

TEST_F(RewardingServiceTest, LaunchStateComesFromTheStoredKeys) {
    struct Case {
        const char* name;
        int number;
        std::string millis;  // relative to the launch when it starts with '-'
        bool ready;
        // Whole seconds, 0 when no countdown runs. A claim 100 s ago leaves 200; one 299.9 s ago
        // leaves 0.1 s, which is cut to 0 and makes the gift ready.
        long long left;  // when counting
        // Bad stored values are logged but don't stop the launch: an unreadable time makes the
        // gift ready, and a count of 99 still gets a normal countdown.
        const char* logLine;
    } cases[] = {
        {"never claimed", 0, "0", true, 0, nullptr},
        {"claimed 100 s ago", 1, "-100000", false, 200, nullptr},
        {"claimed 299.9 s ago", 3, "-299900", true, 0, nullptr},
        {"unreadable time", 1, "soon", true, 0, "not a time"},
        {"count out of range", 99, "-1000", false, 299, "outside 0 to 16"},
        {"all claimed", 16, "-1000", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logLines.clear();
        auto* store = eng::UserDefault::getInstance();
        store->setIntegerForKey("key_rewarding_num", c.number);
        // A leading minus marks an offset, so -100000 becomes the time 100 s ago. Other texts go
        // in as they are, which lets an unreadable one reach the service.
        store->setStringForKey(
            "key_rewarding_millis",
            c.millis[0] == '-' ? std::to_string(nowMillis() + std::stoll(c.millis)) : c.millis);
        store->flush();
        relaunch();
        EXPECT_EQ(service()->needShowReward(), c.ready);
        EXPECT_EQ(counting(), c.left > 0);
        if (c.left > 0) {
            EXPECT_EQ(service()->getLeftSeconds(), c.left);
        }
        if (c.logLine) {
            EXPECT_EQ(countLogged(c.logLine), 1);
        }
    }
}

TEST_F(RewardingServiceTest, AClaimStoresBothKeysWithOneFlushAndStartsTheNextCountdown) {
    FakePopup* popup = openPopup();
    std::vector<int> unlocked;
    service()->setUnLockedDelegate([&](int n) { unlocked.push_back(n); });
    // Drops earlier lines, so the store trace holds just the claim's two writes and its flush.
    traceLines.clear();
    long long claimTime = nowMillis();

    service()->getRewardClick();

    EXPECT_EQ(unlocked, std::vector<int>{1});
    EXPECT_EQ(GameDataAccess::getInstance()->getRewardNumber(), 1);
    EXPECT_EQ(GameDataAccess::getInstance()->getLastRewardMillis(), claimTime);
    auto store = traceOf("store");
    ASSERT_EQ(store.size(), 3u);
    EXPECT_NE(store[0].find("\"key\":\"key_rewarding_num\",\"value\":1"), std::string::npos);
    EXPECT_NE(
        store[1].find("\"key\":\"key_rewarding_millis\",\"value\":\"" + std::to_string(claimTime) + "\""),
        std::string::npos);
    EXPECT_NE(store[2].find("\"op\":\"flush\""), std::string::npos);
    auto analytics = traceOf("analytics");
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_NE(analytics[0].find("\"name\":\"1\",\"value\":\"getRewardCount\""), std::string::npos);

    EXPECT_FALSE(service()->needShowReward());
    EXPECT_TRUE(counting());
    // The full 300 goes to the label at once, before the first tick.
    EXPECT_EQ(popup->labels, std::vector<int>{300});
    EXPECT_TRUE(service()->isFree("earings", 2));

    // A second tap on the get button while counting must not claim gift 2 early.
    traceLines.clear();
    service()->getRewardClick();
    EXPECT_EQ(GameDataAccess::getInstance()->getRewardNumber(), 1);
    EXPECT_TRUE(traceOf("store").empty());
    EXPECT_EQ(unlocked.size(), 1u);

    seconds(1.0);
    EXPECT_EQ(popup->labels.back(), 299);
    // Together with the second before it this makes 299.5 s, half a second short; the next second
    // passes the end.
    seconds(298.5);
    EXPECT_FALSE(service()->needShowReward());
    EXPECT_EQ(popup->labels.back(), 1);
    seconds(1.0);
    EXPECT_TRUE(service()->needShowReward());
    EXPECT_EQ(popup->labels.back(), 0);
    // Gift 1 was shown when the popup opened, gift 2 when the countdown ended.
    EXPECT_EQ(popup->shown, (std::vector<int>{1, 2}));
    EXPECT_FALSE(counting());
}

TEST_F(RewardingServiceTest, RestartsAfterAClaimResumeFromTheStoredTime) {
    struct Case {
        double after;    // seconds of wall clock between the claim and the launch
        long long left;  // 0: ready at once
    } cases[] = {{200, 100}, {299, 1}, {299.5, 0}, {300, 0}, {3600, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        // Back to a new installation, so each case claims gift 1. The flush is needed because
        // relaunch reads the file again.
        eng::UserDefault::getInstance()->deleteValueForKey("key_rewarding_num");
        eng::UserDefault::getInstance()->deleteValueForKey("key_rewarding_millis");
        eng::UserDefault::getInstance()->flush();
        relaunch()->getRewardClick();
        long long claim = GameDataAccess::getInstance()->getLastRewardMillis();
        // Milliseconds become microseconds. With 299.5 s, 500 ms of the wait remain, which is less
        // than a whole second and counts as ready.
        clock.setMicros((claim + static_cast<long long>(c.after * 1000)) * 1000);

        relaunch();
        EXPECT_EQ(service()->getLockedNum(), 1);
        EXPECT_EQ(service()->needShowReward(), c.left == 0);
        EXPECT_EQ(counting(), c.left > 0);
        if (c.left == 0) continue;
        EXPECT_EQ(service()->getLeftSeconds(), c.left);
        seconds(static_cast<double>(c.left) - 0.5);
        EXPECT_FALSE(service()->needShowReward());
        seconds(1.0);
        EXPECT_TRUE(service()->needShowReward());
    }
}

TEST_F(RewardingServiceTest, SixteenClaimsUnlockInOrderAndThenNothingIsReadyAgain) {
    std::vector<int> unlocked;
    for (int gift = 1; gift <= 16; ++gift) {
        SCOPED_TRACE(gift);
        if (gift > 1) {
            // Exactly 300 s is enough for the next gift, and a launch finds it ready without
            // running the frames of a whole countdown.
            clock.advance(300);
            relaunch();
        }
        ASSERT_TRUE(service()->shouldRewading());
        EXPECT_FALSE(service()->isFree(gift, kTable[gift - 1].lockedIndex));
        // The relaunch made a new service, so the delegate has to be set again each time.
        service()->setUnLockedDelegate([&](int n) { unlocked.push_back(n); });
        service()->getRewardClick();
        EXPECT_TRUE(service()->isFree(gift, kTable[gift - 1].lockedIndex));
        // After gift 16 there is nothing left to wait for, so no countdown is expected.
        if (gift < 16) {
            EXPECT_TRUE(counting());
        }
    }
    EXPECT_EQ(unlocked, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));

    FakePopup* popup = openPopup();
    service()->calculateAndStartTime();
    // Registering the popup sends nothing now; the single 0 comes from calculateAndStartTime.
    EXPECT_EQ(popup->labels, std::vector<int>{0});
    EXPECT_TRUE(popup->shown.empty());
    EXPECT_FALSE(counting());
    service()->getRewardClick();
    EXPECT_EQ(service()->getLockedNum(), 16);

    clock.advance(3600);
    relaunch();
    seconds(2);
    EXPECT_FALSE(service()->needShowReward());
    EXPECT_FALSE(service()->shouldRewading());
    for (const GiftRow& row : kTable) {
        EXPECT_TRUE(service()->isFree(row.category, -1)) << row.category;
        EXPECT_TRUE(service()->isFree(row.category, row.lockedIndex)) << row.category;
    }
}

TEST_F(RewardingServiceTest, LockTableForEveryCategory) {
    auto* data = GameDataAccess::getInstance();
    for (int claimed = 0; claimed <= 16; ++claimed) {
        // The service isn't relaunched between counts, so isFree has to follow the stored count
        // from call to call.
        data->setRewardNumber(claimed);
        for (const GiftRow& row : kTable) {
            SCOPED_TRACE(std::string(row.category) + " with " + std::to_string(claimed) + " claimed");
            bool unlocked = row.gift <= claimed;
            EXPECT_EQ(service()->isFree(row.category, row.lockedIndex), unlocked);
            EXPECT_EQ(service()->isFree(row.gift, row.lockedIndex), unlocked);
            // Asking with -1 means the category as a whole, which is locked until its gift is
            // claimed even where the table locks a single cell.
            EXPECT_EQ(service()->isFree(row.category, -1), unlocked);
            // Every other item of the category stays free.
            EXPECT_TRUE(service()->isFree(row.category, row.lockedIndex + 1));
            EXPECT_TRUE(service()->isFree(row.category, row.lockedIndex + 2));
        }
        // Names outside the table are free even with nothing claimed, and case matters: Earings
        // doesn't match earings.
        EXPECT_TRUE(service()->isFree("hat", -1));
        EXPECT_TRUE(service()->isFree("Earings", 2));
    }
    EXPECT_EQ(service()->getRewardItemName().size(), 16u);
    EXPECT_EQ(service()->getItemIndexByName("bottom"), 15);
}

TEST_F(RewardingServiceTest, GiftNumbersOutsideTheTableAreLockedAndLogged) {
    // With every gift claimed, only the range check can turn these numbers down. An unknown
    // category name, by contrast, counts as free.
    GameDataAccess::getInstance()->setRewardNumber(16);
    for (int bad : {0, 17, -1, 1000}) {
        SCOPED_TRACE(bad);
        logLines.clear();
        EXPECT_FALSE(service()->isFree(bad, 2));
        EXPECT_EQ(countLogged("no gift number " + std::to_string(bad)), 1);
    }
}

TEST_F(RewardingServiceTest, AClockSetBackBeforeTheLastClaimKeepsTheGiftUnreadyForTheRun) {
    service()->getRewardClick();
    long long claim = GameDataAccess::getInstance()->getLastRewardMillis();
    // One hour before the claim. Counting from there would mean a wait of 3900 s; instead the
    // service neither counts nor offers the gift.
    clock.setMicros((claim - 3600 * 1000) * 1000);

    relaunch();
    EXPECT_TRUE(logged("is behind the last claim"));
    EXPECT_FALSE(service()->needShowReward());
    EXPECT_FALSE(counting());

    // The clock catching up later in the same run changes nothing.
    clock.setMicros((claim + 3600 * 1000) * 1000);
    // Longer than a full countdown, so one started unnoticed would have ended by now.
    seconds(301);
    EXPECT_FALSE(service()->needShowReward());
    service()->getRewardClick();
    EXPECT_EQ(service()->getLockedNum(), 1);

    // Only a new launch compares the clock with the stored claim again.
    relaunch();
    EXPECT_TRUE(service()->needShowReward());
}

TEST_F(RewardingServiceTest, TheCountdownStandsStillInTheBackgroundAndIsNotRecomputedOnReturn) {
    service()->getRewardClick();
    seconds(10);
    EXPECT_EQ(service()->getLeftSeconds(), 290);

    auto* director = eng::Director::getInstance();
    // A stopped director stands for the app in the background; neither the clock nor the frames
    // run meanwhile may shorten the wait.
    director->stopAnimation();
    clock.advance(600);
    frames(600);
    director->startAnimation();
    // The first frame after the return must not count the 600 s gap as one large step.
    frames(1);
    EXPECT_EQ(service()->getLeftSeconds(), 290);
    EXPECT_FALSE(service()->needShowReward());

    seconds(289.5);
    EXPECT_FALSE(service()->needShowReward());
    seconds(1);
    EXPECT_TRUE(service()->needShowReward());
}

TEST_F(RewardingServiceTest, ALaunchAfterTheBackgroundCatchesUpOnTheWallClock) {
    service()->getRewardClick();
    eng::Director::getInstance()->stopAnimation();
    clock.advance(600);
    // Unlike a return from the background, a launch computes the wait from the stored time, and
    // 600 s is more than 300.
    relaunch();
    EXPECT_TRUE(service()->needShowReward());
}

TEST_F(RewardingServiceTest, ThePopupIsKeptAliveWhileRegistered) {
    FakePopup* popup = openPopup();
    // Two references at this point: the autorelease pool's and the service's.
    unsigned int held = popup->getReferenceCount();
    frames(1);  // the autorelease pool lets go of its reference
    EXPECT_EQ(popup->getReferenceCount(), held - 1);
    // Registering the same popup again must neither add a reference nor drop the only one left.
    service()->setRewardLayer(popup);
    EXPECT_EQ(popup->getReferenceCount(), held - 1);
    // The test's own reference keeps the popup alive past its removal, so the count can still be
    // read as it falls from 2 to 1.
    popup->retain();
    service()->removeRewardLayer();
    EXPECT_EQ(popup->getReferenceCount(), 1u);
    EXPECT_EQ(service()->getRewardLayer(), nullptr);
    popup->release();
}

TEST_F(RewardingServiceTest, CountdownLabelText) {
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {
        {300, "00   :   05    :   00"}, {299, "00   :   04    :   59"},  {0, "00   :   00    :   00"},
        {59, "00   :   00    :   59"},  {3661, "01   :   01    :   01"},
    };
    // For example, 3661 is 3600 + 60 + 1, one of each unit. The uneven spaces round the colons are
    // part of the expected text.
    for (const Case& c : cases) EXPECT_EQ(RewardPopup::countdownText(c.seconds), c.text) << c.seconds;
}

TEST_F(RewardingServiceTest, GameDataAccessFlushesEverySetAndStartsWithTheFlagOff) {
    auto* data = GameDataAccess::getInstance();
    EXPECT_FALSE(data->getFlag());
    traceLines.clear();
    data->setRewardNumber(4);
    data->setRewardMillis(1767225600123LL);
    auto store = traceOf("store");
    // Each setter flushes by itself, so two calls give two flushes, whereas a claim writes both
    // keys under one.
    EXPECT_EQ(
        std::count_if(store.begin(), store.end(),
                      [](const std::string& l) { return l.find("\"op\":\"flush\"") != std::string::npos; }),
        2);
    // Reading the file again shows that the values got there and aren't just held in memory. The
    // time is too large for 32 bits, so this also checks that no digits are lost.
    eng::UserDefault::getInstance()->reload();
    EXPECT_EQ(data->getRewardNumber(), 4);
    EXPECT_EQ(data->getLastRewardMillis(), 1767225600123LL);
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("key_rewarding_millis"), "1767225600123");
}

}  // namespace
