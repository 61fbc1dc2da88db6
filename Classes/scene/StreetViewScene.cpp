#include "scene/StreetViewScene.h"

#include <cstdio>

#include "action/ActionEase.h"
#include "action/ActionInterval.h"
#include "action/ActionProgress.h"
#include "action/Animate.h"
#include "app/SceneEnterController.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureDataManager.h"
#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "base/StringFormat.h"
#include "bridge/Analytics.h"
#include "common/GameData.h"
#include "common/GameHelper.h"
#include "common/UIButtonLayer.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "node/Animation.h"
#include "node/ProgressTimer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "particle/ParticleSystem.h"
#include "platform/UserDefault.h"
#include "pop/PopLayer.h"
#include "reward/RewardingLayer.h"
#include "reward/RewardingService.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

using namespace eng;
using eng::ui::ScrollView;
using eng::ui::Widget;
using studio::CMAudioUtil;
using studio::CMVisibleRect;

// Static, so it outlives the map objects: initScrollView reads it to choose the starting zoom, and
// onEnterTransitionDidFinish clears it when the first entry is complete.
bool StreetViewScene::m_bMapFirstIn = true;

namespace {
const bool kResets = eng::ResetRegistry::add(eng::ResetRegistry::Stage::Game, "StreetViewScene",
                                             [] { StreetViewScene::m_bMapFirstIn = true; });
}  // namespace

namespace {

// A missing picture still gives a node, so what hangs on it keeps a parent.
Sprite* pictureOrEmpty(const std::string& file) {
    if (Sprite* s = Sprite::create(file)) return s;
    return Sprite::create();
}

// By door index: where the door stands on its piece (door 5 on the sign of piece 6), its voice,
// and the title that says where it leads (the doors share one picture).
struct Door {
    Vec2 position;
    const char* voice;
    const char* title;
};
const Door kDoors[StreetViewScene::kDoorCount] = {
    {{410, 320}, "spa", "Spa"},      {{445, 440}, "makeup", "Makeup"}, {{425, 356}, "dressup", "Dress-up"},
    {{505, 330}, "mini1", "Hidden"}, {{510, 350}, "mini2", "Tiara"},   {{319, 168}, "photo", "Photo"},
    {{850, 324}, "", "Home"},
};
const Color4B kDoorTitleColor(27, 27, 27, 255);

// The first row of each piece's loop animations; pieces 6 and 7 have none of their own.
struct Loop {
    int piece;
    Vec2 position;
    int frames;
    float secondsPerFrame;
};
// initElements takes row i - 1 for piece i, so the rows must stay sorted by piece and cover 1 to 5
// without gaps. A loop lasts frames times secondsPerFrame: 3 x 0.5 = 1.5 seconds for piece 1.
const Loop kFirstLoops[] = {
    {1, {133, 599}, 3, 0.5f}, {2, {114, 813}, 4, 0.3f}, {3, {169, 793}, 2, 0.5f},
    {4, {505, 661}, 3, 0.5f}, {5, {480, 699}, 2, 0.5f},
};

// The sign swings about its top centre, five degrees each way, a second a swing.
void swing(Node* sign) {
    // The anchor is both the pivot of the rotation and the point that the position places, so the
    // positions the callers give are those of the top centre, although they set them before this
    // call.
    sign->setAnchorPoint(Vec2(0.5f, 1));
    // Starting at one end makes the first swing cover the same ten degrees as the later ones.
    sign->setRotation(5);
    sign->runAction(RepeatForever::create(Sequence::create(RotateTo::create(1, -5), RotateTo::create(1, 5))));
}

}  // namespace

StreetViewScene* StreetViewScene::create() {
    return createAutoreleased<StreetViewScene>();
}

Scene* StreetViewScene::createScene() {
    Scene* scene = Scene::create();
    StreetViewScene* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    scene->traceInit();
    return scene;
}

