#include "scene/DesignCrownScene.h"

#include "action/ActionEase.h"
#include "action/ActionInterval.h"
#include "action/ActionProgress.h"
#include "app/SceneEnterController.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "base/Log.h"
#include "base/StringFormat.h"
#include "bridge/AdsManager.h"
#include "bridge/Analytics.h"
#include "bridge/FileUtility.h"
#include "bridge/RuntimePermissionManager.h"
#include "common/GameData.h"
#include "common/GameHelper.h"
#include "common/ScreenNames.h"
#include "common/UIButtonLayer.h"
#include "director/Director.h"
#include "grid/GridView.h"
#include "node/Layer.h"
#include "node/ProgressTimer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "node/SpriteFrame.h"
#include "particle/ParticleSystem.h"
#include "pop/PopDialog.h"
#include "pop/PopLayer.h"
#include "render/RenderTexture.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/LayoutReader.h"
#include "ui/Timeline.h"

using namespace eng;
using eng::ui::Widget;
using studio::CMAudioUtil;
using studio::CMVisibleRect;
using studio::PopLayer;

namespace {

// The category check boxes, category keys and asset folders, in this order.
const std::string cbxName[] = {"center", "accessory", "decoration", "cushion"};
const char* const kScreenName = screen_names::kTiara;

const char* const kLayout = "minigame2_2.csb";
const char* const kBarLayout = "btn_2.csb";
const char* const kButtonSound = "sound/ui/button_common2.mp3";
const char* const kChime = "sound/ui/magic.mp3";
const char* const kPutParticle = "particle/mini2_put.plist";
const char* const kDoneParticle = "particle/mini2_done.plist";
const char* const kTeacherExport = "studio/animation/teacher/teacher.ExportJson";

constexpr float kCardSeconds = 1.5f;
constexpr float kCardRise = 400;
constexpr float kTeacherSeconds = 1.0f;
constexpr float kTeacherWalk = 450;
constexpr float kHomeSeconds = 0.3f;
constexpr float kStepSeconds = 0.5f;
constexpr float kColourDelay = 0.5f;
constexpr float kColourSeconds = 2.2f;
constexpr float kMarkerSeconds = 2.0f;
constexpr float kSweepSeconds = 0.5f;

// A picture that cannot be loaded still gives a node, so what hangs on it keeps a parent.
Sprite* pictureOrEmpty(const std::string& file) {
    if (Sprite* s = Sprite::create(file)) return s;
    log("DesignCrownScene: the picture \"%s\" cannot be loaded", file.c_str());
    return Sprite::create();
}

Vec2 halfSize(const Node* node) {
    return Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2);
}

// The two-step pulse of the next button.
FiniteTimeAction* pulse() {
    return Sequence::create(ScaleTo::create(0.75, 1.2f), ScaleTo::create(0.75, 1.0f));
}

bool touchEnded(Widget::TouchEventType type) {
    return type == Widget::TouchEventType::ENDED;
}

}  // namespace

Scene* DesignCrownScene::createScene() {
    DesignCrownScene* layer = create();
    Scene* scene = layer ? Scene::create() : nullptr;
    if (!scene) return nullptr;
    scene->addChild(layer);
    scene->traceInit();
    return scene;
}

DesignCrownScene* DesignCrownScene::create() {
    return createAutoreleased<DesignCrownScene>();
}

DesignCrownScene::~DesignCrownScene() {
    for (auto& entry : iconCache)
        for (Node* icon : entry.second) icon->release();
}

Vec2 DesignCrownScene::crownButtonPosition(int i) {
    return Vec2(108 + 160 * (i % 3), 120 + 150 * (i / 3));
}

bool DesignCrownScene::init() {
    if (!initWithCSBFile(kLayout)) {
        log("DesignCrownScene: the layout \"%s\" cannot be loaded", kLayout);
        return false;
    }
    initGuidLayer();
    if (_root) _root->setVisible(false);
    buttonLayer = UIButtonLayer::create(kBarLayout, true);
    if (buttonLayer) {
        buttonLayer->setPositionY(buttonLayer->getPositionY() - 30);
        addToUILayer(buttonLayer, 100);
        buttonLayer->setVisible(false);
    }
    return true;
}

void DesignCrownScene::initGuidLayer() {
    introLayer = PopLayer::create(Color4B(0, 0, 0, 0));
    introLayer->setName("intro");
    addToUILayer(introLayer, 100);

    Sprite* bg = pictureOrEmpty("content/designcrown/minigame2_bg1.jpg");
    CMVisibleRect::setPosition(bg, 320, 480);
    introLayer->addChild(bg);

    arrows = pictureOrEmpty("content/designcrown/arrows.png");
    arrows->setName("arrows");
    CMVisibleRect::setPosition(arrows, 320, 670);
    introLayer->addChild(arrows);

    light = CGSprite::create("content/designcrown/bg1_light.png");
    if (light) {
        light->setName("light");
        CMVisibleRect::setPosition(light, 330, 539);
        light->setDragAble(false);
        light->setTouchEventCallBack(
            [this](CGSprite* s, CGSprite::TouchEventType t, Touch*) { lightTouchCall(s, t); });
        introLayer->addChild(light);
    } else {
        log("DesignCrownScene: the light cannot be made; no crown can be chosen");
    }

    guideCard = pictureOrEmpty("content/designcrown/guide_mini2.png");
    CMVisibleRect::setPosition(guideCard, 320, -400, studio::kBorderCenter, studio::kBorderBottom);
    guideCard->setName("guid");
    introLayer->addChild(guideCard, 10);

    auto* data = ArmatureDataManager::getInstance();
    if (data->addArmatureFileInfo(kTeacherExport)) {
        teacher = Armature::create("teacher");
        data->removeArmatureFileInfo(kTeacherExport);
    }
    if (teacher) {
        teacher->setPosition(Vec2(-330, 200));
        teacher->setName("teacher");
        introLayer->addChild(teacher, 15);
    } else {
        log("DesignCrownScene: the teacher cannot be made; the guide goes on without her");
    }

    darkLayer = PopLayer::create(Color4B(0, 0, 0, 200));
    darkLayer->setName("guide_dark");
    darkLayer->setPopTouchCall([this] { guideTap(); });
    introLayer->addChild(darkLayer, 5);
}

void DesignCrownScene::onEnter() {
    StudioLayer::onEnter();
    CMAudioUtil::playBackGroundMusic("sound/bg/mini2_bgm.mp3");
}

