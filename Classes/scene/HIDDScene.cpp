#include "scene/HIDDScene.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "action/ActionEase.h"
#include "action/ActionInterval.h"
#include "action/Animate.h"
#include "app/SceneEnterController.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureDataManager.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/StringFormat.h"
#include "bridge/Analytics.h"
#include "common/GameHelper.h"
#include "common/ScreenNames.h"
#include "common/UIButtonLayer.h"
#include "node/Animation.h"
#include "node/ClippingNode.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "node/SpriteFrame.h"
#include "particle/ParticleSystem.h"
#include "pop/PopDialog.h"
#include "pop/PopLayer.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"
#include "ui/Button.h"

using namespace eng;
using studio::CMAudioUtil;
using studio::CMVisibleRect;
using TouchType = CGSprite::TouchEventType;
using RectType = CGSprite::RectEventType;

namespace {

const char* const kTeacherExport = "studio/animation/teacher/teacher.ExportJson";
const char* const kFinishExport = "studio/animation/hidd/mini1.ExportJson";
const char* const kDialogLayout = "popup_minigame1.csb";

constexpr float kGuideRise = 400;
constexpr float kGuideRiseSeconds = 1.5f;
constexpr float kGuideLeaveSeconds = 1.0f;
constexpr float kTeacherWalk = 450;
constexpr float kTeacherSeconds = 1.0f;
constexpr int kDoorFrames = 6;
constexpr float kDoorFrameSeconds = 0.2f;
constexpr float kDoorOpenScale = 1.5f;
constexpr float kDoorOpenSeconds = 1.2f;
constexpr float kDoorCloseSeconds = 1.5f;
constexpr float kFlashlightDelay = 2.0f;

constexpr float kCloseDistance = 70;
constexpr float kFindHold = 0.6f;
constexpr float kArrowAfterTouch = 5.0f;
constexpr float kArrowAfterFind = 10.0f;
constexpr float kRouletteFrameSeconds = 0.15f;
constexpr float kDegreesPerRadian = 57.29578f;

const Vec2 kObjects[HIDDScene::kObjectCount] = {
    {179, 285}, {162, 76},  {379, 517}, {215, 620}, {479, 350},
    {117, 509}, {267, 276}, {442, 55},  {590, 369}, {289, 415},
};

// A missing picture still gives a node, so what hangs on it keeps a parent.
Sprite* pictureOrEmpty(const std::string& file) {
    if (Sprite* s = Sprite::create(file)) return s;
    return Sprite::create();
}

// The direction angle of a vector, in degrees counter-clockwise from +x.
float directionDegrees(const Vec2& v) {
    return std::atan2(v.y, v.x) * kDegreesPerRadian;
}

Animate* framesOf(const char* pattern, const std::vector<int>& numbers, float secondsPerFrame,
                  unsigned loops) {
    Animation* animation = Animation::create();
    for (int n : numbers) animation->addSpriteFrameWithFile(format(pattern, n));
    animation->setDelayPerUnit(secondsPerFrame);
    animation->setLoops(loops);
    return Animate::create(animation);
}

}  // namespace

Scene* HIDDScene::createScene() {
    HIDDScene* layer = create();
    Scene* scene = layer ? Scene::create() : nullptr;
    if (!scene) return nullptr;
    scene->addChild(layer);
    scene->traceInit();
    return scene;
}

HIDDScene* HIDDScene::create() {
    return createAutoreleased<HIDDScene>();
}

HIDDScene::~HIDDScene() {
    cancelSearchSchedules();
}

Vec2 HIDDScene::objectPosition(int i) {
    return i >= 0 && i < kObjectCount ? kObjects[i] : Vec2::ZERO;
}

bool HIDDScene::init() {
    if (!CFLayer::init()) return false;
    initGuidLayer();
    initGameLayer();
    buttonLayer = UIButtonLayer::create("btn_2.csb", true);
    if (buttonLayer) {
        buttonLayer->setPositionY(buttonLayer->getPositionY() - 30);
        addToUILayer(buttonLayer, 100);
        buttonLayer->setVisible(false);
    }
    return true;
}