StreetViewScene::~StreetViewScene() {
    // The timer and the listener both hold lambdas that capture this, so both are taken down
    // before the object goes.
    unschedule(kRewardBtnSchedule);
    if (touchListener) {
        if (auto* d = Director::getInstance()->getEventDispatcher()) d->removeEventListener(touchListener);
        touchListener = nullptr;
    }
}

std::string StreetViewScene::doorVoice(int doorIndex) {
    // An index outside 0 to 6 gives an empty name instead of a read past the table.
    if (doorIndex < 0 || doorIndex >= kDoorCount) return "";
    return kDoors[doorIndex].voice;
}

std::string StreetViewScene::doorName(int doorIndex) {
    return format("map_door_%d", doorIndex);
}

bool StreetViewScene::init() {
    if (!CFLayer::init()) return false;
    // initScrollView creates mapNode, to which initElements adds its pieces, so these two calls
    // cannot change places.
    initScrollView();
    initElements();

    buttonLayer = UIButtonLayer::create(kBarLayout, true);
    if (buttonLayer) {
        buttonLayer->setPositionY(buttonLayer->getPositionY() - 30);
        addToUILayer(buttonLayer, 100, 0);
        buttonLayer->setDelegate([this](Ref* sender, Widget::TouchEventType type) {
            auto* widget = dynamic_cast<Node*>(sender);
            // Only the end of a touch on the reward button is acted on here. The button itself
            // goes along as the origin of the pop-up.
            if (type == Widget::TouchEventType::ENDED && widget &&
                widget->getName() == UIButtonLayer::kRewardButton)
                popRewardLayer(widget);
            return true;
        });
    }
    // Runs every 20 seconds under a key, by which the destructor cancels it. The bar is checked on
    // each tick because init carries on without one.
    schedule(
        [this](float) {
            if (buttonLayer) buttonLayer->playRewardBtnAnimate();
        },
        20.0f, kRewardBtnSchedule);

    // Only notes that the player has touched the map: the scroll view, doors and bar still get it.
    touchListener = EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](Touch*, Event*) {
        // The mark is not cleared again for this map object. It stops the first-visit tour from
        // scrolling back against the player.
        mapTouched = true;
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener,
                                                                                          getUILayer());
    return true;
}

void StreetViewScene::initScrollView() {
    addToBgLayer(studio::PopLayer::create(Color4B(90, 200, 229, 255)), 0, 0);

    const float scale = GameHelper::getInstance()->getScale();
    const Size visible = CMVisibleRect::getVisibleSize();
    scrollView = ScrollView::create();
    scrollView->setContentSize(visible);
    // mapNode is drawn at this same scale, so the inner width must be scaled too or the scroll
    // range would not match the street. At scale 1 it is 7240 - 10 = 7230. The last piece starts
    // at 6 x 996 = 5976, which leaves 1264 of the strip for it.
    scrollView->setInnerContainerSize(Size(kStripWidth * scale - 10, visible.height * scale));
    scrollView->setDirection(ScrollView::Direction::HORIZONTAL);
    scrollView->setClippingEnabled(false);
    scrollView->setScrollBarEnabled(false);
    scrollView->setIgnoreAnchorPointForPosition(false);
    scrollView->setAnchorPoint(Vec2(0, 0));
    CMVisibleRect::setPosition(scrollView, 0, 0, studio::kBorderLeft, studio::kBorderBottom);
    addToContentLayer(scrollView, 0, 0);

    mapNode = Node::create();
    mapNode->setIgnoreAnchorPointForPosition(false);
    mapNode->setAnchorPoint(Vec2(0, 0));
    mapNode->setPosition(Vec2(0, 0));
    scrollView->addChild(mapNode);

    starParticle = ParticleSystem::create(kStarParticle);
    if (starParticle) {
        // A duration of -1 means that the system emits without end.
        starParticle->setDuration(-1);
        CMVisibleRect::setPosition(starParticle, 320, 500);
        mapNode->addChild(starParticle, 8);
    }
    // Keeps the stars in the middle of the view while the street scrolls under them.
    ParticleSystem* star = starParticle;
    scrollView->addEventListener([this, star](Ref*, ScrollView::EventType type) {
        if (type != ScrollView::EventType::CONTAINER_MOVED || !star) return;
        // The container's x goes negative as the street scrolls left, and dividing by the scale
        // turns that distance into mapNode units. With a visible width of 640 and scale 1, x =
        // -1000 puts the stars at 320 + 1000 = 1320.
        float x = scrollView->getInnerContainerPosition().x;
        star->setPositionX(CMVisibleRect::getVisibleSize().width * 0.5f -
                           x / GameHelper::getInstance()->getScale());
    });

    // The first map starts enlarged and is zoomed out after the transition. Later ones start at
    // their final scale, because nothing zooms them afterwards.
    mapNode->setScale(m_bMapFirstIn ? kFirstVisitZoom : scale);
}

