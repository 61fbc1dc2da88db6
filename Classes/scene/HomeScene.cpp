#include "scene/HomeScene.h"

#include "base/StringFormat.h"
#include "common/ScreenNames.h"

#include <new>

#include "action/ActionEase.h"
#include "action/ActionInterval.h"
#include "action/ActionProgress.h"
#include "action/Animate.h"
#include "app/SceneEnterController.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureDataManager.h"
#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "bridge/Analytics.h"
#include "bridge/KVRInternalLibManager.h"
#include "bridge/KVRMoreGameButton.h"
#include "bridge/KVRMoreGameManager.h"
#include "common/GameData.h"
#include "common/GameHelper.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"
#include "node/Animation.h"
#include "node/ProgressTimer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "node/SpriteFrame.h"
#include "paint/ScribbleShapeNode.h"
#include "particle/ParticleSystem.h"
#include "pop/PopDialog.h"
#include "pop/PopLayer.h"
#include "render/RenderTexture.h"
#include "render/Texture2D.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"
#include "ui/Button.h"

using namespace eng;
using studio::CMAudioUtil;
using studio::CMVisibleRect;
using TouchType = CGArmature::TouchEventType;

// Shared by all home scenes of the process: the first onEnter clears it, so returning home later
// does not repeat the news call.
bool HomeScene::firstHomeEntry = true;

namespace {
const bool kResets = eng::ResetRegistry::add(eng::ResetRegistry::Stage::Game, "HomeScene",
                                             [] { HomeScene::firstHomeEntry = true; });
}  // namespace

namespace {

const char* const kScreenName = screen_names::kHome;
const char* const kReady = "ready";

struct ModelPlacement {
    Rect touchRect;  // in the armature's own space
    Vec2 start;      // design point
    float delay;     // before both the slide-in and the leave; below 0: none
    float slideX;    // the slide-in; the leave goes back the same way
};
// Row n - 1 belongs to model n. The slide is relative to the start: model 1 goes from x 1250 to
// 450, model 2 from -570 to 230, model 3 from -670 to 130 and model 4 from 1330 to 530.
const ModelPlacement kModels[HomeScene::kModelCount] = {
    {Rect(-100, -120, 180, 450), Vec2(1250, 105), 0.7f, -800},
    {Rect(-100, 0, 200, 450), Vec2(-570, -20), 0.7f, 800},
    {Rect(-100, 0, 200, 400), Vec2(-670, 230), 0.0f, 800},
    {Rect(-100, 0, 200, 370), Vec2(1330, 270), -1.0f, -800},
};
constexpr float kSlideInSeconds = 1.0f;
constexpr float kLeaveSeconds = 2.0f;
constexpr float kStandbyAfter = 1.75f;
constexpr float kDoorFrameSeconds = 0.35f;

constexpr float kPaperSeconds = 1.5f;
constexpr float kPenSeconds = 1.5f;
constexpr float kPopSeconds = 0.5f;
constexpr float kRevealSeconds = 2.0f;
const Color4B kWriteLayerColor(0, 0, 0, 200);
const Color4F kInk{27 / 255.0f, 27 / 255.0f, 27 / 255.0f, 1};
constexpr int kSignatureWidth = 120;
constexpr int kSignatureHeight = 60;

// Runs `then` on `host` after the actions, or after the same time on `fallback` when the host is
// missing, so that a step of the scene never hangs on a node that could not be made.
void runThen(Node* host, Node* fallback, std::vector<FiniteTimeAction*> actions, float seconds,
             const std::function<void()>& then) {
    if (host) {
        if (then) actions.push_back(CallFunc::create(then));
        host->runAction(Sequence::create(actions));
    } else if (fallback && then) {
        // The caller has to pass the full running time of the actions as `seconds`, because
        // nothing here works it out from them.
        fallback->runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create(then)));
    }
}

}  // namespace

Scene* HomeScene::createScene() {
    // The layer comes first, so a layout that fails to load gives null and no empty scene; the
    // splash then stays where it is.
    HomeScene* layer = create();
    Scene* scene = layer ? Scene::create() : nullptr;
    if (!scene) return nullptr;
    scene->addChild(layer);
    scene->traceInit();
    return scene;
}