void HIDDScene::initGuidLayer() {
    doorView = studio::PopLayer::create(Color4B(0, 0, 0, 0));
    addToUILayer(doorView, 100);

    Sprite* bg = pictureOrEmpty("content/hidd/mini_bg1.png");
    CMVisibleRect::setPosition(bg, 320, 480);
    doorView->addChild(bg, 0);

    doorLight = pictureOrEmpty("content/hidd/door_light.png");
    CMVisibleRect::setPosition(doorLight, 300, 465);
    doorView->addChild(doorLight, 5);

    door = CGSprite::create("content/hidd/door1.jpg");
    if (door) {
        CMVisibleRect::setPosition(door, 349.5f, 400.5f);
        doorView->addChild(door, 0, kDoorName);
        door->setDragAble(false);
        door->setTouchEventCallBack(
            [this](CGSprite* s, TouchType t, Touch* touch) { doorTouch(s, t, touch); });
    } else {
        log("HIDDScene: the door picture cannot be loaded; the room cannot be entered");
    }

    guideCard = pictureOrEmpty("content/hidd/guide_mini1.png");
    CMVisibleRect::setPosition(guideCard, 320, -400, studio::kBorderCenter, studio::kBorderBottom);
    doorView->addChild(guideCard, 10, kGuideName);

    auto* data = ArmatureDataManager::getInstance();
    data->addArmatureFileInfo(kTeacherExport);
    teacher = Armature::create("teacher");
    if (teacher) {
        teacher->setPosition(-330, 200);
        doorView->addChild(teacher, 15, kTeacherName);
    }
    data->removeArmatureFileInfo(kTeacherExport);

    guideLayer = studio::PopLayer::create(Color4B(0, 0, 0, 200));
    doorView->addChild(guideLayer, 5);
    guideLayer->setPopTouchCall([this] { guideTap(); });
}

void HIDDScene::initGameLayer() {
    Sprite* bg = pictureOrEmpty("content/hidd/mini_bg2.jpg");
    CMVisibleRect::setPosition(bg, 320, 480);
    addToBgLayer(bg, 0);

    Sprite* box = pictureOrEmpty("content/hidd/hint_box.png");
    box->setAnchorPoint(Vec2(1, 1));
    CMVisibleRect::setPosition(box, 12, 12, studio::kBorderRight, studio::kBorderTop);
    addToUILayer(box, 0);
    hintIcon = pictureOrEmpty("content/hidd/icon/1.png");
    hintIcon->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2 - 20);
    box->addChild(hintIcon);
    checkMark = pictureOrEmpty("content/hidd/get.png");
    checkMark->setPosition(0.75f * hintIcon->getContentSize().width,
                           0.25f * hintIcon->getContentSize().height);
    checkMark->setVisible(false);
    hintIcon->addChild(checkMark, 0, kCheckMarkName);

    ui::Button* map = ui::Button::create("content/hidd/public_btn_map.png");
    map->setName(kMapButtonName);
    map->setAnchorPoint(Vec2(0, 1));
    CMVisibleRect::setPosition(map, 12, 12, studio::kBorderLeft, studio::kBorderTop);
    addToUILayer(map, 0);
    map->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType t) { mapButton(sender, t); });

    searchLayer = Layer::create();
    addToContentLayer(searchLayer, 0);
}

void HIDDScene::onEnter() {
    CFLayer::onEnter();
    CMAudioUtil::playBackGroundMusic("sound/bg/home_bgm.mp3");
}

void HIDDScene::onEnterTransitionDidFinish() {
    // The layer kit has no step of its own here; the node's call only tells the children.
    CFLayer::onEnterTransitionDidFinish();
    studio::Analytics::sendScreenEvent(screen_names::kHiddenObject);
    if (!showGuide) return;
    showGuide = false;
    guideCard->runAction(Sequence::create(MoveBy::create(kGuideRiseSeconds, Vec2(0, kGuideRise)),
                                          CallFunc::create([this] { teacherWalkIn(); })));
    studio::Analytics::sendEvent("minigama1", "enter");
}

