#include "reward/RewardingLayer.h"

#include <cstdlib>
#include <memory>

#include "action/ActionEase.h"
#include "action/ActionInterval.h"
#include "app/SceneEnterController.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "base/Log.h"
#include "base/StringFormat.h"
#include "bridge/AdsManager.h"
#include "bridge/Analytics.h"
#include "common/GameData.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "node/Sprite.h"
#include "node/SpriteFrame.h"
#include "particle/ParticleSystem.h"
#include "render/TextureCache.h"
#include "reward/RewardingService.h"
#include "reward/UtilSet.h"
#include "sched/Scheduler.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/Text.h"

using namespace eng;
using TouchType = ui::Widget::TouchEventType;

namespace {

constexpr int kGiftCount = RewardingService::kGiftCount;

std::string giftPicture(int gift) {
    return format("studio/rewardui/studio_ui/reward/reward/%d.png", gift);
}

std::string giftIcon(int gift) {
    return format("studio/rewardui/studio_ui/reward/reward_icon/%d.png", gift);
}

// Gifts 4, 8, 12 and 16 are surprises until claimed: the first picture stands in for the gift's
// icon in the list, the second for its picture as the next gift.
const char* const kSurpriseIcon = "content/rewarding/question.png";
const char* const kSurpriseNext = "content/rewarding/question_2.png";
const char* const kParticle = "particle/reward_particle_bomb.plist";

// The tool page each gift's try button opens, and the scene it enters, gift 1 first.
enum class GiftScene { Spa, Makeup, Dress };
struct GiftRoute {
    int page;
    GiftScene scene;
};
constexpr GiftScene D = GiftScene::Dress;
constexpr GiftScene M = GiftScene::Makeup;
constexpr GiftScene S = GiftScene::Spa;
// Read at gift number minus one: gift 10 takes index 9, {5, S}, page 5 of the spa, while gift 13
// takes {5, M}, the same page number in the makeup scene. If kGiftCount grew without new entries
// here, the extra gifts would silently get page 0 and Spa.
const GiftRoute kRoutes[kGiftCount] = {
    {0, D}, {0, D}, {6, M},  {0, D}, {1, M}, {0, D}, {8, M}, {0, D},
    {0, D}, {5, S}, {10, M}, {0, D}, {5, M}, {0, D}, {0, D}, {0, D},
};

bool isGiftNumber(int gift) {
    return gift >= 1 && gift <= kGiftCount;
}

Vec2 designCentre() {
    return studio::CMVisibleRect::getPosition(320, 480);
}

}  // namespace

// Returns null without a parent, when the parent already holds a popup, or when creation fails.
// The popup returned belongs to the parent; a caller that keeps it longer must retain it.
RewardingLayer* RewardingLayer::showInNode(Node* parent, Node* originNode, bool withList) {
    if (!parent) {
        log("RewardingLayer: no parent to show the gift popup in");
        return nullptr;
    }
    // The tag is looked up among this parent's children, so a popup under another parent does not
    // stop a second one here.
    if (parent->getChildByTag(kTag)) return nullptr;
    RewardingLayer* popup = create(originNode);
    if (!popup) return nullptr;
    // Hidden until showReward, so onStage() is false while the popup is being added. A gift handed
    // over in that time is prepared by showRewadWidget but not played, and showReward then plays
    // it once.
    popup->setVisible(false);
    popup->setTag(kTag);
    parent->addChild(popup, kZOrder);
    // Must follow create(), because init writes a zero countdown into the same label.
    popup->clearTimeLabel();
    popup->showReward(withList);
    studio::Analytics::sendEvent("rewardingGift", "enter");
    return popup;
}

RewardingLayer* RewardingLayer::create(Node* originNode) {
    // Allocated here, where the private constructor is reachable.
    return eng::initAutoreleased(new (std::nothrow) RewardingLayer(),
                                 [originNode](RewardingLayer* p) { return p->init(originNode); });
}