HomeScene* HomeScene::create() {
    return createAutoreleased<HomeScene>();
}

HomeScene::~HomeScene() {
    // The listener's callbacks capture this and the listener is retained here, so both ties have
    // to be cut before the layer goes.
    removeWriteListener();
}

bool HomeScene::init() {
    if (!initWithCSBFile("home.csb")) {
        log("HomeScene: the layout \"home.csb\" cannot be loaded");
        return false;
    }
    setBackground("content/home/bg1.png");
    if (Sprite* bg = Sprite::create("content/home/bg2.png")) {
        CMVisibleRect::setPosition(bg, 320, 480);
        addToBgLayer(bg, 0);
    }
    doorSprite = Sprite::create("content/home/door1.png");
    if (doorSprite) {
        CMVisibleRect::setPosition(doorSprite, 320, 480);
        addToBgLayer(doorSprite, 5);
    }
    // The order is the model order: the plate at index n - 1 is shown for model n. The list has to
    // be filled before initUI, which hides the plates by these names.
    nameViews = {"Brisalune", "Dunemira", "Quindara", "Yevi"};
    initUI();
    initModelArmature();
    GameData::getInstance()->clearAllData();
    initMoreGame();
    return true;
}

void HomeScene::initUI() {
    for (const auto& name : nameViews) {
        if (Node* plate = findViewByName(name))
            plate->setVisible(false);
        else
            log("HomeScene: no name plate \"%s\" in home.csb", name.c_str());
    }
}

void HomeScene::hideNamePlates() {
    for (const auto& name : nameViews)
        if (Node* plate = findViewByName(name)) plate->setVisible(false);
}

void HomeScene::initModelArmature() {
    auto* data = ArmatureDataManager::getInstance();
    models.assign(kModelCount, nullptr);
    for (int i = 1; i <= kModelCount; ++i) {
        const ModelPlacement& m = kModels[i - 1];
        std::string file = format("studio/animation/home/model_%d/Velloran_model%d.ExportJson", i, i);
        CGArmature* model = nullptr;
        if (data->addArmatureFileInfo(file)) {
            model = CGArmature::create(format("Velloran_model%d", i), m.touchRect);
            data->removeArmatureFileInfo(file);
        }
        if (!model) {
            log("HomeScene: model %d cannot be made; the scene goes on without her", i);
            continue;
        }
        CMVisibleRect::setPosition(model, m.start.x, m.start.y);
        addToContentLayer(model, 10 - i);
        model->setTag(i);
        model->setTouchEventCallBack([this](CGArmature* a, TouchType t) { modelClickCall(a, t); });
        model->getAnimation()->play("1");
        models[i - 1] = model;
    }
}

void HomeScene::initMoreGame() {
    auto* button = studio::KVRMoreGameButton::create(false);
    if (!button) return;
    button->showButton(this, false);
    // The top-left corner is clear of the models and the name plates.
    CMVisibleRect::setPosition(button, 12, 12, studio::kBorderLeft, studio::kBorderTop);
    button->setClickCall([this] { clickedMoreGameButton(); });
}

void HomeScene::clickedMoreGameButton() {
    studio::KVRMoreGameManager::show(2, nullptr);
}

void HomeScene::onEnter() {
    StudioLayer::onEnter();
    if (firstHomeEntry) {
        firstHomeEntry = false;
        studio::KVRInternalLibManager::doNewsBlast();
    }
    CMAudioUtil::playBackGroundMusic("sound/bg/home_bgm.mp3");
}

void HomeScene::onEnterTransitionDidFinish() {
    StudioLayer::onEnterTransitionDidFinish();
    studio::Analytics::sendScreenEvent(kScreenName);
    // The slide-in is a relative move, so a second run would push the models past their places.
    // The screen event above is still sent each time.
    if (!introPending) return;
    introPending = false;
    CMAudioUtil::playEffect("sound/model/home/title.mp3");
    slideModels(false, [this] { introArrived(); });
}

void HomeScene::onExit() {
    StudioLayer::onExit();
}