void HIDDScene::teacherWalkIn() {
    // A tap while the card was rising may have sent the guide away already.
    if (teacher) {
        teacher->runAction(MoveBy::create(kTeacherSeconds, Vec2(kTeacherWalk, 0)));
        teacher->getAnimation()->playWithIndex(0);
    }
    CMAudioUtil::playEffect("sound/model/minigame/mini1_start.mp3");
}

void HIDDScene::guideTap() {
    guideLayer->setPopTouchCall(nullptr);
    auto* away = CallFunc::create([this] { guideCardAway(); });
    if (teacher)
        teacher->runAction(Sequence::create(MoveBy::create(kTeacherSeconds, Vec2(-kTeacherWalk, 0)), away));
    else
        runAction(Sequence::create(DelayTime::create(kTeacherSeconds), away));
}

void HIDDScene::guideCardAway() {
    guideCard->runAction(Sequence::create(MoveBy::create(kGuideLeaveSeconds, Vec2(0, -kGuideRise)),
                                          CallFunc::create([this] { guideFinished(); })));
}

void HIDDScene::guideFinished() {
    if (teacher) {
        teacher->removeFromParent();
        teacher = nullptr;
    }
    guideLayer->setVisible(false);
    if (buttonLayer) {
        buttonLayer->setVisible(true);
        buttonLayer->playEnterAction();
    }
    doorLight->runAction(RepeatForever::create(
        Sequence::create(FadeOut::create(0.3), FadeIn::create(0.5), DelayTime::create(1))));
}

void HIDDScene::playDoor(int from, int to, void (HIDDScene::*done)()) {
    std::vector<int> frames;
    for (int n = from;; n += from < to ? 1 : -1) {
        frames.push_back(n);
        if (n == to) break;
    }
    Animate* animate = framesOf("content/hidd/door%d.jpg", frames, kDoorFrameSeconds, 1);
    door->runAction(Sequence::create(animate, CallFunc::create([this, done] { (this->*done)(); })));
}

void HIDDScene::doorTouch(CGSprite*, TouchType type, Touch*) {
    if (type != TouchType::BEGAN || !doorView->isVisible()) return;
    GameHelper::getInstance()->lockScreen();
    doorView->runAction(ScaleTo::create(kDoorOpenSeconds, kDoorOpenScale));
    CMAudioUtil::playEffect("sound/mini1_dooropen.mp3");
    playDoor(1, kDoorFrames, &HIDDScene::doorOpened);
}

void HIDDScene::doorOpened() {
    doorView->setVisible(false);
    if (buttonLayer) buttonLayer->setVisible(false);
    door->setVisible(false);
    GameHelper::getInstance()->unLockScreen();
    startGame();
    // The blink starts on a shown hole, so stopping it (a ring touch) leaves the hole shown.
    circle->runAction(Sequence::create(DelayTime::create(kFlashlightDelay),
                                       CallFunc::create([this] { flashlightOn(); }), Blink::create(1, 2)));
}

void HIDDScene::flashlightOn() {
    ring->setVisible(true);
    circle->setVisible(true);
    light->setVisible(true);
    CMAudioUtil::playEffect("sound/mini1_flashlight.mp3");
}

void HIDDScene::cancelSearchSchedules() {
    unschedule(ENG_SEL(HIDDScene::moveCircleBlink));
    unschedule(ENG_SEL(HIDDScene::showDirection));
    unschedule(ENG_SEL(HIDDScene::findThingCheck));
}