bool RewardingLayer::init(Node* originNode) {
    if (!initWithColor(Color4B(0, 0, 0, 160))) return false;
    visibleSize = Director::getInstance()->getVisibleSize();
    setContentSize(visibleSize);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPosition(Vec2(0, 0));
    initWidget();
    // A dimmed screen that swallows every touch with no panel to close it would trap the
    // player: without its three layouts the popup does not open at all.
    if (!rewardingWidget || !listWidget || !detailWidget) {
        log("RewardingLayer: a layout of the gift popup could not be read; the popup does not open");
        return false;
    }
    initData();
    initAnimation();
    updateTimeLbl(0);

    // The dimmed root is the popup's floor: whatever its panels leave, nothing beneath it gets.
    auto* floor = EventListenerTouchOneByOne::create();
    floor->setSwallowTouches(true);
    floor->onTouchBegan = [this](Touch*, Event*) { return UtilSet::getInstance()->isAncestorsVisible(this); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(floor, this);

    if (originNode) {
        const Size& s = originNode->getContentSize();
        origin = originNode->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    } else {
        origin = designCentre();
    }
    return true;
}

RewardingLayer::~RewardingLayer() {
    ArmatureDataManager::getInstance()->removeArmatureFileInfo(kPresentExport);
    // The panels go first, so that the purge below finds their pictures unused. Not through
    // removeAllChildren: it keeps its node alive while it works, which a dying node cannot.
    while (!_children.empty()) removeChild(_children.back(), true);
    TextureCache::getInstance()->removeUnusedTextures();
}

ui::Widget* RewardingLayer::loadPanel(const char* path) {
    ui::Widget* panel = UtilSet::getInstance()->loadWidgetFromJson(path);
    if (!panel) return nullptr;
    // Full-screen roots stretch with the visible area, as every layout root of the game does.
    panel->setContentSize(visibleSize);
    panel->doLayout();
    UtilSet::getInstance()->setButtonsEvent(
        panel, [this](Ref* sender, TouchType type) { buttonClick(sender, type); });
    return panel;
}

Node* RewardingLayer::findIn(Node* root, const std::string& name) {
    Node* node = UtilSet::getInstance()->findViewByName<Node*>(root, name);
    if (!node) log("RewardingLayer: the gift popup has no widget \"%s\"", name.c_str());
    return node;
}

void RewardingLayer::initWidget() {
    rewardingWidget = loadPanel(kGiftLayout);
    listWidget = loadPanel(kListLayout);
    detailWidget = loadPanel(kDetailLayout);
    if (!rewardingWidget || !listWidget || !detailWidget) {
        // Nothing of a popup that will not open stays behind.
        rewardingWidget = listWidget = detailWidget = nullptr;
        return;
    }

    if (ArmatureDataManager::getInstance()->addArmatureFileInfo(kPresentExport))
        giftArmature = Armature::create(kPresentArmature);
    if (giftArmature && rewardingWidget) {
        studio::CMVisibleRect::setPosition(giftArmature, 320, 480);
        rewardingWidget->addChild(giftArmature);
        giftArmature->setVisible(false);
        UtilSet::getInstance()->addNodeEvent(
            giftArmature, Director::getInstance()->getEventDispatcher(),
            [this](Node* node, TouchType type) { presentTouched(node, type); });
    } else {
        giftArmature = nullptr;
    }

    // The gift panel flies back to the touched item on its own when there is no list, so it
    // turns about its centre, as the list does.
    for (ui::Widget* panel : {listWidget, rewardingWidget}) {
        if (!panel) continue;
        panel->setIgnoreAnchorPointForPosition(false);
        panel->setAnchorPoint(Vec2(0.5f, 0.5f));
        panel->setPosition(designCentre());
    }
    if (rewardingWidget) {
        rewardingWidget->setVisible(false);
        addChild(rewardingWidget, 15);
    }
    if (detailWidget) {
        detailWidget->setVisible(false);
        addChild(detailWidget, 10);
    }
    if (listWidget) addChild(listWidget, 5);

    timeText = dynamic_cast<ui::Text*>(findIn(listWidget, "time_text"));
    rewardPanel = findIn(listWidget, "reward_panel");
    closedPresent = findIn(rewardingWidget, "reward_0");
    giftLight = findIn(rewardingWidget, "light_1_0");
    getButton = findIn(rewardingWidget, "btn_get");
    detailLight = findIn(detailWidget, "light_1");
    detailPicture = dynamic_cast<ui::ImageView*>(findIn(detailWidget, "reward"));
}

void RewardingLayer::initData() {
    int n = RewardingService::getInstance()->getLockedNum();
    UtilSet* util = UtilSet::getInstance();
    if (auto* next = util->findViewByName<ui::ImageView*>(listWidget, "reward")) {
        if (n > 15)
            next->loadTexture(giftPicture(16));
        else if ((n + 1) % 4 == 0)
            next->loadTexture(kSurpriseNext);
        else
            next->loadTexture(giftPicture(n + 1));
    }
    for (int i = 1; i <= kGiftCount; ++i) {
        auto* box = util->findViewByName<ui::CheckBox*>(listWidget, format("%d", i));
        auto* icon = util->findViewByName<ui::Button*>(listWidget, format("icon_%d", i));
        ui::Widget* light = util->findViewByName(listWidget, format("light_%d", i));
        if (light) light->setVisible(false);
        if (!icon) continue;
        icon->loadTextureNormal(i % 4 == 0 && i > n ? std::string(kSurpriseIcon) : giftIcon(i));
        if (light && i == n) light->setVisible(true);
        bool claimed = i <= n;
        if (box) {
            box->setEnabled(claimed);
            box->setSelected(claimed);
        }
        icon->setEnabled(claimed);
        icon->setColor(claimed ? Color3B(255, 255, 255) : Color3B(125, 125, 125));
        icon->addTouchEventListener([this](Ref* sender, TouchType type) { itemClick(sender, type); });
    }
}

void RewardingLayer::initAnimation() {}

void RewardingLayer::updateTimeLbl(int seconds) {
    // A late tick may carry a negative number, which would print minus signs, so it is raised to
    // 0. For 3725 the label reads 1 hour, 2 minutes (62 - 60) and 5 seconds.
    if (timeText) timeText->setString(countdownText(seconds < 0 ? 0 : seconds));
}

void RewardingLayer::clearTimeLabel() {
    // More than 15 means that the sixteenth gift is claimed and no countdown is left to show.
    if (timeText && RewardingService::getInstance()->getLockedNum() > 15)
        timeText->setString(kClearedTimeText);
}

void RewardingLayer::showRewadWidget(int giftNumber) {
    if (!isGiftNumber(giftNumber)) {
        log("RewardingLayer: no gift number %d to show", giftNumber);
        return;
    }
    if (!rewardingWidget) return;
    if (closedPresent) closedPresent->setVisible(false);
    if (Bone* bone = giftArmature ? giftArmature->getBone("reward") : nullptr) {
        // The new sprite is made just to lend its frame. The bone keeps its own display node, so
        // the animation goes on moving the same sprite with another picture. If either is missing,
        // the old picture stays.
        auto* skin = dynamic_cast<Sprite*>(bone->getDisplayRenderNode());
        Sprite* picture = Sprite::create(giftPicture(giftNumber));
        if (skin && picture) skin->setSpriteFrame(picture->getSpriteFrame());
    }
    if (giftLight) giftLight->setVisible(false);
    if (getButton) getButton->setVisible(false);
    // The popup can stay open from one gift to the next; without this reset the next present would
    // ignore its tap.
    giftTapped = false;
    if (giftArmature)
        giftArmature->setVisible(true);
    else if (getButton)
        getButton->setVisible(true);  // no present to open: the gift can still be taken
    rewardingWidget->setVisible(true);
    // Hidden (still opening) or off stage: the opening plays the present itself, once.
    if (!onStage()) return;
    playPresentIn();
}

// Plays the entrance, then the waiting movement. The name check matters because the same callback
// also hears the end of other movements. presentTouched later replaces the callback, so a tap
// during the entrance does not fall back to waiting.
void RewardingLayer::playPresentIn() {
    if (!giftArmature) return;
    giftArmature->getAnimation()->setMovementEventCallFunc(
        [](Armature* armature, MovementEventType type, const std::string& movement) {
            if (type == MovementEventType::COMPLETE && movement == "reward_in")
                armature->getAnimation()->play("reward_stand by");
        });
    giftArmature->getAnimation()->play("reward_in");
    studio::CMAudioUtil::playEffect("sound/ui/button1.mp3");
}

void RewardingLayer::showReward(bool withList) {
    setVisible(true);
    if (rewardPanel) rewardPanel->setOpacity(0);
    if (listWidget) {
        // The list starts at zero size on the touched item; it reaches full scale after 0.4 s and
        // the centre after 0.5 s.
        listWidget->setScale(0);
        listWidget->setPosition(origin);
        listWidget->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.5, designCentre())),
                                            EaseBackOut::create(ScaleTo::create(0.4, 1.0f))));
    }
    // Started together with the flight, so the fade follows it to the frame.
    if (rewardPanel) rewardPanel->runAction(Sequence::create(DelayTime::create(0.5), FadeIn::create(0.2)));

    // With all 16 claimed there is nothing to take, so the gift panel is hidden and the list's
    // visibility is left alone, even when withList is false.
    if (RewardingService::getInstance()->getLockedNum() > 15) {
        if (rewardingWidget) rewardingWidget->setVisible(false);
        return;
    }
    bool giftShown = rewardingWidget && rewardingWidget->isVisible();
    if (giftShown && giftArmature && giftArmature->isVisible()) playPresentIn();
    // Without a gift to show, a popup without its list would be an empty dimmed screen that
    // swallows every touch and offers no way out. Off stage, a ready gift is shown on entry.
    bool giftComing = !isRunning() && RewardingService::getInstance()->needShowReward();
    if (!withList && !giftShown && !giftComing) {
        log("RewardingLayer: no gift is ready; the gift list is shown instead");
        withList = true;
    }
    if (listWidget) listWidget->setVisible(withList);
    // Remembered for btn_get: after a claim, a popup with its list goes back to the list, and one
    // without it closes.
    showList = withList;
}

