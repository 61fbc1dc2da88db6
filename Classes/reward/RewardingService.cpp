#include "reward/RewardingService.h"

#include <algorithm>
#include <string>

#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "bridge/Analytics.h"
#include "director/Director.h"
#include "reward/GameDataAccess.h"
#include "reward/RewardPopup.h"
#include "reward/UtilSet.h"
#include "sched/Scheduler.h"

using namespace eng;

RewardingService* RewardingService::_instance = nullptr;

namespace {

struct GiftRow {
    const char* category;
    int itemNumber;  // 0: the whole tool
};

// In gift order: row i is gift i + 1.
const GiftRow kGifts[RewardingService::kGiftCount] = {
    {"earings", 3},    {"gloves", 11},     {"blusher", 0},   {"top", 6},
    {"h_eye", 3},      {"accessories", 4}, {"face", 4},      {"hair", 9},
    {"headwear", 8},   {"eye_mask", 0},    {"lib_gross", 0}, {"dress", 3},
    {"eye_lashes", 0}, {"necklace", 9},    {"shoes", 3},     {"bottom", 3},
};

// The popup is a reference-counted node behind its interface.
Ref* popupRef(RewardPopup* popup) {
    // The interface itself is no Ref, so this casts across to the node. Null gives null, which
    // callers test before they retain or release.
    return dynamic_cast<Ref*>(popup);
}

}  // namespace

RewardingService* RewardingService::getInstance() {
    if (!_instance) {
        _instance = new RewardingService();
        // Runs after _instance is set, so a getInstance call made during init would get this
        // object and not build a second one.
        _instance->init();
    }
    return _instance;
}

void RewardingService::destroyInstance() {
    if (!_instance) return;
    RewardingService* old = _instance;
    _instance = nullptr;
    old->release();
}

namespace {
// Made again at its first question, from the next run's store and clock.
const bool kResets = eng::ResetRegistry::add(eng::ResetRegistry::Stage::Game, "RewardingService",
                                             [] { RewardingService::destroyInstance(); });
}  // namespace

RewardingService::~RewardingService() {
    // The scheduled lambda captures a bare this, so the entry has to go before the object does.
    Director::getInstance()->getScheduler()->unschedule(kTimeScheduleKey, this);
    removeRewardLayer();
}

bool RewardingService::init() {
    lockedNum = GameDataAccess::getInstance()->getRewardNumber();
    initRewardItemInfo();
    calculateAndStartTime();
    return true;
}

void RewardingService::initRewardItemInfo() {
    itemNames.clear();
    itemNumbers.clear();
    // Both containers are filled from the same row: the vector keeps gift order for lookups by
    // number, the map answers by category. Clearing them first lets this run again without
    // duplicates.
    for (const GiftRow& row : kGifts) {
        itemNames.emplace_back(row.category);
        itemNumbers[row.category].push_back(row.itemNumber);
    }
}

void RewardingService::calculateAndStartTime() {
    lockedNum = GameDataAccess::getInstance()->getRewardNumber();
    if (lockedNum >= kGiftCount) {
        if (rewardLayer) rewardLayer->updateTimeLbl(0);
        return;
    }
    long long last = GameDataAccess::getInstance()->getLastRewardMillis();
    long long now = UtilSet::getInstance()->currentTimeMillis();
    // Zero means that no claim is stored yet, so the first gift skips the wait.
    if (last == 0) {
        readyStep();
        return;
    }
    if (now < last) {
        // Never ready early: wait for a later launch rather than trust a clock set back.
        log("reward: the clock (%lld) is behind the last claim (%lld); no gift this run", now, last);
        return;
    }
    // Written so that no stored value can overflow: last lies at or before now here.
    leftSeconds = last <= now - kRewardIntervalMillis ? 0 : (last - now + kRewardIntervalMillis) / 1000;
    // A claim 100500 ms ago leaves 199500 ms, cut to 199 seconds. A remainder under one second is
    // cut to 0 and counts as ready. The value is at most 300 here, so the cast loses nothing.
    if (leftSeconds >= 1)
        startCountDown(static_cast<int>(leftSeconds));
    else
        readyStep();
}

// Leaves a running countdown alone. leftSeconds must already hold the same number, because the
// ticks count that field down; the parameter feeds the first label and the repeat count.
void RewardingService::startCountDown(int seconds) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (scheduler->isScheduled(kTimeScheduleKey, this)) return;
    if (rewardLayer) rewardLayer->updateTimeLbl(seconds);
    scheduler->schedule([this](float dt) { updateTime(dt); }, this, 1.0f,
                        static_cast<unsigned int>(std::max(seconds, 0)), 0.0f, false, kTimeScheduleKey);
}

