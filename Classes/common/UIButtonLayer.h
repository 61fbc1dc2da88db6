#pragma once

#include <functional>
#include <string>

#include "layer/StudioLayer.h"

// The common button bar laid over the street map and the activity scenes: home, more games,
// rate us, the map, the reward button, a check box that opens the button list, and the music
// switch. It acts on its own controls, then hands every ended button touch to the owner.
class UIButtonLayer : public studio::StudioLayer {
public:
    using ClickDelegate = std::function<bool(eng::Ref* sender, eng::ui::Widget::TouchEventType type)>;

    static constexpr const char* kHomeButton = "public_btn_home";
    static constexpr const char* kMoreButton = "public_btn_more";
    static constexpr const char* kRateButton = "public_btn_rate";
    static constexpr const char* kMapButton = "public_btn_map";
    static constexpr const char* kRewardButton = "public_btn_reward";
    static constexpr const char* kListCheckBox = "public_btn_list";
    static constexpr const char* kMusicCheckBox = "public_btn_music";
    static constexpr const char* kListSound = "sound/ui/button_shop_pop.mp3";
    // From the entry animation's start to the list's closing.
    static constexpr float kCloseDelay = 0.6f;

    // `flag` has no effect; it is kept for the callers that pass it.
    static UIButtonLayer* create(const std::string& layoutFile, bool flag = false);
    ~UIButtonLayer() override = default;

    using studio::StudioLayer::init;
    virtual bool init(const std::string& layoutFile, bool flag);

    // The bar never takes the back key: the scene beneath it does.
    bool onBackKeyDown() override;
    void onButtonClick(eng::Ref* sender, eng::ui::Widget::TouchEventType type) override;
    void onCheckBoxClick(eng::Ref* sender, eng::ui::CheckBox::EventType type) override;

    // Replaces any earlier delegate; its result is not used.
    void setDelegate(const ClickDelegate& delegate) { clickDelegate = delegate; }
    void setFlurryKey(const std::string& key) { flurryKey = key; }

    void playUIAction(const std::string& name, bool loop);
    // "in", and "close" kCloseDelay later.
    void playEnterAction();
    // A two-second wiggle of the reward button, when the layout has one.
    void playRewardBtnAnimate();

private:
    std::string flurryKey;
    ClickDelegate clickDelegate;
};