// Closes once, however often it is called. Leaving the service first means that no tick or new
// gift arrives during the flight.
void RewardingLayer::hideReward() {
    if (closing) return;
    closing = true;
    unregisterFromService();
    if (rewardPanel) rewardPanel->runAction(FadeOut::create(0.2));
    // The list flies back if it is showing; otherwise the gift panel does, so the popup shrinks
    // into the item in both cases.
    ui::Widget* flying = listWidget && listWidget->isVisible() ? listWidget : rewardingWidget;
    if (flying)
        flying->runAction(Sequence::create(DelayTime::create(0.2),
                                           Spawn::create(EaseBackIn::create(MoveTo::create(0.4, origin)),
                                                         EaseBackIn::create(ScaleTo::create(0.4, 0.0f)))));
    // 0.6 s is the 0.2 s fade plus the 0.4 s flight; a longer flight needs a longer delay here, or
    // it is cut off.
    runAction(Sequence::create(DelayTime::create(0.6), RemoveSelf::create()));
}

void RewardingLayer::presentTouched(Node*, TouchType type) {
    // giftTapped lets one tap through per gift, so the opening movement cannot be restarted. The
    // get button appears when that movement completes.
    if (type != TouchType::ENDED || giftTapped || closing) return;
    giftTapped = true;
    studio::CMAudioUtil::playEffect("sound/ui/got.mp3");
    giftArmature->getAnimation()->setMovementEventCallFunc(
        [this](Armature*, MovementEventType event, const std::string& movement) {
            if (event != MovementEventType::COMPLETE || movement != "reward_down") return;
            if (getButton) getButton->setVisible(true);
        });
    giftArmature->getAnimation()->play("reward_down");
    studio::CMAudioUtil::playEffect("sound/ui/magic.mp3");

    // The call may come after the popup has closed: it keeps the popup alive and then does
    // nothing unless the popup is still on screen.
    retain();
    // The deleter gives back the reference taken above when the last copy of the callback is
    // destroyed, whether or not the callback has run.
    std::shared_ptr<RewardingLayer> self(this, [](RewardingLayer* p) { p->release(); });
    UtilSet::getInstance()->delayInvoked(0.3f, [self](float) {
        if (!self->onStage() || self->closing || !self->rewardingWidget) return;
        ParticleSystem* bomb = ParticleSystem::create(kParticle);
        if (!bomb) return;
        bomb->setAutoRemoveOnFinish(true);
        studio::CMVisibleRect::setPosition(bomb, 320, 450);
        self->rewardingWidget->addChild(bomb);
    });
}