// Moves all the models in or out by the same distances and hangs `afterLast` on model 4 alone. She
// has no delay, so it runs after 1 s on the way in and 2 s on the way out, while models 1 and 2
// with their 0.7 s delay are still moving.
void HomeScene::slideModels(bool leaving, const std::function<void()>& afterLast) {
    const float seconds = leaving ? kLeaveSeconds : kSlideInSeconds;
    for (int i = 0; i < kModelCount; ++i) {
        const ModelPlacement& m = kModels[i];
        std::vector<FiniteTimeAction*> steps;
        if (m.delay >= 0) steps.push_back(DelayTime::create(m.delay));
        Vec2 by(leaving ? -m.slideX : m.slideX, 0);
        steps.push_back(EaseBackInOut::create(MoveBy::create(seconds, by)));
        const bool last = i == kModelCount - 1;
        // The waiting time for a missing model mirrors her steps: a delay below 0 adds nothing, so
        // without model 4 the callback still comes after the slide time alone.
        runThen(models[i], this, steps, (m.delay > 0 ? m.delay : 0) + seconds, last ? afterLast : nullptr);
    }
}

void HomeScene::introArrived() {
    playTimeline("in", false);
    CMAudioUtil::playEffect("sound/bg/ring_shine.mp3");
    runAction(
        Sequence::create(DelayTime::create(kStandbyAfter), CallFunc::create([this] { introStandby(); })));
}

void HomeScene::introStandby() {
    playTimeline("standby", true);
    CMAudioUtil::playEffect("sound/bg/ding.mp3");
    // Until here, 1 + 1.75 = 2.75 s after the slide-in began, a tap can preview a model but not
    // choose her.
    choiceEnabled = true;
}

void HomeScene::modelClickCall(CGArmature* model, CGArmature::TouchEventType type) {
    if (type != TouchType::ENDED_INSIDE || !model) return;
    const int n = model->getTag();
    if (n < 1 || n > kModelCount) return;
    if (model->getData() != kReady) {
        hideNamePlates();
        if (Node* plate = findViewByName(nameViews[n - 1])) plate->setVisible(true);
        for (CGArmature* m : models) {
            if (!m) continue;
            m->setData("");
            m->getAnimation()->play("1");
        }
        model->setData(kReady);
        model->getAnimation()->play("2");
        CMAudioUtil::playEffect(format("sound/model/home/model%d.mp3", n));
    } else if (choiceEnabled) {
        chooseModel(n);
    }
}

void HomeScene::chooseModel(int n) {
    // Once: the screen lock keeps further taps away, and this keeps them away without it.
    choiceEnabled = false;
    GameHelper::getInstance()->lockScreen();
    playTimeline("out", false);
    hideNamePlates();
    GameData::getInstance()->setModelId(n);
    slideModels(true, [this] { paperArrives(); });
    if (doorSprite) {
        Animation* door = Animation::create();
        for (int i = 1; i <= 4; ++i) door->addSpriteFrameWithFile(format("content/home/door%d.png", i));
        door->setDelayPerUnit(kDoorFrameSeconds);
        doorSprite->runAction(Animate::create(door));
    }
}

bool HomeScene::onBackKeyDown() {
    studio::PopDialog::showInNode(
        Director::getInstance()->getRunningScene(), "text2", [] { leaveGame(); }, nullptr, nullptr,
        "popup_home.csb");
    return true;
}

void HomeScene::leaveGame() {
    studio::Analytics::endSession();
    Director::getInstance()->end();
}

// --- the name signature ---

void HomeScene::paperArrives() {
    paperSprite = Sprite::create("content/home/paper.png");
    if (paperSprite) {
        paperSprite->setName("paper");
        CMVisibleRect::setPosition(paperSprite, 0, CMVisibleRect::getVisibleSize().height);
        addToContentLayer(paperSprite, 20);
        paperSprite->setScale(0);
    }
    // Moving and growing take the same time, so the spawn ends with both and the pen starts on a
    // paper at rest.
    runThen(paperSprite, this,
            {Spawn::create(
                EaseBackOut::create(MoveTo::create(kPaperSeconds, CMVisibleRect::getPosition(320, 480))),
                ScaleTo::create(kPaperSeconds, 1))},
            kPaperSeconds, [this] { penHops(); });
}