void HIDDScene::mapButton(Ref*, ui::Widget::TouchEventType type) {
    if (type != ui::Widget::TouchEventType::ENDED) return;
    CMAudioUtil::playEffect("sound/ui/button_shop_close.mp3");
    cancelSearchSchedules();
    GameHelper::getInstance()->lockScreen();
    // A find still being celebrated must not reach the emptied room nor start a finish: its
    // flying copy goes, and with it the check mark's sequence and the roulette stop.
    while (Node* flying = getUILayer()->getChildByName(kFlyingName)) flying->removeFromParent();
    checkMark->stopAllActions();
    searchLayer->removeAllChildren();
    circle = nullptr;
    ring = nullptr;
    arrow = nullptr;
    light = nullptr;
    checkMark->setVisible(false);
    hintIcon->stopAllActions();
    hintIcon->setScale(1);

    doorView->setVisible(true);
    door->setVisible(true);
    playDoor(kDoorFrames, 1, &HIDDScene::doorClosed);
    doorView->runAction(ScaleTo::create(kDoorCloseSeconds, 1));
}

void HIDDScene::doorClosed() {
    GameHelper::getInstance()->unLockScreen();
    if (buttonLayer) buttonLayer->setVisible(true);
}

bool HIDDScene::onBackKeyDown() {
    if (buttonLayer && buttonLayer->isVisible()) buttonLayer->playUIAction("out", false);
    SceneEnterController::getInstance()->enterMapScene();
    return true;
}

void HIDDScene::onExit() {
    CFLayer::onExit();
}

// --- the search ---

void HIDDScene::startGame() {
    foundCount = 0;
    arrowMode = false;
    mayCheck = true;
    addClippingNode();
    addThing();
    changeIconSprite(targets[0]);
    scheduleOnce(ENG_SEL(HIDDScene::moveCircleBlink),
                 static_cast<float>(GameHelper::getInstance()->getRandNum(6, 11)));
}

void HIDDScene::addClippingNode() {
    circle = pictureOrEmpty("content/hidd/circle.png");
    CMVisibleRect::setPosition(circle, 320, 480);
    circle->setVisible(false);
    ClippingNode* clip = ClippingNode::create(circle);
    clip->setInverted(true);
    clip->setAlphaThreshold(0.1f);
    clip->addChild(LayerColor::create(Color4B(0, 0, 0, 240)));
    searchLayer->addChild(clip, 10);

    ring = CGSprite::create("content/hidd/circle_dark.png");
    if (!ring) {
        // A ring without its picture still takes the target rectangles; it just cannot be seen.
        log("HIDDScene: the ring picture cannot be loaded");
        ring = CGSprite::create("content/hidd/circle.png");
    }
    CMVisibleRect::setPosition(ring, 320, 480);
    searchLayer->addChild(ring, 12, kRingName);
    // Set after the ring has entered: entering resets the response point.
    ring->setResponsePoint(Vec2(0.5f, 0.5f));
    ring->setDragPoint(Vec2(0.5f, 0.25f));
    ring->setCloseDistance(kCloseDistance);
    ring->setVisible(false);
    ring->setTouchEventCallBack([this](CGSprite* s, TouchType t, Touch* touch) { ringTouch(s, t, touch); });
    ring->setRectEventCallBack([this](CGSprite* s, int id, RectType t) { ringNearTarget(s, id, t); });

    arrow = pictureOrEmpty("content/hidd/direction.png");
    arrow->setPosition(ring->getContentSize().width / 2, ring->getContentSize().height / 2);
    arrow->setVisible(false);
    ring->addChild(arrow);

    light = pictureOrEmpty("content/hidd/light.png");
    light->setAnchorPoint(Vec2(0.5f, 0));
    CMVisibleRect::setPosition(light, 320, -30, studio::kBorderCenter, studio::kBorderBottom);
    light->setVisible(false);
    searchLayer->addChild(light, 15);
}

void HIDDScene::addThing() {
    int64_t seconds = 0, micros = 0;
    WallClock::now(&seconds, &micros);
    Random::seed(static_cast<long>(seconds));
    const int s = static_cast<int>(Random::next31() % (kObjectCount - kTargetCount + 1));
    targets.clear();
    for (int i = 0; i < kTargetCount; ++i) targets.push_back(s + i);
    for (int i = 0; i < kObjectCount; ++i) {
        Sprite* object = pictureOrEmpty(format("content/hidd/hided/%d.png", i));
        CMVisibleRect::setPosition(object, kObjects[i].x, kObjects[i].y);
        searchLayer->addChild(object, 6, format("hided%d", i));
        if (i >= s && i < s + kTargetCount) ring->addResponseRectByNode(object);
    }
}