void StreetViewScene::initElements() {
    for (int i = 1; i <= kPieceCount; ++i) {
        const float x = (i - 1) * kPieceSpacing;
        Sprite* background = pictureOrEmpty(format("content/map/background/%d.jpg", i));
        background->setAnchorPoint(Vec2(0, 0));
        background->setPosition(x, 0);
        // Backgrounds get z-orders 6 down to 0 and foregrounds 15 down to 9, so where two
        // neighbours overlap the left one is on top. Every foreground lies above every background,
        // and the stars at 8 fall between the two groups.
        mapNode->addChild(background, 7 - i);

        Sprite* foreground = pictureOrEmpty(format("content/map/foreground/%d.png", i));
        foreground->setAnchorPoint(Vec2(0, 0));
        foreground->setPosition(x, 0);
        mapNode->addChild(foreground, 16 - i);
        // Pushed in piece order, so the index is the piece number minus one. A missing picture
        // still adds an entry, which keeps the fixed indexes in otherAnimations valid.
        foregroundPieces.push_back(foreground);

        if (i == 6) {
            addRainbow(background, Vec2(620, 809));
        } else if (i <= 5) {
            const Loop& loop = kFirstLoops[i - 1];
            addAnimation(loop.piece, loop.frames, loop.position, loop.secondsPerFrame, foreground);
        }
        // An x of 1127 is past the 996 spacing, so this rainbow stands over piece 4's stretch, at
        // 1992 + 1127 = 3119 on the street. As a child of piece 3's background (z 4) it still
        // draws above piece 4's background (z 3).
        if (i == 3) addRainbow(background, Vec2(1127, 770));
        // Piece 6's door rides on its swinging sign (otherAnimations); piece 7's is the home door.
        if (i != 6) {
            const int door = i == 7 ? 6 : i - 1;
            addEnterBtn(foreground, kDoors[door].position, door);
        }
    }
    // Must follow the loop, since it indexes the foreground pieces up to the seventh.
    otherAnimations();
}