void DesignCrownScene::onEnterTransitionDidFinish() {
    studio::Analytics::sendScreenEvent(kScreenName);
    if (!showGuide) return;
    showGuide = false;
    guideCard->runAction(Sequence::create(MoveBy::create(kCardSeconds, Vec2(0, kCardRise)),
                                          CallFunc::create([this] { guideStart(); })));
    studio::Analytics::sendEvent("minigama2", "enter");
}

void DesignCrownScene::onExit() {
    // A result that comes after the scene has left must not reach it.
    if (askedPermission) {
        studio::RuntimePermissionManager::getInstance()->onPermissionGrantedResult = nullptr;
        askedPermission = false;
    }
    StudioLayer::onExit();
}

bool DesignCrownScene::onBackKeyDown() {
    if (buttonLayer && buttonLayer->isVisible()) buttonLayer->playUIAction("out", false);
    SceneEnterController::getInstance()->enterMapScene();
    return true;
}

void DesignCrownScene::guideStart() {
    if (!teacher) {
        CMAudioUtil::playEffect("sound/model/minigame/mini2_start.mp3", false);
        return;
    }
    teacher->runAction(MoveBy::create(kTeacherSeconds, Vec2(kTeacherWalk, 0)));
    teacher->getAnimation()->playWithIndex(0, -1, -1);
    CMAudioUtil::playEffect("sound/model/minigame/mini2_start.mp3", false);
}

void DesignCrownScene::guideTap() {
    // Later touches do nothing here.
    darkLayer->setPopTouchCall(nullptr);
    if (teacher)
        teacher->runAction(Sequence::create(MoveBy::create(kTeacherSeconds, Vec2(-kTeacherWalk, 0)),
                                            CallFunc::create([this] { cardStep(); })));
    else
        runAction(
            Sequence::create(DelayTime::create(kTeacherSeconds), CallFunc::create([this] { cardStep(); })));
}

void DesignCrownScene::cardStep() {
    guideCard->runAction(Sequence::create(MoveBy::create(kCardSeconds, Vec2(0, -kCardRise)),
                                          CallFunc::create([this] { lightStep(); })));
}

void DesignCrownScene::lightStep() {
    if (teacher) {
        teacher->removeFromParent();
        teacher = nullptr;
    }
    darkLayer->setVisible(false);
    if (buttonLayer) {
        buttonLayer->setVisible(true);
        buttonLayer->playEnterAction();
    }
    if (light)
        light->runAction(RepeatForever::create(
            Sequence::create(FadeOut::create(0.3), FadeIn::create(0.5), DelayTime::create(1.0))));
    arrows->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.3, Vec2(0, -50)), MoveBy::create(0.75, Vec2(0, 50)))));
}

void DesignCrownScene::lightTouchCall(CGSprite*, CGSprite::TouchEventType event) {
    if (event != CGSprite::TouchEventType::BEGAN || !introLayer->isVisible()) return;
    if (buttonLayer) buttonLayer->setVisible(false);
    CMAudioUtil::playEffect(kButtonSound, false);

    crownPopup = PopLayer::create(Color4B(0, 0, 0, 200));
    crownPopup->setName("crown_popup");
    introLayer->addChild(crownPopup, 50);
    Sprite* box = pictureOrEmpty("content/designcrown/popup_box.png");
    box->setName("crown_box");
    CMVisibleRect::setPosition(box, 320, 480);
    crownPopup->addChild(box);
    for (int i = 0; i < kCrownCount; ++i) {
        auto* button = ui::Button::create(format("content/designcrown/tiara/tiara_%d.png", i + 1));
        if (!button) {
            log("DesignCrownScene: crown button %d cannot be made", i + 1);
            continue;
        }
        button->setPosition(crownButtonPosition(i));
        button->setTag(i + 1);
        button->setName(format("crown_%d", i + 1));
        button->addTouchEventListener([this](Ref* s, Widget::TouchEventType t) { crownTouchCall(s, t); });
        box->addChild(button);
    }
}

void DesignCrownScene::crownTouchCall(Ref* sender, Widget::TouchEventType type) {
    auto* button = dynamic_cast<ui::Button*>(sender);
    // A second finger on another crown while the first choice runs is ignored.
    if (!touchEnded(type) || !button || busy) return;
    busy = true;
    crownId = button->getTag();
    GameHelper::getInstance()->lockScreen();
    button->setLocalZOrder(10);
    CMAudioUtil::playEffect(kChime, false);
    playParticle(kPutParticle, halfSize(button), button, true);
    button->runAction(Sequence::create(ScaleTo::create(0.5, 1.3f), ScaleTo::create(0.5, 1.0f),
                                       DelayTime::create(0.5), CallFunc::create([this] {
                                           GameHelper::getInstance()->unLockScreen();
                                           // Takes the button running this step with it.
                                           if (crownPopup) crownPopup->removeFromParent();
                                           crownPopup = nullptr;
                                           introLayer->setVisible(false);
                                           busy = false;
                                           initGameLayer();
                                       })));
}

void DesignCrownScene::playParticle(const std::string& file, Vec2 position, Node* parent, bool withSound) {
    if (withSound) CMAudioUtil::playEffect(kChime, false);
    addParticle(file, position, parent, 5);
}

void DesignCrownScene::addParticle(const std::string& file, Vec2 position, Node* parent, int depth) {
    if (!parent) return;
    ParticleSystem* particle = ParticleSystem::create(file);
    if (!particle) return;
    // Named after its file, so that a dump tells the bursts apart.
    particle->setName(file);
    particle->setPosition(position);
    particle->setDuration(1);
    particle->setAutoRemoveOnFinish(true);
    parent->addChild(particle, depth);
}

// --- the game layer ---