void RewardingService::updateTime(float /*dt*/) {
    --leftSeconds;
    if (rewardLayer) rewardLayer->updateTimeLbl(static_cast<int>(leftSeconds));
    if (leftSeconds < 1) {
        // The entry must be gone before readyStep: a claim made from its callbacks starts a new
        // countdown, and startCountDown returns early while the key is scheduled.
        Director::getInstance()->getScheduler()->unschedule(kTimeScheduleKey, this);
        readyStep();
    }
}

// The flag is raised even with no popup open; setRewardLayer then shows the gift when one
// registers.
void RewardingService::readyStep() {
    showReward = true;
    if (!rewardLayer) return;
    // Holds the popup until the end of the function, since either call below may lead to
    // removeRewardLayer.
    RefGuard keep(popupRef(rewardLayer));
    rewardLayer->showRewadWidget(lockedNum + 1);
    // Runs a copy, so a callback that replaces the delegate does not destroy the function being
    // executed.
    if (auto callback = delegate) callback();
}

// Takes a reference on the new popup before dropping the old one. Null just drops the old one, and
// registering the same popup again changes no count but still shows a ready gift.
void RewardingService::setRewardLayer(RewardPopup* layer) {
    if (layer != rewardLayer) {
        if (Ref* r = popupRef(layer)) r->retain();
        if (Ref* r = popupRef(rewardLayer)) r->release();
        rewardLayer = layer;
    }
    if (showReward && rewardLayer) {
        RefGuard keep(popupRef(rewardLayer));
        rewardLayer->showRewadWidget(lockedNum + 1);
        if (auto callback = delegate) callback();
    }
}

void RewardingService::removeRewardLayer() {
    if (!rewardLayer) return;
    RewardPopup* old = rewardLayer;
    // Cleared before the release, so code reached from the popup's destruction finds none
    // registered and cannot release it twice.
    rewardLayer = nullptr;
    if (Ref* r = popupRef(old)) r->release();
}

int RewardingService::getLockedNum() {
    lockedNum = GameDataAccess::getInstance()->getRewardNumber();
    return lockedNum;
}

// Changes the stored and the cached count only; the countdown and the ready flag stay as they are.
void RewardingService::setLockedNum(int number) {
    GameDataAccess::getInstance()->setRewardNumber(number);
    lockedNum = number;
}

bool RewardingService::shouldRewading() {
    return GameDataAccess::getInstance()->getRewardNumber() < kGiftCount && showReward;
}

void RewardingService::getRewardClick() {
    // A second tap on the get button must not claim the next gift before its time.
    if (!showReward || lockedNum >= kGiftCount) return;
    showReward = false;
    ++lockedNum;
    studio::Analytics::sendEvent(std::to_string(lockedNum), "getRewardCount");
    GameDataAccess::getInstance()->setReward(lockedNum, UtilSet::getInstance()->currentTimeMillis());
    if (auto callback = unLockedDelegate) callback(getLockedNum());
    // Comes last because it reads back the count and time stored above. After the sixteenth claim
    // it starts nothing.
    calculateAndStartTime();
}

// With one gift claimed, "gloves" (index 1, item 11) is still locked: index 10 and -1 return
// false, index 9 returns true. Categories without a gift are free. A row with item 0 matches no
// index from 0 up, so it holds back only the -1 query.
bool RewardingService::isFree(const std::string& category, int itemIndex) {
    int count = GameDataAccess::getInstance()->getRewardNumber();
    int gift = getItemIndexByName(category);
    if (gift == -1 || gift < count) return true;
    if (itemIndex == -1) return false;
    return !isRewardingItem(category, itemIndex);
}

bool RewardingService::isFree(int giftNumber, int itemIndex) {
    if (giftNumber < 1 || giftNumber > kGiftCount) {
        log("reward: no gift number %d (1 to %d); counted as locked", giftNumber, kGiftCount);
        return false;
    }
    return isFree(itemNames[giftNumber - 1], itemIndex);
}

// Counts from 0, so the gift number is the result plus 1; -1 means the category has no gift.
int RewardingService::getItemIndexByName(const std::string& category) const {
    auto it = std::find(itemNames.begin(), itemNames.end(), category);
    return it == itemNames.end() ? -1 : static_cast<int>(it - itemNames.begin());
}

bool RewardingService::isRewardingItem(const std::string& category, int itemIndex) const {
    auto it = itemNumbers.find(category);
    if (it == itemNumbers.end()) return false;
    return std::find(it->second.begin(), it->second.end(), itemIndex + 1) != it->second.end();
}