void StreetViewScene::otherAnimations() {
    // Second copies of the loops of pieces 1 and 2, with the same frames, speed and height as
    // their kFirstLoops rows, only further right: x goes from 133 to 680 and from 114 to 782.
    addAnimation(1, 3, Vec2(680, 599), 0.5f, foregroundPieces[0]);
    addAnimation(2, 4, Vec2(782, 813), 0.3f, foregroundPieces[1]);

    Sprite* sign3 = pictureOrEmpty("content/map/foreground/3_3.png");
    sign3->setPosition(417, 541);
    foregroundPieces[2]->addChild(sign3);
    swing(sign3);

    // Sways about the point (146, 50) of its 214 x 169 picture, whose centre is (169, 793).
    Sprite* prop = pictureOrEmpty("content/map/foreground/3_4.png");
    // 146 / 214 = 0.682243 and 50 / 169 = 0.295858. Seen from the centre (107, 84.5), that point
    // is 39 to the right and 34.5 down, so the position is 169 + 39 = 208 and 793 - 34.5 = 758.5.
    // A change of pivot needs both lines recalculated.
    prop->setAnchorPoint(Vec2(0.682243f, 0.295858f));
    prop->setPosition(208, 758.5f);
    foregroundPieces[2]->addChild(prop);
    prop->setRotation(15);
    // One round takes 0.3 + 1 + 1 + 0.3 + 0.5 = 3.1 seconds. It ends at the 15 degrees it began
    // with, so the next round fades in without a jump.
    prop->runAction(RepeatForever::create(Sequence::create(FadeIn::create(0.3), RotateTo::create(1, -15),
                                                           RotateTo::create(1, 15), FadeOut::create(0.3),
                                                           DelayTime::create(0.5))));

    Sprite* still = pictureOrEmpty("content/map/foreground/5_3.png");
    still->setPosition(508, 524);
    foregroundPieces[4]->addChild(still, 10);

    Sprite* sign6 = pictureOrEmpty("content/map/foreground/6_3.png");
    sign6->setPosition(625, 728);
    foregroundPieces[5]->addChild(sign6);
    swing(sign6);
    // Both the loop and the door are children of the sign, so they swing with it and their
    // positions are in the sign's own space.
    addAnimation(6, 2, Vec2(323, 510), 0.5f, sign6);
    addEnterBtn(sign6, kDoors[5].position, 5);

    auto* data = ArmatureDataManager::getInstance();
    data->addArmatureFileInfo(kMapExport);
    if (Armature* armature = Armature::create("map_bg7")) {
        armature->setPosition(466, 738);
        foregroundPieces[6]->addChild(armature);
        armature->getAnimation()->playWithIndex(0);
    }
    // Drops the manager's entry once the armature has been made, to match the add above. greeting
    // does the same with its file.
    data->removeArmatureFileInfo(kMapExport);
}

void StreetViewScene::addAnimation(int piece, int frameCount, const Vec2& position, float secondsPerFrame,
                                   Node* parent) {
    if (!parent) return;
    // The sprite begins with the picture of frame 1 and keeps it if no Animate can be made. Frames
    // are named by piece and number, so piece 2 with 4 frames uses 2_1.png to 2_4.png.
    Sprite* sprite = pictureOrEmpty(format("content/map/foreground/%d_1.png", piece));
    sprite->setPosition(position);
    parent->addChild(sprite, 5);
    Animation* animation = Animation::create();
    for (int k = 1; k <= frameCount; ++k)
        animation->addSpriteFrameWithFile(format("content/map/foreground/%d_%d.png", piece, k));
    animation->setDelayPerUnit(secondsPerFrame);
    // The cast turns -1 into the largest unsigned value, which makes the loop endless in practice.
    animation->setLoops(static_cast<unsigned int>(-1));
    if (Animate* animate = Animate::create(animation)) sprite->runAction(animate);
}

void StreetViewScene::addRainbow(Node* parent, const Vec2& position) {
    if (!parent) return;
    ProgressTimer* rainbow = ProgressTimer::create(Sprite::create("content/map/foreground/rainbow.png"));
    rainbow->setType(ProgressTimer::Type::BAR);
    // A midpoint at the left edge and a change rate along x only let the picture fill from left to
    // right at its full height.
    rainbow->setMidpoint(Vec2(0, 0));
    rainbow->setBarChangeRate(Vec2(1, 0));
    rainbow->setPercentage(0);
    rainbow->setPosition(position);
    parent->addChild(rainbow);
    // A round takes 1.5 + 2 + 2 = 5.5 seconds: wait, fill, fade. The fade leaves the opacity at 0,
    // so the closing call must restore it or the following rounds would fill unseen. It empties
    // the bar as well, so nothing shows during the next wait.
    rainbow->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(1.5), EaseBackInOut::create(ProgressFromTo::create(2, 0, 100)),
                         FadeOut::create(2), CallFunc::create([rainbow] {
                             rainbow->setOpacity(255);
                             rainbow->setPercentage(0);
                         }))));
}