void DesignCrownScene::initGameLayer() {
    stage = kColour;
    gameLayer = Layer::create();
    gameLayer->setName("game");
    addToContentLayer(gameLayer, 0);

    Sprite* bg = pictureOrEmpty("content/designcrown/bg.jpg");
    CMVisibleRect::setPosition(bg, 320, 480);
    gameLayer->addChild(bg, 0);

    Sprite* cushion = pictureOrEmpty("content/designcrown/cushion/1.png");
    cushion->setName("cushion");
    CMVisibleRect::setPosition(cushion, 320, 400);
    gameLayer->addChild(cushion, 0);

    tiara = pictureOrEmpty(format("content/designcrown/tiara/%d/1_1.png", crownId));
    tiara->setName("tiara");
    CMVisibleRect::setPosition(tiara, 320, 500);
    gameLayer->addChild(tiara, 0);

    tray = pictureOrEmpty("content/designcrown/tray.png");
    tray->setName("tray");
    CMVisibleRect::setPosition(tray, 320, 0, studio::kBorderCenter, studio::kBorderBottom);
    gameLayer->addChild(tray, 0);

    Sprite* bar = pictureOrEmpty("content/designcrown/progress_bar.png");
    bar->setName("progress_bg");
    bar->setAnchorPoint(Vec2(0, 0.5f));
    CMVisibleRect::setPosition(bar, 25, 480, studio::kBorderLeft, studio::kBorderCenter);
    gameLayer->addChild(bar, 50);
    progressTimer = ProgressTimer::create(pictureOrEmpty("content/designcrown/progress_sroll.png"));
    progressTimer->setName("progress");
    progressTimer->setType(ProgressTimer::Type::BAR);
    progressTimer->setMidpoint(Vec2(0, 0));
    progressTimer->setBarChangeRate(Vec2(0, 1));
    progressTimer->setPercentage(0);
    progressTimer->setPosition(halfSize(bar));
    bar->addChild(progressTimer);
    progressMarker = pictureOrEmpty("content/designcrown/progress_tiara.png");
    progressMarker->setName("progress_marker");
    progressMarker->setPosition(Vec2(15.5f, 0));
    bar->addChild(progressMarker);

    auto* back = ui::Button::create("content/designcrown/public_btn_back.png");
    if (back) {
        back->setName("game_btn_back");
        back->setAnchorPoint(Vec2(0, 1));
        CMVisibleRect::setPosition(back, 12, 12, studio::kBorderLeft, studio::kBorderTop);
        back->addTouchEventListener([this](Ref* s, Widget::TouchEventType t) { backClick(s, t); });
        gameLayer->addChild(back, 50);
    }
    nextButton = ui::Button::create("content/designcrown/public_btn_next.png");
    if (nextButton) {
        nextButton->setName("game_btn_next");
        nextButton->setAnchorPoint(Vec2(0.5f, 0.5f));
        CMVisibleRect::setPosition(nextButton, 12, 12, studio::kBorderRight, studio::kBorderTop);
        nextButton->addTouchEventListener([this](Ref* s, Widget::TouchEventType t) { nextClick(s, t); });
        gameLayer->addChild(nextButton, 50);
        pulseNext();
        nextButton->setVisible(false);
    } else {
        log("DesignCrownScene: the next button cannot be made; the stages cannot go on");
    }

    Sprite* hand = pictureOrEmpty("content/designcrown/hand.png");
    hand->setName("hand");
    hand->setPosition(Vec2(170, 135));
    tray->addChild(hand, 20);
    const Size visible = Director::getInstance()->getVisibleSize();
    hand->runAction(Sequence::create(
        MoveBy::create(1, Vec2(0.25f * visible.width, 0.35f * visible.height)), Place::create(Vec2(170, 135)),
        MoveBy::create(1, Vec2(0.25f * visible.width, 0.30f * visible.height)), RemoveSelf::create()));
    goToPage(false);
}

void DesignCrownScene::pulseNext() {
    if (!nextButton) return;
    nextButton->stopAllActions();
    nextButton->runAction(RepeatForever::create(pulse()));
}

void DesignCrownScene::showNext() {
    if (nextButton) nextButton->setVisible(true);
}

void DesignCrownScene::backClick(Ref*, Widget::TouchEventType type) {
    if (!touchEnded(type) || busy) return;
    CMAudioUtil::playEffect(kButtonSound, false);
    --stage;
    if (nextButton) nextButton->setVisible(false);
    switch (stage) {
        case kChoice:
            // The back button goes with the layer; the widget holds itself through its callback.
            gameLayer->removeFromParent();
            gameLayer = nullptr;
            tiara = tray = progressMarker = nullptr;
            progressTimer = nullptr;
            nextButton = nullptr;
            introLayer->setVisible(true);
            if (buttonLayer) buttonLayer->setVisible(true);
            break;
        case kColour:
        case kDrill:
        case kTowel:
            goToPage(true);
            break;
        case kPolish:
            goToPage(false);
            leaveDecration();
            pulseNext();
            break;
        default:
            break;
    }
}

void DesignCrownScene::nextClick(Ref*, Widget::TouchEventType type) {
    if (!touchEnded(type) || busy || stage >= kPhoto) return;
    CMAudioUtil::playEffect(kButtonSound, false);
    ++stage;
    if (nextButton) nextButton->setVisible(false);
    switch (stage) {
        case kDrill:
        case kTowel:
        case kPolish:
            goToPage(true);
            break;
        case kDecoration:
            goToPage(false);
            initDecration();
            if (nextButton) {
                nextButton->setVisible(true);
                nextButton->stopAllActions();
                nextButton->setScale(1.0f);
            }
            break;
        case kPhoto:
            initPhotoLayer();
            if (buttonLayer) buttonLayer->playEnterAction();
            CMAudioUtil::playEffect(
                format("sound/model/minigame/mini2_show%d.mp3", GameHelper::getInstance()->getRandNum(1, 2)),
                false);
            break;
        default:
            break;
    }
}

void DesignCrownScene::resetProgress() {
    // A progress step still running would carry on past the reset.
    progressTimer->stopAllActions();
    progressMarker->stopAllActions();
    progressTimer->setPercentage(0);
    progressMarker->setPositionY(0);
}

void DesignCrownScene::goToPage(bool animated) {
    if (!gameLayer) return;
    resetProgress();
    tiara->removeAllChildren();
    if (!animated) {
        buildPage();
        return;
    }
    busy = true;
    auto swap = CallFunc::create([this] {
        tray->removeAllChildren();
        tray->setVisible(false);
        // Tools take their parent's world origin when they enter: build at the rest height.
        tray->setPositionY(tray->getPositionY() + kSwapDrop);
        buildPage();
        tray->setPositionY(tray->getPositionY() - kSwapDrop);
        tray->setVisible(true);
    });
    tray->runAction(Sequence::create(MoveBy::create(kSwapSeconds, Vec2(0, -kSwapDrop)), swap,
                                     MoveBy::create(kSwapSeconds, Vec2(0, kSwapDrop)),
                                     CallFunc::create([this] { busy = false; })));
}

Vec2 DesignCrownScene::tiaraCentre() const {
    return halfSize(tiara);
}

void DesignCrownScene::setTiaraPicture(const std::string& file) {
    if (Texture2D* texture = TextureCache::getInstance()->addImage(file))
        tiara->setTexture(texture);
    else
        log("DesignCrownScene: the crown picture \"%s\" cannot be loaded", file.c_str());
}

Sprite* DesignCrownScene::addTiaraChild(const std::string& name, const std::string& file, int depth,
                                        int opacity) {
    Sprite* s = pictureOrEmpty(file);
    s->setName(name);
    s->setPosition(tiaraCentre());
    s->setOpacity(static_cast<uint8_t>(opacity));
    tiara->addChild(s, depth);
    return s;
}

