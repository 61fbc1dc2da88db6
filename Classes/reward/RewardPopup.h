#pragma once

#include <string>

#include "base/StringFormat.h"

// What the reward gift service asks of the open gift popup. The popup is a reference-counted
// node; the service keeps it alive while it is registered.
class RewardPopup {
public:
    // The time label once every gift is claimed.
    static constexpr const char* kClearedTimeText = "00 : 00 : 00";

    virtual ~RewardPopup() = default;
    // The gift of that number (1 to 16) is ready: show it.
    virtual void showRewadWidget(int giftNumber) = 0;
    // The seconds left until the next gift.
    virtual void updateTimeLbl(int seconds) = 0;

    // The countdown label: hours, minutes, seconds; the wide spacing is part of the look.
    static std::string countdownText(int seconds) {
        return eng::format("%02d   :   %02d    :   %02d", seconds / 3600,
                           seconds / 60 - (seconds / 3600) * 60, seconds % 60);
    }
};
