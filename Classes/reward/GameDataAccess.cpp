/*
 * Keeps the claimed gift count and the last claim time in UserDefault, behind one instance made on
 * first use. The readers turn an unusable stored value into 0 and log it once, while the writers
 * store what they are given unchecked and flush.
 */
#include "reward/GameDataAccess.h"

#include <string>

#include "base/Log.h"
#include "platform/UserDefault.h"
#include "reward/UtilSet.h"

using eng::UserDefault;

GameDataAccess* GameDataAccess::_instance = nullptr;

GameDataAccess* GameDataAccess::getInstance() {
    if (!_instance) _instance = new GameDataAccess();
    return _instance;
}

int GameDataAccess::getRewardNumber() {
    // Read on every lock query: a bad value is reported once, not once per question.
    static int reported = 0;
    int n = UserDefault::getInstance()->getIntegerForKey(kRewardNumberKey, 0);
    if (n >= 0 && n <= kMaxRewardNumber) {
        reported = 0;
        return n;
    }
    // 0 is a valid count, so as the starting mark it cannot hide a bad one. A stored 20 is logged
    // at the first read, further reads of 20 stay quiet, and a good read arms the log again.
    if (n != reported) {
        reported = n;
        eng::log("reward: stored \"%s\" is %d, outside 0 to %d; using 0", kRewardNumberKey, n,
                 kMaxRewardNumber);
    }
    return 0;
}

void GameDataAccess::setRewardNumber(int number) {
    UserDefault::getInstance()->setIntegerForKey(kRewardNumberKey, number);
    UserDefault::getInstance()->flush();
}

long long GameDataAccess::getLastRewardMillis() {
    std::string text = UserDefault::getInstance()->getStringForKey(kRewardMillisKey, "0");
    long long millis = UtilSet::stoa<long long>(text);
    static std::string reported;
    // Zeros alone, or an empty text, count as never claimed without a log line; "abc", if it
    // converts to 0, is reported.
    bool unreadable = millis == 0 && text.find_first_not_of('0') != std::string::npos;
    if (!unreadable) reported.clear();
    if (unreadable && text != reported) {
        reported = text;
        eng::log("reward: stored \"%s\" is \"%s\", not a time; counting it as never", kRewardMillisKey,
                 text.c_str());
    }
    return millis;
}

void GameDataAccess::setRewardMillis(long long millis) {
    UserDefault::getInstance()->setStringForKey(kRewardMillisKey, UtilSet::atos<long long>(millis));
    UserDefault::getInstance()->flush();
}

void GameDataAccess::setReward(int number, long long millis) {
    auto* store = UserDefault::getInstance();
    store->setIntegerForKey(kRewardNumberKey, number);
    store->setStringForKey(kRewardMillisKey, UtilSet::atos<long long>(millis));
    store->flush();
}