void DesignCrownScene::buildPage() {
    switch (stage) {
        case kColour:
            setTiaraPicture(format("content/designcrown/tiara/%d/1.png", crownId));
            makeTool("content/designcrown/brush_1.png", Vec2(170, 135), Vec2(0.14f, 0.7f), 20, "sliver");
            makeTool("content/designcrown/brush_2.png", Vec2(450, 135), Vec2(0.14f, 0.7f), 20, "gold");
            addTiaraChild("dirty", format("content/designcrown/tiara/%d/dirty.png", crownId), 15, 255);
            break;
        case kDrill: {
            setTiaraPicture(format("content/designcrown/tiara/%d/%d_1.png", crownId, colorId));
            Sprite* box = pictureOrEmpty("content/designcrown/tiara_box.png");
            box->setName("tiaraicon_bg");
            box->setPosition(Vec2(tiara->getContentSize().width / 2, 360));
            box->setVisible(false);
            Sprite* icon = pictureOrEmpty(format("content/designcrown/tiara/tiara_%d.png", crownId));
            icon->setPosition(halfSize(box));
            box->addChild(icon);
            tiara->addChild(box, 0);
            addTiaraChild("trashy", format("content/designcrown/tiara/%d/trashy%d.png", crownId, colorId), 0,
                          0);
            addTiaraChild("crack", format("content/designcrown/tiara/%d/crack.png", crownId), 0, 0);
            addTiaraChild("dirty", format("content/designcrown/tiara/%d/dirty.png", crownId), 0, 255);
            makeTool("content/designcrown/drill.png", Vec2(300, 135), Vec2(0.1f, 0.54f), 40, "");
            break;
        }
        case kTowel:
            setTiaraPicture(format("content/designcrown/tiara/%d/%d_5.png", crownId, colorId));
            addTiaraChild("trashy", format("content/designcrown/tiara/%d/trashy%d.png", crownId, colorId), 0,
                          255);
            addTiaraChild("dirty", format("content/designcrown/tiara/%d/dirty.png", crownId), 0, 255);
            addTiaraChild("crack", format("content/designcrown/tiara/%d/crack.png", crownId), 0, 255);
            makeTool("content/designcrown/towel_s.png", Vec2(300, 135), Vec2(0.7f, 0.5f), 20, "");
            break;
        case kPolish: {
            tray->setVisible(true);
            if (Node* bar = gameLayer->getChildByName("progress_bg")) bar->setVisible(true);
            setTiaraPicture(format("content/designcrown/tiara/%d/%d_5.png", crownId, colorId));
            addTiaraChild("lightCrown", format("content/designcrown/tiara/%d/%d_6.png", crownId, colorId), 0,
                          0);
            addTiaraChild("crack", format("content/designcrown/tiara/%d/crack.png", crownId), 0, 255);
            Sprite* stand = pictureOrEmpty("content/designcrown/polish_brush_s.png");
            stand->setPosition(Vec2(300, 135));
            tray->addChild(stand);
            makeTool("content/designcrown/polish_brush_u.png", Vec2(300, 135), Vec2(0.59f, 0.84f), 20, "");
            break;
        }
        case kDecoration:
            tray->removeAllChildren();
            tray->setVisible(false);
            if (Node* bar = gameLayer->getChildByName("progress_bg")) bar->setVisible(false);
            setTiaraPicture(format("content/designcrown/tiara/%d/%d_6.png", crownId, colorId));
            break;
        default:
            break;
    }
}

void DesignCrownScene::makeTool(const std::string& file, Vec2 origin, Vec2 responsePoint, int responseCount,
                                const std::string& data) {
    tiara->setTag(0);
    CGSprite* tool = CGSprite::create(file);
    if (!tool) {
        log("DesignCrownScene: the tool \"%s\" cannot be made", file.c_str());
        return;
    }
    // Named after its picture, for scripts and dumps.
    std::string name = file.substr(file.rfind('/') + 1);
    tool->setName(name.substr(0, name.rfind('.')));
    tool->setPosition(origin);
    tray->addChild(tool);
    tool->setTouchEventCallBack(
        [this](CGSprite* s, CGSprite::TouchEventType t, Touch* touch) { toolTouchCall(s, t, touch); });
    tool->setOriginPos(origin);
    tool->setResponsePoint(responsePoint);
    tool->setData(data);
    tool->setResponsCount(responseCount);
    tool->removeAllRect();
    tool->addResponseRectByNode(tiara);
    tool->setRectEventCallBack(
        [this](CGSprite* s, int id, CGSprite::RectEventType t) { toolRectCall(s, id, t); });
}

void DesignCrownScene::toolTouchCall(CGSprite* tool, CGSprite::TouchEventType event, Touch*) {
    using T = CGSprite::TouchEventType;
    switch (event) {
        case T::BEGAN:
            if (stage == kColour) resetProgress();
            if (stage == kDrill)
                if (Node* box = tiara->getChildByName("tiaraicon_bg")) box->setVisible(true);
            if (stage == kTowel) tool->setTexture("content/designcrown/towel_u.png");
            CMAudioUtil::playEffect("sound/tool/eyebrowclip_use.mp3", false);
            CMAudioUtil::playEffect(stage == kDrill ? "sound/drill.mp3" : "sound/tool/mask_use.mp3", true);
            break;
        case T::ENDED: {
            GameHelper::getInstance()->lockScreen();
            CMAudioUtil::stopAllEffect();
            const int atStage = stage;
            // Relative, so that the polishing hop, which starts during it, adds to it rather
            // than being overwritten (the brush would end below its place).
            tool->runAction(
                Sequence::create(MoveBy::create(kHomeSeconds, tool->getOriginPos() - tool->getPosition()),
                                 CallFunc::create([this, tool, atStage] {
                                     GameHelper::getInstance()->unLockScreen();
                                     if (atStage == kDrill)
                                         if (Node* box = tiara->getChildByName("tiaraicon_bg"))
                                             box->setVisible(false);
                                     if (atStage == kTowel)
                                         tool->setTexture("content/designcrown/towel_s.png");
                                 })));
            break;
        }
        case T::CLICK:
            if (stage != kPolish) break;
            GameHelper::getInstance()->lockScreen();
            tool->runAction(Sequence::create(JumpBy::create(0.5, Vec2::ZERO, 30, 2), CallFunc::create([] {
                                                 GameHelper::getInstance()->unLockScreen();
                                             })));
            break;
        default:
            break;
    }
}