void RewardingLayer::buttonClick(Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    auto* widget = dynamic_cast<ui::Widget*>(sender);
    if (!widget) return;
    // Holds the popup until the handler returns, whatever the calls below do to its parent. name
    // is a reference into a widget that the popup's panels own.
    RefGuard keep(this);
    const std::string& name = widget->getName();
    // Flying out, a second close or claim must not run.
    bool acts = !closing;
    if (acts && name == "btn_reward1") {
        hideReward();
        studio::AdsManager::setVisiable(studio::kTypeBannerAds, true);
    } else if (acts && name == "btn_try") {
        if (detailWidget) detailWidget->setVisible(false);
        intoScene();
    } else if (acts && name == "btn_later") {
        if (detailWidget) detailWidget->setVisible(false);
    } else if (acts && name == "btn_get") {
        // The claim comes before initData, which reads the claimed count again to light and enable
        // the new gift.
        RewardingService::getInstance()->getRewardClick();
        initData();
        if (showList) {
            if (rewardingWidget) rewardingWidget->setVisible(false);
        } else {
            hideReward();
        }
    }
    studio::CMAudioUtil::playEffect("sound/ui/button_common2.mp3");
}

void RewardingLayer::itemClick(Ref* sender, TouchType type) {
    if (type != TouchType::ENDED || closing) return;
    auto* widget = dynamic_cast<ui::Widget*>(sender);
    if (!widget) return;
    studio::CMAudioUtil::playEffect("sound/ui/Popping.mp3");
    const std::string& name = widget->getName();
    // The number follows the last underscore: "icon_12" gives 12. A name without an underscore, or
    // without digits after it, gives 0 and is refused below.
    size_t cut = name.rfind('_');
    int gift = cut == std::string::npos ? 0 : std::atoi(name.c_str() + cut + 1);
    if (!isGiftNumber(gift)) {
        log("RewardingLayer: \"%s\" names no gift", name.c_str());
        return;
    }
    showDetailWidget(gift);
}

