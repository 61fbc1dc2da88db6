#pragma once

// What the reward gift service asks of the open gift popup. The popup is a reference-counted
// node; the service keeps it alive while it is registered.
class RewardPopup {
public:
    virtual ~RewardPopup() = default;
    // The gift of that number (1 to 16) is ready: show it.
    virtual void showRewadWidget(int giftNumber) = 0;
    // The seconds left until the next gift.
    virtual void updateTimeLbl(int seconds) = 0;
};