void DesignCrownScene::toolRectCall(CGSprite* tool, int, CGSprite::RectEventType event) {
    if (stage == kColour && event == CGSprite::RectEventType::ENTER)
        colourStep(tool);
    else if (stage >= kDrill && stage <= kPolish && event == CGSprite::RectEventType::RESPONSE)
        cleaningStep(tool);
}

void DesignCrownScene::colourStep(CGSprite* tool) {
    if (tool->getData() == "sliver")
        colorId = 1;
    else if (tool->getData() == "gold")
        colorId = 2;
    CMAudioUtil::stopAllEffect();
    CMAudioUtil::playEffect("sound/tool/towel_use.mp3", false);

    auto* colour = ProgressTimer::create(
        pictureOrEmpty(format("content/designcrown/tiara/%d/%d_1.png", crownId, colorId)));
    colour->setName("colour");
    colour->setType(ProgressTimer::Type::BAR);
    colour->setMidpoint(Vec2(0, 0));
    colour->setBarChangeRate(Vec2(1, 0));
    colour->setPercentage(0);
    colour->setPosition(tiaraCentre());
    tiara->addChild(colour, 0);
    colour->runAction(
        Sequence::create(DelayTime::create(kColourDelay), ProgressTo::create(kColourSeconds, 100)));
    progressTimer->runAction(
        Sequence::create(DelayTime::create(kColourDelay), ProgressTo::create(kColourSeconds, 100)));
    progressMarker->runAction(Sequence::create(DelayTime::create(kColourDelay),
                                               MoveBy::create(kMarkerSeconds, Vec2(0, kMarkerClimb))));

    GameHelper::getInstance()->lockScreen();
    tool->setEventAble(false);
    // The crown's place on the game layer, in the tray's space where the tool lives.
    const float w = tiara->getContentSize().width, h = tiara->getContentSize().height;
    const Vec2 start =
        tray->convertToNodeSpace(gameLayer->convertToWorldSpace(tiara->getPosition() - Vec2(w / 2, 0)));
    auto done = CallFunc::create([this, tool] {
        showNext();
        playParticle(kDoneParticle, tiaraCentre(), tiara, true);
        tool->setEventAble(true);
        tool->runAction(Sequence::create(
            MoveTo::create(kHomeSeconds, tool->getOriginPos()), CallFunc::create([this] {
                GameHelper::getInstance()->unLockScreen();
                setTiaraPicture(format("content/designcrown/tiara/%d/%d_1.png", crownId, colorId));
            })));
    });
    tool->runAction(Sequence::create(MoveTo::create(kSweepSeconds, start),
                                     MoveBy::create(kSweepSeconds, Vec2(w / 4, -0.6f * h)),
                                     MoveBy::create(kSweepSeconds, Vec2(w / 4, 0.8f * h)),
                                     MoveBy::create(kSweepSeconds, Vec2(w / 4, -0.8f * h)),
                                     MoveBy::create(kSweepSeconds, Vec2(w / 4, 0.6f * h)), done));
}

void DesignCrownScene::cleaningStep(CGSprite* tool) {
    const int k = tiara->getTag() + 1;
    tiara->setTag(k);
    if (k > kSteps) return;
    auto opacity = [this](const char* name, int value) {
        if (Node* n = tiara->getChildByName(name)) n->setOpacity(static_cast<uint8_t>(value));
    };
    switch (stage) {
        case kDrill:
            setTiaraPicture(format("content/designcrown/tiara/%d/%d_%d.png", crownId, colorId, k));
            opacity("trashy", risingOpacity(k));
            opacity("crack", risingOpacity(k));
            progressStep(k);
            playParticle(format("particle/mini2_drill%d.plist", colorId), tiaraCentre(), tiara, false);
            if (k == kSteps)
                if (Node* box = tiara->getChildByName("tiaraicon_bg")) box->setVisible(false);
            break;
        case kTowel:
            opacity("trashy", fallingOpacity(k));
            opacity("dirty", fallingOpacity(k));
            progressStep(k);
            if (k == 3) tool->setTexture("content/designcrown/towel_d.png");
            playParticle(format("particle/mini2_fragment%d.plist", colorId), tiaraCentre() - Vec2(0, 100),
                         tiara, false);
            break;
        case kPolish:
            opacity("lightCrown", risingOpacity(k));
            opacity("crack", fallingOpacity(k));
            progressStep(k);
            break;
        default:
            break;
    }
    if (k == kSteps) {
        showNext();
        playParticle(kDoneParticle, tiaraCentre(), tiara, true);
    }
}

void DesignCrownScene::progressStep(int k) {
    progressTimer->runAction(ProgressTo::create(kStepSeconds, static_cast<float>(k * 100 / kSteps)));
    progressMarker->runAction(MoveBy::create(kStepSeconds, Vec2(0, kMarkerClimb / kSteps)));
}

// --- the decoration stage ---

DesignCrownScene::Places DesignCrownScene::placesOf(int crown) {
    switch (crown) {
        case 1:
            return {{{48, 124}, {98, 134}, {185, 143}, {271, 131}, {328, 122}}, {185, 222}, {184, 58}};
        case 2:
            return {{{43, 59}, {100, 55}, {172, 40}, {242, 53}, {301, 61}}, {172, 128}, {173, 24}};
        case 3:
            return {{{48, 57}, {111, 57}, {243, 57}, {308, 57}}, {178, 128}, {175, 18}};
        case 4:
            return {{{69, 42}, {125, 59}, {250, 60}, {300, 42}}, {186, 131}, {187, 18}};
        case 5:
            return {{{21, 64}, {72, 64}, {275, 64}, {323, 68}}, {172, 100}, {171, 18}};
        case 6:
            return {
                {{19, 85}, {63, 95}, {117, 108}, {238, 108}, {288, 95}, {333, 85}}, {178, 130}, {184, 44}};
        default:
            return {};
    }
}

bool DesignCrownScene::acceptsDrop(const std::string& category, int i, int n) {
    if (category == "center") return i == n - 3;
    if (category == "accessory") return i >= 0 && i < n - 3;
    if (category == "decoration") return i == n - 2;
    if (category == "cushion") return i == n - 1;
    return false;
}

std::string DesignCrownScene::placedPicture(const std::string& category, long k, int crown, int colour) {
    if (category == "decoration")
        return format("content/designcrown/%s/%d_%ld.png", category.c_str(), crown, k);
    if (category == "cushion") return format("content/designcrown/%s/%ld.png", category.c_str(), k);
    return format("content/designcrown/%s/%ld_%d.png", category.c_str(), k, colour);
}

std::string DesignCrownScene::getIconPath(const std::string& category) {
    return "content/designcrown/" + category + "/icon";
}