void RewardingLayer::showDetailWidget(int giftNumber) {
    if (!isGiftNumber(giftNumber)) {
        log("RewardingLayer: no gift number %d to detail", giftNumber);
        return;
    }
    // intoScene reads this number when btn_try is pressed, so it has to match the gift shown in
    // the detail.
    detailGift = giftNumber;
    if (!detailWidget) return;
    detailWidget->setVisible(true);
    // One spin for the light, however often the detail opens.
    if (detailLight && detailLight->getNumberOfRunningActions() == 0)
        detailLight->runAction(RepeatForever::create(RotateBy::create(2.8, 360)));
    if (detailPicture) detailPicture->loadTexture(giftPicture(giftNumber));
}

void RewardingLayer::intoScene() {
    // Guards the table lookup below, where a number outside 1 to 16 would read past its ends.
    if (!isGiftNumber(detailGift)) {
        log("RewardingLayer: no gift in the detail to try");
        return;
    }
    const GiftRoute& route = kRoutes[detailGift - 1];
    // Set before the scene is entered, so the page is already in place while the scene is being
    // built.
    GameData::getInstance()->setRewardPage(route.page);
    SceneEnterController* routes = SceneEnterController::getInstance();
    switch (route.scene) {
        case GiftScene::Spa:
            routes->enterSpaScene();
            break;
        case GiftScene::Makeup:
            routes->enterMakeupScene();
            break;
        case GiftScene::Dress:
            routes->enterDressScene();
            break;
    }
}

// Running alone is not enough: a popup that is hidden, or sits under a hidden ancestor, still runs
// but must not play sounds or bursts.
bool RewardingLayer::onStage() {
    return isRunning() && UtilSet::getInstance()->isAncestorsVisible(this);
}

void RewardingLayer::registerWithService() {
    RewardingService* service = RewardingService::getInstance();
    // Opened during a countdown, the label shows the time left at once, not from the next tick.
    if (!service->needShowReward() &&
        Director::getInstance()->getScheduler()->isScheduled(RewardingService::kTimeScheduleKey, service))
        updateTimeLbl(static_cast<int>(service->getLeftSeconds()));
    service->setRewardLayer(this);
}

void RewardingLayer::unregisterFromService() {
    RewardingService* service = RewardingService::getInstance();
    // Another popup may have registered since, and its registration must survive this one's exit.
    // The check also makes a second call harmless, as when onExit follows hideReward.
    if (service->getRewardLayer() == this) service->removeRewardLayer();
}

void RewardingLayer::onEnter() {
    // The base call comes first, so the popup already counts as running when the service hears of
    // it.
    LayerColor::onEnter();
    // Registered only while on stage: a popup that left its scene gets no ticks and no gift.
    if (!closing) registerWithService();
    studio::AdsManager::setVisiable(studio::kTypeBannerAds, false);
}

void RewardingLayer::onExit() {
    // The service keeps a registered popup alive, so unregistering may drop the last reference
    // before the base onExit has run.
    RefGuard keep(this);
    unregisterFromService();
    LayerColor::onExit();
}

void RewardingLayer::setParentNode(Node* node, int z) {
    if (!node) return;
    // Leaving the old parent can drop the last reference; the guard carries the popup over to the
    // new one. When the parent is unchanged, nothing happens and z is not applied.
    RefGuard keep(this);
    if (getParent() == node) return;
    if (getParent()) removeFromParentAndCleanup(true);
    node->addChild(this, z);
}