void HomeScene::penHops() {
    // The pen is a child of the paper, so its positions are in the paper's space and it cannot
    // exist without one. In that case the layer waits out the hop time instead.
    Sprite* pen = paperSprite ? Sprite::create("content/home/pen.png") : nullptr;
    if (pen) {
        pen->setAnchorPoint(Vec2(0.5f, 0));
        pen->setPosition(480, 260);
        paperSprite->addChild(pen, 55, "pen");
    }
    CMAudioUtil::playEffect("sound/ui/magic.mp3");
    runThen(pen, this, {JumpBy::create(kPenSeconds, Vec2(130, 0), 50, 3)}, kPenSeconds,
            [this] { openSigning(); });
}

void HomeScene::openSigning() {
    GameHelper::getInstance()->unLockScreen();
    // The hops carried the pen from x 480 to 610; this puts it at 450, to the left of where the
    // signature will appear, ready for its 180 point sweep in signingOk.
    if (Node* pen = paperSprite ? paperSprite->getChildByName("pen") : nullptr)
        pen->setPositionX(pen->getPositionX() - 160);
    prepareWriteNode();
}

// Builds the signing box closed and transparent, starts its opening and then fills it. The drawing
// node and the touch listener come last, because addWriteNode needs the areas made here.
void HomeScene::prepareWriteNode() {
    writeLayer = studio::PopLayer::create(kWriteLayerColor);
    if (!writeLayer) {
        log("HomeScene: the signing box cannot be made; the ready-made signature is used");
        signingOk();
        return;
    }
    writeLayer->setName("writeLayer");
    addToContentLayer(writeLayer, 50);
    // The dark backdrop stays invisible while the box grows and is switched on by signingShown
    // when it has reached full size.
    writeLayer->setOpacity(0);
    writeLayer->setContentSize(CMVisibleRect::getVisibleSize());
    // With the anchor in use, the position below means the middle of the layer, and the scaling
    // opens from the middle instead of a corner.
    writeLayer->setIgnoreAnchorPointForPosition(false);
    writeLayer->setAnchorPoint(Vec2(0.5f, 0.5f));
    CMVisibleRect::setPosition(writeLayer, 445, 280);
    writeLayer->setScale(0);
    writeLayer->runAction(Sequence::create(
        Spawn::create(EaseBackOut::create(MoveTo::create(kPopSeconds, CMVisibleRect::getPosition(320, 480))),
                      ScaleTo::create(kPopSeconds, 1)),
        CallFunc::create([this] { signingShown(); })));

    // Without its picture the box keeps its designed size, so the buttons stay where they belong.
    Sprite* box = Sprite::create("content/home/box.png");
    if (!box) {
        box = Sprite::create();
        box->setContentSize(Size(480, 380));
    }
    CMVisibleRect::setPosition(box, 320, 480);
    writeLayer->addChild(box);
    struct ButtonSpec {
        const char* picture;
        float x;
        void (HomeScene::*handler)();
    };
    for (const ButtonSpec& b :
         {ButtonSpec{"content/home/home1_btn_right.png", 405, &HomeScene::signingOk},
          ButtonSpec{"content/home/home1_btn_delete.png", 100, &HomeScene::signingDelete}}) {
        auto* button = ui::Button::create(b.picture);
        if (!button) continue;
        button->setPosition(b.x, 55);
        // Copied because `b` is gone when the loop ends, while the listener runs at a later tap.
        auto handler = b.handler;
        button->addTouchEventListener([this, handler](Ref*, ui::Widget::TouchEventType t) {
            if (t == ui::Widget::TouchEventType::ENDED) (this->*handler)();
        });
        box->addChild(button);
    }

    // writeArea carries the drawing and is what gets rendered as the signature; touchArea is the
    // region in which touches count. Both share one centre, and the pen is added last so that it
    // is drawn over them.
    writeArea = Sprite::create("content/home/box1.png");
    touchArea = Sprite::create("content/home/box2.png");
    writePen = Sprite::create("content/home/pen.png");
    // The anchor near the lower-left corner makes that spot of the pen picture follow the finger.
    if (writePen) writePen->setAnchorPoint(Vec2(0.12f, 0.03f));
    for (Sprite* s : {writeArea, touchArea, writePen}) {
        if (!s) continue;
        CMVisibleRect::setPosition(s, 320, 500);
        writeLayer->addChild(s);
    }
    addWriteNode();
}