void DesignCrownScene::initDecration() {
    if (_root) _root->setVisible(true);
    playTimeline("in", false);
    initGridView();
    initIconSprite();
    initAllResponsNode();
    if (gridView) {
        gridView->setTouchEnabled(true);
        // No category is chosen on entry: the last visit's cells would stand in the grid.
        if (adapter) adapter->setData({}, category);
    }
    if (dragIcon) dragIcon->setEventAble(true);
}

void DesignCrownScene::leaveDecration() {
    if (dragIcon) {
        dragIcon->setEventAble(false);
        dragIcon->setVisible(false);
    }
    if (_root) _root->setVisible(false);
    if (gridView) gridView->setTouchEnabled(false);
    hideGred();
    for (const std::string& name : cbxName)
        if (ui::CheckBox* box = categoryBoxNamed(name)) box->setSelected(false);
}

ui::CheckBox* DesignCrownScene::categoryBoxNamed(const std::string& name) {
    return _root ? findViewByName<ui::CheckBox>(_root, name) : nullptr;
}

void DesignCrownScene::initGridView() {
    categoryBox = _root ? findViewByName(_root, "mini2_box_2") : nullptr;
    if (!categoryBox) {
        log("DesignCrownScene: \"%s\" has no \"mini2_box_2\"; the decoration has no grid", kLayout);
        return;
    }
    if (!gridView) {
        const Size box = categoryBox->getContentSize();
        gridView = studio::GridView::create(Size(box.width - 50, box.height));
        gridView->setName("mini2_grid");
        gridView->setAnchorPoint(Vec2(0.5f, 0.5f));
        gridView->setPosition(Vec2((box.width - 50) / 2 + 25, box.height / 2));
        categoryBox->addChild(gridView);
        gridView->setHSpace(10);
        gridView->setDirection(studio::GridView::kHorizontal, 1);
        gridView->setOnItemClick([this](studio::GridView* grid, long index) { itemClick(grid, index); });
    }
    if (!adapter) adapter = IAPAdapterM::createM(gridView, "content/designcrown/icon_h.png");
    adapter->setTouchEventCall(
        [this](Node* item, IAPAdapterM::TouchEventType type) { gridItemTouch(item, type); });
}

void DesignCrownScene::initIconSprite() {
    if (dragIcon) return;
    dragIcon = MoveIconSprite::create("content/designcrown/accessory/icon/1.png");
    if (!dragIcon) {
        log("DesignCrownScene: the drag icon cannot be made; items are placed by taps only");
        return;
    }
    dragIcon->setName("drag_icon");
    addToUILayer(dragIcon, 200);
    dragIcon->setVisible(false);
    dragIcon->setDragPoint(Vec2(0.5f, 0.5f));
    dragIcon->setResponsePoint(Vec2(0.5f, 0.5f));
    dragIcon->setTouchEventCallBack(
        [this](MoveIconSprite*, MoveIconSprite::TouchEventType t) { dragIconTouch(t); });
    dragIcon->setRectEventCallBack(
        [this](MoveIconSprite*, int id, MoveIconSprite::RectEventType t) { dropCall(id, t); });
}

void DesignCrownScene::addResponsNode(const std::string& image, Vec2 position) {
    Sprite* target = pictureOrEmpty(image);
    target->setName(format("target_%d", static_cast<int>(targets.size())));
    target->setPosition(position);
    target->setVisible(false);
    tiara->addChild(target);
    targets.push_back(target);
    if (dragIcon) dragIcon->addResponseRectByNode(target);
}

void DesignCrownScene::initAllResponsNode() {
    targets.clear();
    if (dragIcon) dragIcon->removeAllRect();
    const Places places = placesOf(crownId);
    for (const Vec2& at : places.accessories)
        addResponsNode(format("content/designcrown/accessory/1_%d.png", colorId), at);
    addResponsNode(format("content/designcrown/center/1_%d.png", colorId), places.centre);

    Sprite* decoration = pictureOrEmpty(format("content/designcrown/decoration/1_%d.png", colorId));
    decoration->setName(format("target_%d", static_cast<int>(targets.size())));
    decoration->setPosition(places.decoration);
    decoration->setVisible(false);
    tiara->addChild(decoration);
    targets.push_back(decoration);
    if (dragIcon) dragIcon->addResponseRectByNode(tiara);

    auto* cushion = dynamic_cast<Sprite*>(gameLayer->getChildByName("cushion"));
    if (!cushion) return;
    targets.push_back(cushion);
    if (dragIcon) dragIcon->addResponseRectByNode(cushion);
}

void DesignCrownScene::onCheckBoxClick(Ref* sender, ui::CheckBox::EventType type) {
    auto* box = dynamic_cast<ui::CheckBox*>(sender);
    if (!box) return;
    if (type == ui::CheckBox::EventType::SELECTED) {
        for (const std::string& name : cbxName)
            if (ui::CheckBox* other = categoryBoxNamed(name)) other->setSelected(false);
        CMAudioUtil::playEffect("sound/bg/ding.mp3", false);
        box->setSelected(true);
        category = box->getName();
        changeGridData(category);
        showGrid();
    } else {
        CMAudioUtil::playEffect("sound/ui/button_setting_out.mp3", false);
        hideGred();
    }
}

void DesignCrownScene::showGrid() {
    playTimeline("in_2", false);
}

void DesignCrownScene::hideGred() {
    playTimeline("out_2", false);
}

void DesignCrownScene::changeGridData(const std::string& name) {
    if (!adapter) return;
    adapter->setData(getIconData(name), name);
    adapter->defaultChoose();
}

bool DesignCrownScene::isIconLoaded(const std::string& name) const {
    return iconCache.count(name) != 0;
}

std::vector<Node*> DesignCrownScene::getIconDataInMap(const std::string& name) const {
    auto it = iconCache.find(name);
    return it == iconCache.end() ? std::vector<Node*>{} : it->second;
}

std::vector<Node*> DesignCrownScene::getIconData(const std::string& name) {
    return isIconLoaded(name) ? getIconDataInMap(name) : loadIconData(name);
}

std::vector<Node*> DesignCrownScene::loadIconData(const std::string& name) {
    const std::string folder = getIconPath(name);
    const int count = studio::FileUtility::getImgFileCount(folder);
    std::vector<Node*> icons;
    for (int i = 1; i <= count; ++i) {
        if (Sprite* icon = Sprite::create(folder + format("/%d.png", i))) {
            icon->setName(name + format("_icon_%d", i));  // for scripts
            icon->retain();
            icons.push_back(icon);
        }
    }
    iconCache[name] = icons;
    return icons;
}

