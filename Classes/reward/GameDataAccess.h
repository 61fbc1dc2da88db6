#pragma once

#include "base/Ref.h"

// The stored keys of the reward gift: the count of gifts claimed and the wall-clock time of
// the last claim. Every set is flushed at once.
class GameDataAccess : public eng::Ref {
public:
    static constexpr const char* kRewardNumberKey = "key_rewarding_num";
    static constexpr const char* kRewardMillisKey = "key_rewarding_millis";
    static constexpr int kMaxRewardNumber = 16;

    static GameDataAccess* getInstance();

    // 0 to 16; a stored value outside that range gives one log line and 0.
    int getRewardNumber();
    void setRewardNumber(int number);
    // Milliseconds since the epoch, 0 for never; a text that is not a number counts as 0.
    long long getLastRewardMillis();
    void setRewardMillis(long long millis);
    // Both keys of a claim, then one flush: the store's atomic write keeps them together.
    void setReward(int number, long long millis);

    bool getFlag() const { return flag; }
    void setFlag(bool on) { flag = on; }

    static GameDataAccess* _instance;

private:
    GameDataAccess() = default;

    bool flag = false;
};