void StreetViewScene::addEnterBtn(Node* parent, const Vec2& position, int doorIndex) {
    if (!parent) return;
    ui::Button* door = ui::Button::create("content/map/diamond.png");
    door->setPosition(position);
    door->setTag(doorIndex);
    door->setName(doorName(doorIndex));
    if (doorIndex >= 0 && doorIndex < kDoorCount) {
        door->setTitleText(kDoors[doorIndex].title);
        door->setTitleFontSize(22);
        door->setTitleColor(kDoorTitleColor);
    }
    parent->addChild(door, 50);
    door->addTouchEventListener(
        [this](Ref* sender, Widget::TouchEventType type) { enterBtnClick(sender, type); });
    door->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(1.5, 1.5), ScaleTo::create(2, 1))));
}

void StreetViewScene::onEnter() {
    CFLayer::onEnter();
    CMAudioUtil::playBackGroundMusic(kMusic);
}

void StreetViewScene::onEnterTransitionDidFinish() {
    CFLayer::onEnterTransitionDidFinish();
    studio::Analytics::sendScreenEvent(kScreenName);
    // The later-visit check comes first: the first-visit branch below clears the flag it reads,
    // and this map object's first entry must not count as a later one.
    if (enterPending && !m_bMapFirstIn) {
        greeting();
        enterPending = false;
        // The street shows from its left end during the entry fade, then jumps to where it was left.
        scrollView->setInnerContainerPosition(GameData::getInstance()->getMapInnerPos());
        if (buttonLayer) buttonLayer->playEnterAction();
    }
    if (m_bMapFirstIn) {
        m_bMapFirstIn = false;
        if (buttonLayer) buttonLayer->playEnterAction();
        // The scrolls are calls, so the wait counts from the start of the right-hand scroll.
        mapNode->runAction(Sequence::create(ScaleTo::create(2, GameHelper::getInstance()->getScale()),
                                            CallFunc::create([this] { scrollView->scrollToRight(5, false); }),
                                            DelayTime::create(5.3), CallFunc::create([this] {
                                                // The 5.3 second wait leaves 0.3 seconds after the 5
                                                // second scroll. A touch noted by then cancels the
                                                // way back, so the street stays where the player has
                                                // it.
                                                if (!mapTouched) scrollView->scrollToLeft(16, true);
                                            })));
        greeting();
    }
}

void StreetViewScene::onExit() {
    // Saved on each exit whatever the route, so that the next map object can take the position up
    // after its own transition.
    GameData::getInstance()->setMapInnerPos(scrollView->getInnerContainerPosition());
    CFLayer::onExit();
}

bool StreetViewScene::onBackKeyDown() {
    SceneEnterController::getInstance()->dialogEnterHomeScene(nullptr);
    return true;
}

void StreetViewScene::greeting() {
    const int n = GameData::getInstance()->getModelId();
    CMAudioUtil::playEffect(format("sound/model/map/model%d.mp3", n), false);

    const std::string exportFile = format("studio/animation/home/model_%d/Velloran_model%d.ExportJson", n, n);
    auto* data = ArmatureDataManager::getInstance();
    data->addArmatureFileInfo(exportFile);
    // With no model chosen there is no such armature: the map goes on without a greeting figure.
    if (Armature* model = Armature::create(format("Velloran_model%d", n))) {
        CMVisibleRect::setPosition(model, 150, 100);
        addToContentLayer(model, 50, 0);
        model->getAnimation()->play("2");
        model->getAnimation()->setMovementEventCallFunc(
            [](Armature* armature, MovementEventType type, const std::string& movement) {
                // Movement "2" plays first and hands over to "1" when it completes. The name check
                // keeps the end of "1" from starting it again.
                if (type == MovementEventType::COMPLETE && movement == "2")
                    armature->getAnimation()->play("1");
            });
    }
    data->removeArmatureFileInfo(exportFile);
    // Outside the armature branch, so the reward check runs even when no model has been chosen.
    checkRewarding();
}