void DesignCrownScene::gridItemTouch(Node* item, IAPAdapterM::TouchEventType type) {
    switch (type) {
        case IAPAdapterM::TouchEventType::DOWN:
            droppedThisPress = false;
            scheduleOnce([this, item](float) { longPress(item); }, 0.25f, "item_down_long");
            break;
        case IAPAdapterM::TouchEventType::UP:
            if (dragIcon) dragIcon->setVisible(false);
            break;
        case IAPAdapterM::TouchEventType::CANCEL:
            // A scroll of the grid is no long press.
            unschedule("item_down_long");
            break;
    }
}

void DesignCrownScene::longPress(Node* item) {
    if (!dragIcon || !adapter) return;
    const int index = adapter->getIndexByNode(item);
    if (index < 1) return;  // no longer one of the grid's items
    chosenItem = index;
    dragStart = item->convertToWorldSpace(halfSize(item));
    dragIcon->setVisible(true);
    dragIcon->setScale(1.0f);
    if (category == "decoration") {
        dragIcon->setTexture(placedPicture("decoration", chosenItem, crownId, colorId));
    } else if (category == "cushion") {
        dragIcon->setTexture(placedPicture("cushion", chosenItem, crownId, colorId));
        dragIcon->setScale(0.5f);
    } else if (auto* icon = dynamic_cast<Sprite*>(item)) {
        if (SpriteFrame* frame = icon->getSpriteFrame()) dragIcon->setSpriteFrame(frame);
        dragIcon->setScale(category == "accessory" ? 1.5f : 1.25f);
    }
    dragIcon->setPosition(dragIcon->getParent()->convertToNodeSpace(dragStart));
    showTipParticle(category);
}

void DesignCrownScene::showTipParticle(const std::string& name) {
    const int n = static_cast<int>(targets.size());
    if (n < 3) return;
    Sprite* target = nullptr;
    if (name == "center" && !targets[n - 3]->isVisible()) {
        target = targets[n - 3];
    } else if (name == "accessory") {
        for (int i = 0; i < n - 3 && !target; ++i)
            if (!targets[i]->isVisible()) target = targets[i];
    } else if (name == "decoration" && !targets[n - 2]->isVisible()) {
        target = targets[n - 2];
    }
    if (target) playParticle("particle/mini2_hint.plist", target->getPosition(), tiara, true);
}

void DesignCrownScene::dragIconTouch(MoveIconSprite::TouchEventType type) {
    if (type != MoveIconSprite::TouchEventType::ENDED && type != MoveIconSprite::TouchEventType::CANCELED)
        return;
    unschedule("item_down_long");
    if (chosenItem < 1 || !dragIcon->isVisible()) return;
    Node* cell = gridView ? gridView->getItemNode(chosenItem) : nullptr;
    if (!cell) {
        dragIcon->setVisible(false);
        return;
    }
    const Vec2 home = dragIcon->getParent()->convertToNodeSpace(cell->convertToWorldSpace(halfSize(cell)));
    dragIcon->runAction(Sequence::create(MoveTo::create(0.2, home), Hide::create()));
}

void DesignCrownScene::dropCall(int targetId, MoveIconSprite::RectEventType type) {
    if (type != MoveIconSprite::RectEventType::END_IN || !dragIcon->isVisible()) return;
    if (!acceptsDrop(category, targetId, static_cast<int>(targets.size()))) return;
    place(chosenItem, targetId);
    droppedThisPress = true;
}

void DesignCrownScene::itemClick(studio::GridView*, long index) {
    if (droppedThisPress) {
        // The release already placed the item by its drop.
        droppedThisPress = false;
        return;
    }
    const int n = static_cast<int>(targets.size());
    const int places = n - 3;
    if (n < 3) return;
    int target = -1;
    if (category == "center") {
        target = n - 3;
    } else if (category == "accessory") {
        for (int i = 0; i < places && target < 0; ++i)
            if (!targets[i]->isVisible()) target = i;
        if (target < 0 && places > 0) {
            ++accessoryCursor;
            if (accessoryCursor >= places) accessoryCursor = 0;
            target = accessoryCursor;
        }
    } else if (category == "decoration") {
        target = n - 2;
    } else if (category == "cushion") {
        target = n - 1;
    }
    if (target >= 0) place(index, target);
}

void DesignCrownScene::place(long item, int targetIndex) {
    if (targetIndex < 0 || targetIndex >= static_cast<int>(targets.size())) return;
    Sprite* target = targets[targetIndex];
    const bool cushion = targetIndex == static_cast<int>(targets.size()) - 1;
    const std::string file = placedPicture(category, item, crownId, colorId);
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        log("DesignCrownScene: the placed picture \"%s\" cannot be made; nothing is placed", file.c_str());
        return;
    }
    target->setVisible(true);
    target->setTexture(texture);
    if (dragIcon) dragIcon->setVisible(false);
    target->stopAllActions();
    if (!cushion) {
        target->runAction(Sequence::create(ScaleTo::create(0.5, 1.25f), ScaleTo::create(0.5, 1.0f)));
    } else {
        GameHelper::getInstance()->lockScreen();
        target->runAction(Sequence::create(
            ScaleTo::create(0, 0), ScaleTo::create(0.5, 1.2f),
            Spawn::create(ScaleTo::create(0.2, 1.0f), MoveBy::create(0.2, Vec2(15, 0))),
            MoveBy::create(0.3, Vec2(-30, 0)), MoveBy::create(0.1, Vec2(15, 0)), CallFunc::create([this] {
                GameHelper::getInstance()->unLockScreen();
                tiara->runAction(EaseBackOut::create(JumpBy::create(0.2, Vec2::ZERO, 15, 1)));
            })));
    }
    addParticle(kPutParticle, target->getPosition(), cushion ? static_cast<Node*>(gameLayer) : tiara,
                cushion ? 50 : 5);
    if (adapter) adapter->setChoose(item);
    CMAudioUtil::stopAllEffect();
    CMAudioUtil::playEffect(kChime, false);
}

// --- the photo stage ---

