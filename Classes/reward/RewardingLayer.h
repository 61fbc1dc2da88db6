#pragma once

#include <string>

#include "base/Geometry.h"
#include "node/Layer.h"
#include "reward/RewardPopup.h"
#include "ui/Widget.h"

namespace eng {
class Armature;
namespace ui {
class ImageView;
class Text;
}  // namespace ui
}  // namespace eng

// The gift popup: a dimmed full-screen layer over any scene with three panels, the ready gift
// (a present the player taps open, then collects), the list of the sixteen gifts with the
// countdown, and the detail of one claimed gift with a way into the scene that uses it.
// While it is on stage it is the service's popup and swallows every touch its panels leave.
class RewardingLayer final : public eng::LayerColor, public RewardPopup {
public:
    static constexpr int kTag = 62;
    static constexpr int kZOrder = 65535;

    static constexpr const char* kGiftLayout = "studio/rewardui/reward_pop1.json";
    static constexpr const char* kListLayout = "studio/rewardui/reward_pop2.json";
    static constexpr const char* kDetailLayout = "studio/rewardui/reward_pop3.json";
    static constexpr const char* kPresentExport = "studio/animation/rewarding/PLUX_1050_reward.ExportJson";
    static constexpr const char* kPresentArmature = "PLUX_1050_reward";

    // Opens a popup over parent; null for a null parent, one that already holds a popup, or
    // when a layout of the popup cannot be read.
    static RewardingLayer* showInNode(eng::Node* parent, eng::Node* originNode, bool withList);
    // The popup flies in from the centre of originNode, or from the middle of the screen.
    static RewardingLayer* create(eng::Node* originNode);
    virtual bool init(eng::Node* originNode);
    using eng::LayerColor::init;
    ~RewardingLayer() override;

    void initWidget();
    void initData();
    void initAnimation();

    void showRewadWidget(int giftNumber) override;
    void updateTimeLbl(int seconds) override;
    void clearTimeLabel();

    void showReward(bool withList);
    void hideReward();

    void buttonClick(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    void itemClick(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    void showDetailWidget(int giftNumber);
    void intoScene();

    void onEnter() override;
    void onExit() override;

    void setParentNode(eng::Node* node, int z);
    eng::ui::Widget* getRewardingWidget() const { return rewardingWidget; }

    eng::ui::Widget* getListWidget() const { return listWidget; }
    eng::ui::Widget* getDetailWidget() const { return detailWidget; }
    eng::Armature* getGiftArmature() const { return giftArmature; }
    eng::ui::Text* getTimeText() const { return timeText; }
    bool isShowList() const { return showList; }
    bool isGiftTapped() const { return giftTapped; }
    int getDetailGift() const { return detailGift; }
    bool isClosing() const { return closing; }

private:
    RewardingLayer() = default;

    // A layout, or null (after the reader's log line).
    eng::ui::Widget* loadPanel(const char* path);
    eng::Node* findIn(eng::Node* root, const std::string& name);
    void presentTouched(eng::Node* node, eng::ui::Widget::TouchEventType type);
    void playPresentIn();
    void registerWithService();
    void unregisterFromService();
    bool onStage();

    bool showList = true;
    eng::Size visibleSize;
    eng::ui::Widget* listWidget = nullptr;
    eng::ui::Widget* rewardingWidget = nullptr;
    eng::ui::Widget* detailWidget = nullptr;
    eng::Armature* giftArmature = nullptr;
    bool giftTapped = false;
    int detailGift = 0;
    eng::ui::Text* timeText = nullptr;
    eng::Node* rewardPanel = nullptr;
    eng::Vec2 origin;
    bool closing = false;
    // Looked up once; any of them may be missing from a layout.
    eng::Node* closedPresent = nullptr;
    eng::Node* giftLight = nullptr;
    eng::Node* getButton = nullptr;
    eng::Node* detailLight = nullptr;
    eng::ui::ImageView* detailPicture = nullptr;
};