void HIDDScene::ringTouch(CGSprite*, TouchType type, Touch*) {
    switch (type) {
        case TouchType::BEGAN:
            circle->setPosition(ring->getPosition());
            if (foundCount <= 4 && mayCheck) {
                unschedule(ENG_SEL(HIDDScene::showDirection));
                scheduleOnce(ENG_SEL(HIDDScene::showDirection), kArrowAfterTouch);
            }
            unschedule(ENG_SEL(HIDDScene::moveCircleBlink));
            circle->stopAllActions();
            ring->stopAllActions();
            circle->setScale(1);
            ring->setScale(1);
            break;
        case TouchType::MOVED: {
            circle->setPosition(ring->getPosition());
            light->setRotation(90 - directionDegrees(circle->getPosition() - light->getPosition()));
            Node* target = ring->getRectNodeById(0);
            if (arrowMode && foundCount <= 4 && target)
                arrow->setRotation(90 - directionDegrees(circle->getPosition() - target->getPosition()));
            break;
        }
        case TouchType::ENDED:
        case TouchType::CANCELED:
            unschedule(ENG_SEL(HIDDScene::showDirection));
            arrow->stopAllActions();
            arrow->setVisible(false);
            unschedule(ENG_SEL(HIDDScene::moveCircleBlink));
            scheduleOnce(ENG_SEL(HIDDScene::moveCircleBlink),
                         static_cast<float>(GameHelper::getInstance()->getRandNum(6, 11)));
            break;
        default:
            break;
    }
}

void HIDDScene::ringNearTarget(CGSprite*, int id, RectType type) {
    if (type == RectType::CLOSE && id == 0 && mayCheck)
        scheduleOnce(ENG_SEL(HIDDScene::findThingCheck), kFindHold);
    else if (type == RectType::CLOSE_LEAVE)
        unschedule(ENG_SEL(HIDDScene::findThingCheck));
}

void HIDDScene::moveCircleBlink(float) {
    for (Node* n : {static_cast<Node*>(circle), static_cast<Node*>(ring)})
        n->runAction(
            Repeat::create(Sequence::create(ScaleTo::create(0.5, 0.8f), ScaleTo::create(0.4, 1)), 2));
}

void HIDDScene::showDirection(float) {
    arrowMode = true;
    arrow->setVisible(true);
    arrow->runAction(Blink::create(1.2, 3));
}

void HIDDScene::findThingCheck(float) {
    mayCheck = false;
    ++foundCount;
    CMAudioUtil::playEffect("sound/ui/magic.mp3");
    auto* target = dynamic_cast<Sprite*>(ring->getRectNodeById(0));
    if (!target) return;

    Sprite* copy = nullptr;
    if (SpriteFrame* frame = target->getSpriteFrame()) copy = Sprite::createWithSpriteFrame(frame);
    if (!copy) copy = Sprite::create();
    copy->setPosition(target->getPosition());
    addToUILayer(copy, 5);
    copy->setName(kFlyingName);
    copy->setTexture(format("content/hidd/finded/%d.png", targets[foundCount - 1]));
    target->removeFromParent();

    if (ParticleSystem* trail = ParticleSystem::create("particle/hidd_find.plist")) {
        trail->setPosition(copy->getContentSize().width / 2, copy->getContentSize().height / 2);
        trail->setDuration(2);
        trail->setAutoRemoveOnFinish(true);
        copy->addChild(trail, 5);
    }
    const Size icon = hintIcon->getContentSize();
    const Vec2 box = hintIcon->convertToWorldSpace(Vec2(icon.width / 2, icon.height / 2));
    copy->runAction(Sequence::create(ScaleTo::create(0.5, 1.4f), ScaleTo::create(0.5, 0.9f),
                                     MoveBy::create(0.3, Vec2(0, -40)),
                                     EaseSineIn::create(MoveTo::create(0.6, box)), RemoveSelf::create(),
                                     CallFunc::create([this] { foundMark(); })));

    ring->removeRectById(0);
    arrow->stopAllActions();
    arrow->setVisible(false);
    unschedule(ENG_SEL(HIDDScene::showDirection));
    scheduleOnce(ENG_SEL(HIDDScene::showDirection), kArrowAfterFind);
}

