#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Ref.h"

class RewardPopup;

// The sixteen timed gifts: the first is ready at once on a new installation, each later one
// five minutes of wall-clock time after the previous claim. The countdown is an engine
// schedule, so it stands still in the background; it is worked out again from the stored
// claim time only at creation and after a claim. This build always applies the locks.
class RewardingService : public eng::Ref {
public:
    static constexpr const char* kTimeScheduleKey = "timeSchedule";
    static constexpr long long kRewardIntervalMillis = 300000;
    static constexpr int kGiftCount = 16;

    static RewardingService* getInstance();
    // Forgets the instance, its countdown and its delegates, as a new process would.
    static void destroyInstance();
    ~RewardingService() override;

    bool init();
    void initRewardItemInfo();
    // Done, waiting (the clock is behind the last claim), counting down, or ready.
    void calculateAndStartTime();
    void startCountDown(int seconds);
    void updateTime(float dt);

    // The open popup, kept alive while registered; a ready gift is shown on it at once.
    void setRewardLayer(RewardPopup* layer);
    void removeRewardLayer();
    RewardPopup* getRewardLayer() const { return rewardLayer; }

    // The stored count of claimed gifts, 0 to 16.
    int getLockedNum();
    void setLockedNum(int number);
    bool needShowReward() const { return showReward; }
    bool shouldRewading();
    // Claims the ready gift; does nothing when none is ready.
    void getRewardClick();

    // Whether an item of a category (with -1, the whole tool) is free of the gift lock. The
    // item index is the caller's 1-based cell index, so the gift's item n locks index n - 1.
    bool isFree(const std::string& category, int itemIndex);
    // The same for the category of a gift number, 1 to 16; any other number is locked.
    bool isFree(int giftNumber, int itemIndex);
    int getItemIndexByName(const std::string& category) const;
    bool isRewardingItem(const std::string& category, int itemIndex) const;
    std::vector<std::string> getRewardItemName() const { return itemNames; }

    void setDelegate(const std::function<void()>& callback) { delegate = callback; }
    void setUnLockedDelegate(const std::function<void(int)>& callback) { unLockedDelegate = callback; }

    // Seconds left in the running countdown.
    long long getLeftSeconds() const { return leftSeconds; }

    static RewardingService* _instance;

private:
    RewardingService() = default;
    // A gift is ready: tell the popup, if one is open.
    void readyStep();

    RewardPopup* rewardLayer = nullptr;
    int lockedNum = 0;
    long long leftSeconds = 0;
    bool showReward = false;
    std::function<void()> delegate;
    std::function<void(int)> unLockedDelegate;
    std::vector<std::string> itemNames;
    std::map<std::string, std::vector<int>> itemNumbers;
};