// Chooses between a pop-up, a pulsing button and nothing. Until the stored key is set, the pop-up
// depends on s_bRewardable; after that it depends on shouldRewading.
void StreetViewScene::checkRewarding() {
    RewardingService* service = RewardingService::getInstance();
    if (!service->needShowReward()) return;
    const bool shownBefore = UserDefault::getInstance()->getBoolForKey(kFirstDisplayKey, false);
    if (!shownBefore && SceneEnterController::s_bRewardable) {
        popRewardLayer(nullptr);
        return;
    }
    if (shownBefore && service->shouldRewading()) {
        popRewardLayer(nullptr);
        return;
    }
    // If shouldRewading holds here, the pop-up has not been shown before and s_bRewardable is
    // false, since the other combinations returned above. The button then pulses instead.
    if (!service->shouldRewading() || getUILayer()->getChildrenCount() == 0 || !buttonLayer) return;
    Node* root = buttonLayer->getRootNode();
    Node* reward = root ? root->findDescendantByName(UIButtonLayer::kRewardButton) : nullptr;
    if (!reward) return;
    // Clears whatever is already running on the button, so that two actions do not set its scale
    // at once.
    reward->stopAllActions();
    // The count is so large that the pulse lasts as long as the map is shown.
    auto* pulse = Sequence::create(ScaleTo::create(0.5, 1.05f), ScaleTo::create(0.5, 0.95f));
    reward->runAction(
        Sequence::create(Repeat::create(pulse, static_cast<unsigned int>(-2)), ScaleTo::create(0.25, 1)));
}

void StreetViewScene::popRewardLayer(Node* origin) {
    // The origin is null when checkRewarding opens the pop-up and is the tapped button when the
    // bar does.
    RewardingLayer* popup = RewardingLayer::showInNode(this, origin, true);
    if (!popup) return;
    // The visible origin is in world coordinates, while the pop-up is placed in this layer's
    // space.
    popup->setPosition(convertToNodeSpace(Director::getInstance()->getVisibleOrigin()));
    UserDefault* store = UserDefault::getInstance();
    // Reached only when a pop-up was really made, so a failed attempt does not use up the first
    // display. The flush follows at once, so the mark does not wait for a later save.
    if (!store->getBoolForKey(kFirstDisplayKey, false)) {
        store->setBoolForKey(kFirstDisplayKey, true);
        store->flush();
    }
}

void StreetViewScene::enterBtnClick(Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED) return;
    auto* door = dynamic_cast<Node*>(sender);
    if (!door) return;
    // Locked before the delay starts, because a second click during those 2.5 seconds would queue
    // a second route.
    GameHelper::getInstance()->lockScreen();
    // Without its per-frame update the view cannot go on scrolling by itself, so the door and its
    // burst keep their place during the wait.
    scrollView->unscheduleUpdate();
    CMAudioUtil::playEffect(kDoorSound, false);
    const int index = door->getTag();

    if (ParticleSystem* burst = ParticleSystem::create(kDoorParticle)) {
        burst->setDuration(kDoorDelay);
        burst->setAutoRemoveOnFinish(true);
        // The door's position is in its parent's space, so the burst must go to that same parent.
        // This also holds for door 5, whose parent is the swinging sign.
        burst->setPosition(door->getPosition());
        if (door->getParent()) door->getParent()->addChild(burst, 20);
    }
    CMAudioUtil::playEffect("sound/model/map/" + doorVoice(index) + ".mp3", false);
    // The callback captures just the index and enterDoor is static, so the change of scene uses no
    // member of this map.
    runAction(
        Sequence::create(DelayTime::create(kDoorDelay), CallFunc::create([index] { enterDoor(index); })));
}

void StreetViewScene::enterDoor(int doorIndex) {
    SceneEnterController* routes = SceneEnterController::getInstance();
    switch (doorIndex) {
        case 0:
            routes->enterSpaScene();
            break;
        case 1:
            routes->enterMakeupScene();
            break;
        case 2:
            routes->enterDressScene();
            break;
        case 3:
            routes->enterMini1Scene();
            break;
        case 4:
            routes->enterMini2Scene();
            break;
        case 5:
            routes->enterPhotoScene();
            break;
        case 6:
            routes->enterHomeScene();
            break;
        default:
            // Doors made by initElements and otherAnimations have tags 0 to 6, so this is reached
            // only by a door added without a case here.
            eng::log("StreetViewScene: no route for door %d", doorIndex);
            break;
    }
}