void HIDDScene::foundMark() {
    checkMark->setScale(0);
    checkMark->setVisible(true);
    CMAudioUtil::playEffect(Random::next31() % 2 == 1 ? "sound/model/minigame/mini1_welldone.mp3"
                                                      : "sound/model/minigame/mini1_goodjob.mp3");
    if (ParticleSystem* burst = ParticleSystem::create("particle/hidd_get.plist")) {
        burst->setPosition(hintIcon->getContentSize().width / 2, hintIcon->getContentSize().height / 2);
        burst->setDuration(1);
        burst->setAutoRemoveOnFinish(true);
        hintIcon->addChild(burst, 5);
    }
    checkMark->runAction(Sequence::create(ScaleTo::create(1, 1.2f), ScaleTo::create(0.5, 1),
                                          DelayTime::create(1),
                                          CallFunc::create([this] { nextTargetOrFinish(); })));
}

void HIDDScene::nextTargetOrFinish() {
    if (foundCount == kTargetCount) {
        finishGame();
        return;
    }
    checkMark->setVisible(false);
    changeIconSprite(targets[foundCount]);
}

void HIDDScene::changeIconSprite(int target) {
    CMAudioUtil::playEffect("sound/mini1_objects.mp3");
    Animate* roulette = framesOf("content/hidd/icon/%d.png", targets, kRouletteFrameSeconds, 2);
    hintIcon->runAction(Sequence::create(
        roulette, CallFunc::create([this, target] { showTargetIcon(target); }), ScaleTo::create(0.3, 1.4f),
        ScaleTo::create(0.3, 1), CallFunc::create([this] { recheckClose(); })));
}

void HIDDScene::showTargetIcon(int target) {
    mayCheck = true;
    ring->clearCloseJudge();
    hintIcon->setTexture(format("content/hidd/icon/%d.png", target));
}

void HIDDScene::recheckClose() {
    ring->checkRectCloseEvent();
}

// --- the finish ---

void HIDDScene::finishGame() {
    auto* layer = studio::PopLayer::create(Color4B(0, 0, 0, 200));
    addToUILayer(layer, 5);
    auto* data = ArmatureDataManager::getInstance();
    data->addArmatureFileInfo(kFinishExport);
    if (Armature* finish = Armature::create("mini1")) {
        CMVisibleRect::setPosition(finish, 320, 480);
        layer->addChild(finish);
        finish->getAnimation()->playWithIndex(0);
        finish->getAnimation()->setMovementEventCallFunc(
            [this](Armature* a, MovementEventType t, const std::string&) {
                finishDialog(a, static_cast<int>(t));
            });
    } else {
        // Without the armature no completion comes: the dialog opens at once.
        log("HIDDScene: the finish armature \"mini1\" cannot be made");
        finishDialog(nullptr, static_cast<int>(MovementEventType::COMPLETE));
    }
    data->removeArmatureFileInfo(kFinishExport);
    CMAudioUtil::playEffect("sound/model/minigame/mini1_congrates.mp3");
    CMAudioUtil::playEffect("sound/mini1_finish.mp3");
}

void HIDDScene::finishDialog(Armature*, int movementEvent) {
    if (movementEvent != static_cast<int>(MovementEventType::COMPLETE)) return;
    studio::PopDialog::showInNode(
        this, "text1", [this] { finishToMap(); }, nullptr, [this] { finishToTiara(); }, kDialogLayout);
}

void HIDDScene::finishToMap() {
    studio::Analytics::sendEvent("minigame1End", "enterMap");
    SceneEnterController::getInstance()->enterMapScene();
}

void HIDDScene::finishToTiara() {
    studio::Analytics::sendEvent("minigame1End", "enterMinigame2");
    SceneEnterController::getInstance()->enterMini2Scene();
}