void DesignCrownScene::initPhotoLayer() {
    // The crown picture, drawn at the texture's own origin whatever the design offset.
    Sprite* crownSprite = nullptr;
    if (RenderTexture* render = RenderTexture::create(400, 300)) {
        render->begin();
        tiara->setAnchorPoint(Vec2::ZERO);
        tiara->setPosition(Vec2::ZERO);
        tiara->visit();
        render->end();
        render->getTexture()->setAntiAliasTexParameters();
        crownSprite = Sprite::createWithTexture(render->getTexture());
        crownSprite->setFlippedY(true);
        crownSprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    }

    const int m = GameData::getInstance()->getModelId();
    const std::string file = format("studio/animation/crown/model_%d/Velloran_model%d.ExportJson", m, m);
    Armature* model = nullptr;
    auto* data = ArmatureDataManager::getInstance();
    if (data->addArmatureFileInfo(file)) {
        model = Armature::create(format("Velloran_model%d", m));
        data->removeArmatureFileInfo(file);
    }
    if (model) {
        model->setName("crown_model");
        CMVisibleRect::setPosition(model, 320, 460);
        addToContentLayer(model, 25);
        model->setScale(0.8f);
        model->getAnimation()->play("2");
        model->getAnimation()->setMovementEventCallFunc(
            [](Armature* a, MovementEventType kind, const std::string& name) {
                if (kind == MovementEventType::COMPLETE && name == "2") a->getAnimation()->play("1");
            });
        Bone* bone = model->getBone("crown");
        auto* display = bone ? dynamic_cast<Sprite*>(bone->getDisplayRenderNode()) : nullptr;
        if (display && crownSprite) {
            // The frame alone would show the picture upside down and with dark edges.
            display->setSpriteFrame(crownSprite->getSpriteFrame());
            display->setFlippedY(crownSprite->isFlippedY());
            display->setBlendFunc(crownSprite->getBlendFunc());
            model->refreshLayout();
        } else {
            log("DesignCrownScene: model %d has no crown bone showing a picture; she wears no crown", m);
        }
    } else {
        log("DesignCrownScene: the model \"%s\" cannot be made; the photo stage goes on without her",
            file.c_str());
    }

    removeRootNode();
    gridView = nullptr;
    adapter = nullptr;
    categoryBox = nullptr;
    targets.clear();
    if (dragIcon) {
        dragIcon->removeFromParent();
        dragIcon = nullptr;
    }
    gameLayer->removeFromParent();
    gameLayer = nullptr;
    tiara = tray = progressMarker = nullptr;
    progressTimer = nullptr;
    nextButton = nullptr;

    if (buttonLayer) buttonLayer->setVisible(true);
    if (auto* done = ui::Button::create("content/designcrown/mini2_btn_done.png")) {
        done->setName("photo_btn_done");
        CMVisibleRect::setPosition(done, 12, 137, studio::kBorderRight, studio::kBorderTop);
        addToUILayer(done, 0);
        done->addTouchEventListener([this](Ref* s, Widget::TouchEventType t) { onButtonClick(s, t); });
    }
    if (auto* camera = ui::Button::create("content/designcrown/mini2_btn_camare.png")) {
        camera->setName("photo_btn_camare");
        CMVisibleRect::setPosition(camera, 320, 15, studio::kBorderCenter, studio::kBorderBottom);
        addToUILayer(camera, 0);
        camera->addTouchEventListener([this](Ref* s, Widget::TouchEventType t) { onButtonClick(s, t); });
    }
    Sprite* bg = pictureOrEmpty("content/designcrown/minigame2_bg1.jpg");
    CMVisibleRect::setPosition(bg, 320, 480);
    addToContentLayer(bg, 0);
    if (ParticleSystem* finish = ParticleSystem::create("particle/mini2_finish.plist")) {
        finish->setName("particle/mini2_finish.plist");
        finish->setDuration(-1);
        finish->setAutoRemoveOnFinish(true);
        addToUILayer(finish, 100);
    }
    initPhotoShowWidget();
}

void DesignCrownScene::initPhotoShowWidget() {
    const char* const layout = "show_4.csb";
    Widget* widget = ui::LayoutReader::loadNode(layout);
    if (!widget) {
        log("DesignCrownScene: the photo popup \"%s\" cannot be loaded; photos are saved without it", layout);
        return;
    }
    showWidget = widget;
    widget->setContentSize(Director::getInstance()->getVisibleSize());
    widget->doLayout();
    setClickForBtns(widget);
    setClickForCheckBoxs(widget);
    showTimeline = ui::LayoutReader::loadTimeline(layout);
    if (showTimeline) widget->runAction(showTimeline);
    addToUILayer(widget, 110);
    widget->setVisible(false);
    if (Node* mail = widget->findDescendantByName("btn_mail")) mail->setVisible(false);
}

void DesignCrownScene::onButtonClick(Ref* sender, Widget::TouchEventType type) {
    auto* widget = dynamic_cast<Node*>(sender);
    if (!touchEnded(type) || !widget) return;
    const std::string& name = widget->getName();
    if (name == "photo_btn_camare") {
        auto* permissions = studio::RuntimePermissionManager::getInstance();
        permissions->onPermissionGrantedResult = [this](int code, bool granted) {
            onPermissionGrantedResult(code, granted);
        };
        askedPermission = true;
        permissions->requestRuntimePermissions(2, 0x800000);
    } else if (name == "photo_btn_done") {
        studio::PopDialog::showInNode(
            this, "text2",
            [] {
                studio::Analytics::sendEvent("minigame2End", "enterMap");
                SceneEnterController::getInstance()->enterMapScene();
            },
            nullptr,
            [] {
                studio::Analytics::sendEvent("minigame2End", "replayMinigame2");
                SceneEnterController::getInstance()->enterMini2Scene();
            },
            "popup_minigame1.csb");
        CMAudioUtil::playEffect(kButtonSound, false);
    } else {
        // The photo popup's buttons; the popup exists only from the photo stage on.
        if (showWidget) showWidget->setVisible(false);
        CMAudioUtil::playEffect(kButtonSound, false);
        studio::AdsManager::setVisiable(studio::kTypeBannerAds, true);
    }
}

void DesignCrownScene::onPermissionGrantedResult(int requestCode, bool granted) {
    if (requestCode != 2) return;
    if (granted) {
        // The capture runs on the scene's next action step.
        runAction(Sequence::create(DelayTime::create(0), CallFunc::create([this] { saveImage(); })));
        log("-------->anroid runtime permisson was granted,requestcode = %d", requestCode);
    } else {
        log("-------->anroid runtime permisson was not  granted,requestcode = %d", requestCode);
    }
}

void DesignCrownScene::saveImage() {
    if (!showWidget) {
        GameHelper::getInstance()->takePhoto({getContentLayer()}, Director::getInstance()->getVisibleSize(),
                                             true, nullptr);
    } else {
        showWidget->setVisible(true);
        Node* panel = showWidget->findDescendantByName("show_Panel");
        if (panel) panel->removeAllChildren();
        GameHelper::getInstance()->takePhoto(
            {getContentLayer()}, panel ? panel->getContentSize() : Director::getInstance()->getVisibleSize(),
            true, panel);
    }
    CMAudioUtil::playEffect("sound/ui/button_camera.mp3", false);
    studio::AdsManager::setVisiable(studio::kTypeBannerAds, false);
}
