#include "common/UIButtonLayer.h"

#include "action/ActionInterval.h"
#include "app/SceneEnterController.h"
#include "bridge/KVRInternalLibManager.h"
#include "bridge/KVRMoreGameManager.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"

using eng::ui::CheckBox;
using eng::ui::Widget;
using studio::CMAudioUtil;

namespace {
// The more-games page opens with this animation.
constexpr int kMoreGamesAnimation = 2;
}  // namespace

UIButtonLayer* UIButtonLayer::create(const std::string& layoutFile, bool flag) {
    return eng::createAutoreleased<UIButtonLayer>(layoutFile, flag);
}

bool UIButtonLayer::init(const std::string& layoutFile, bool) {
    if (!initWithCSBFile(layoutFile)) return false;
    setContentSize(studio::CMVisibleRect::getVisibleSize());
    setAnchorPoint(eng::Vec2(0, 0));
    setPosition(eng::Vec2(0, 0));
    // A selected box means sound off.
    if (auto* music = findViewByName<CheckBox>(_root, kMusicCheckBox))
        music->setSelected(!CMAudioUtil::getAudioState());
    return true;
}

bool UIButtonLayer::onBackKeyDown() {
    return false;
}

void UIButtonLayer::onButtonClick(eng::Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    // A sender that is not a node gets an empty name, so it matches no button but still reaches
    // the delegate.
    const std::string name = node ? node->getName() : std::string();
    if (name == kHomeButton)
        SceneEnterController::getInstance()->dialogEnterHomeScene(node);
    else if (name == kMoreButton)
        studio::KVRMoreGameManager::show(kMoreGamesAnimation, nullptr);
    else if (name == kRateButton)
        studio::KVRInternalLibManager::rateUs();
    else if (name == kMapButton)
        SceneEnterController::getInstance()->enterMapScene();
    // A copy: the delegate may replace itself.
    if (ClickDelegate delegate = clickDelegate) delegate(sender, type);
}

void UIButtonLayer::onCheckBoxClick(eng::Ref* sender, CheckBox::EventType type) {
    auto* box = dynamic_cast<CheckBox*>(sender);
    if (!box) return;
    if (box->getName() == kListCheckBox) {
        playUIAction(type == CheckBox::EventType::SELECTED ? "open" : "close", false);
        CMAudioUtil::playEffect(kListSound, false);
    } else if (box->getName() == kMusicCheckBox) {
        CMAudioUtil::switchAllAudio();
        // The box shows the stored switch, whatever state the tap left it in.
        box->setSelected(!CMAudioUtil::getAudioState());
    }
}

void UIButtonLayer::playUIAction(const std::string& name, bool loop) {
    playTimeline(name, loop);
}

void UIButtonLayer::playEnterAction() {
    playUIAction("in", false);
    // The delay runs beside the "in" timeline and counts from its start, so "close" takes over at
    // 0.6 s even if "in" is longer.
    runAction(eng::Sequence::create(eng::DelayTime::create(kCloseDelay),
                                    eng::CallFunc::create([this] { playUIAction("close", false); })));
}

void UIButtonLayer::playRewardBtnAnimate() {
    Widget* reward = findViewByName(_root, kRewardButton);
    if (!reward) return;
    // One round takes 0.3 + 0.5 + 0.2 = 1 second and is played twice. The angles are absolute and
    // the last one is 0, so the button ends upright.
    auto* wiggle = eng::Sequence::create(eng::RotateTo::create(0.3, 10), eng::RotateTo::create(0.5, -10),
                                         eng::RotateTo::create(0.2, 0));
    reward->runAction(eng::Repeat::create(wiggle, 2));
}