void HomeScene::signingShown() {
    if (writeLayer) writeLayer->setOpacity(kWriteLayerColor.a);
}

// Sets up a fresh drawing surface and its listener, on opening and again after each delete. If the
// drawing node cannot be made, the listener is still added, so the pen moves and the moves are
// counted.
void HomeScene::addWriteNode() {
    writeNode = nullptr;
    if (writeArea) {
        Size size = writeArea->getContentSize();
        writeNode = studio::ScribbleShapeNode::create(size);
        if (writeNode) {
            writeNode->setPosition(size.width / 2, size.height / 2);
            writeNode->setBrushAlphaTestValue(0.1f);
            writeNode->setAntiAliasingBrush(true);
            writeNode->antiAliasing();
            writeNode->useBrush("content/home/pen_brush_1.png", 0, 1.0f);
            writeNode->setShape("content/home/box1.png");
            writeNode->useTargetColor(kInk);
            writeArea->addChild(writeNode);
        }
    }
    // The old listener goes first, otherwise a stroke would be handled twice and the pointer to
    // the old one would be lost.
    removeWriteListener();
    Node* owner = writeArea ? writeArea : touchArea;
    if (!owner) return;
    writeListener = EventListenerTouchOneByOne::create();
    // Held beyond the dispatcher's own use of it, so that removeWriteListener can still clear its
    // callbacks after taking it out; that method gives this hold back.
    writeListener->retain();
    writeListener->setSwallowTouches(true);
    writeListener->onTouchBegan = [this](Touch* t, Event*) { return signTouchBegan(t); };
    writeListener->onTouchMoved = [this](Touch* t, Event*) { signTouchMoved(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(writeListener,
                                                                                          owner);
}

bool HomeScene::inTouchArea(const Vec2& world) const {
    if (!touchArea || !touchArea->getParent()) return false;
    // A bounding box is in the parent's space, so the point is converted with the parent and not
    // with touchArea itself.
    return touchArea->getBoundingBox().containsPoint(touchArea->getParent()->convertToNodeSpace(world));
}

bool HomeScene::signTouchBegan(Touch* touch) {
    // A touch that begins outside the area is refused, so its moves do not arrive even if the
    // finger later slides in.
    return inTouchArea(touch->getLocation());
}

void HomeScene::signTouchMoved(Touch* touch) {
    // A finger that leaves the area stops drawing but keeps its touch, and the line goes on when
    // it comes back.
    if (!inTouchArea(touch->getLocation())) return;
    if (writeNode) writeNode->paint(touch->getPreviousLocation(), touch->getLocation());
    if (writePen && writePen->getParent())
        writePen->setPosition(writePen->getParent()->convertToNodeSpace(touch->getLocation()));
    // Counts move events inside the area, not strokes or length. signingOk compares the sum with
    // kFewMoves to tell a drawing from a stray touch.
    ++writeMoves;
}

void HomeScene::signingDelete() {
    CMAudioUtil::playEffect("sound/ui/button_common2.mp3");
    clearWriteNode();
}

void HomeScene::clearWriteNode() {
    // Without this reset, moves from the deleted drawing would let an empty area pass as a
    // signature.
    writeMoves = 0;
    if (writeArea) writeArea->removeAllChildrenWithCleanup(true);
    // Removing the children took the drawing node with them, so the pointer is dropped before
    // addWriteNode makes a new one.
    writeNode = nullptr;
    removeWriteListener();
    addWriteNode();
}

// Called from the destructor, the delete and the confirm, and it returns at once when there is no
// listener. The callbacks are emptied because they capture this and the dispatcher may hold the
// listener a little longer.
void HomeScene::removeWriteListener() {
    if (!writeListener) return;
    if (auto* d = Director::getInstance()->getEventDispatcher()) d->removeEventListener(writeListener);
    writeListener->onTouchBegan = nullptr;
    writeListener->onTouchMoved = nullptr;
    safeRelease(writeListener);
}

void HomeScene::signingOk() {
    if (signatureShown) return;
    signatureShown = true;
    CMAudioUtil::playEffect("sound/ui/button_common2.mp3");
    const int model = GameData::getInstance()->getModelId();
    const int moves = writeMoves;
    Sprite* signature = moves > kFewMoves ? getRenderSprite() : nullptr;
    const bool drawn = signature != nullptr;
    std::string readyMade = format("content/home/%d.png", model);
    if (!signature) signature = Sprite::create(readyMade);
    log("HomeScene: %d moves signed; the paper shows %s", moves, drawn ? "the drawing" : readyMade.c_str());

    progressWriteNode(kRevealSeconds, signature, paperSprite, Vec2(480, 280), [this] { goToMap(); });
    if (Node* pen = paperSprite ? paperSprite->getChildByName("pen") : nullptr) {
        if (ParticleSystem* sparkle = ParticleSystem::create("particle/signature.plist")) {
            sparkle->setDuration(-1);
            sparkle->setPosition(30, 15);
            pen->addChild(sparkle);
        }
        pen->runAction(MoveBy::create(kRevealSeconds, Vec2(180, 0)));
    }
    // The box goes, and with it every node the signing listener looks at.
    removeWriteListener();
    if (writeLayer) writeLayer->removeFromParentAndCleanup(true);
    writeLayer = nullptr;
    writeArea = touchArea = writePen = nullptr;
    writeNode = nullptr;
}

// Turns the drawing into a small sprite and uses it up: writeArea is removed from the box whether
// or not the render worked, so this can succeed once per box. Null when there is no area or no
// canvas.
Sprite* HomeScene::getRenderSprite() {
    if (!writeArea) return nullptr;
    writeArea->setAnchorPoint(Vec2::ZERO);
    // The area is shrunk and moved to the bottom-left corner so that it falls on the canvas. At
    // 0.3, the 120 by 60 canvas covers 400 by 200 of the area's own units.
    writeArea->setScale(0.3f);
    CMVisibleRect::setPosition(writeArea, 0, 0, studio::kBorderLeft, studio::kBorderBottom);
    RenderTexture* canvas = RenderTexture::create(kSignatureWidth, kSignatureHeight);
    if (canvas) {
        canvas->begin();
        writeArea->visit();
        canvas->end();
        canvas->getSprite()->getTexture()->setAntiAliasTexParameters();
    }
    writeArea->removeFromParentAndCleanup(true);
    writeArea = nullptr;
    writeNode = nullptr;
    removeWriteListener();
    Sprite* sprite = canvas ? Sprite::createWithSpriteFrame(canvas->getSprite()->getSpriteFrame()) : nullptr;
    if (!sprite) return nullptr;
    // A render texture holds its picture upside down, so the sprite is flipped to read the right
    // way up.
    sprite->setFlippedY(true);
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    sprite->getTexture()->setAntiAliasTexParameters();
    // Rendering into the canvas has already multiplied the colours by alpha; ordinary blending
    // would do it again and darken the soft edges of the ink.
    sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    return sprite;
}

// Uncovers the sprite from left to right on the parent, then calls `done`. Without a parent or a
// timer nothing is shown, but `done` still comes after the same time, so the map is reached.
void HomeScene::progressWriteNode(float duration, Sprite* sprite, Node* parent, Vec2 position,
                                  std::function<void()> done) {
    ProgressTimer* timer = parent ? ProgressTimer::create(sprite) : nullptr;
    if (timer) {
        timer->setName("signature");
        timer->setType(ProgressTimer::Type::BAR);
        // The midpoint at the left edge and a change rate of 1 across and 0 upwards make the bar
        // grow in width alone: at 50 percent the left half shows at full height.
        timer->setMidpoint(Vec2(0, 0));
        timer->setBarChangeRate(Vec2(1, 0));
        timer->setPercentage(0);
        timer->setPosition(position);
        parent->addChild(timer, 20);
    }
    runThen(timer, this, {ProgressTo::create(duration, 100)}, duration, done);
}

void HomeScene::goToMap() {
    SceneEnterController::getInstance()->enterMapSceneWithAds();
}
