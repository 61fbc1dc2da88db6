#include "scene/SpaScene.h"

#include <cstdio>

#include "action/ActionInterval.h"
#include "action/Animate.h"
#include "app/SceneEnterController.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/StringFormat.h"
#include "bridge/Analytics.h"
#include "common/GameData.h"
#include "common/GameHelper.h"
#include "common/UIButtonLayer.h"
#include "director/Director.h"
#include "effect/MyLogic.h"
#include "event/Event.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"
#include "model/ModelBones.h"
#include "node/Animation.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "particle/ParticleSystem.h"
#include "pop/PopDialog.h"
#include "render/TextureCache.h"
#include "reward/RewardingLayer.h"
#include "reward/RewardingService.h"
#include "reward/UtilSet.h"
#include "sched/Scheduler.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"
#include "tool/LogicData.h"
#include "tool/OperateLogic.h"
#include "tool/Tool.h"
#include "tool/ToolManager.h"
#include "tool/ToolPageControl.h"
#include "ui/Widget.h"

using namespace eng;
using studio::CMAudioUtil;
using studio::CMVisibleRect;
using studio::Tool;
using studio::ToolManager;

namespace {

constexpr int kPusTag = 128;
constexpr int kTopDepth = 32767;
const char* const kLeftEye = "eye_mask_1";
const char* const kRightEye = "eye_mask_2";
const char* const kShutEyes = "h_close_eye";

// 1 or 2, as the lines and the pus pictures come in pairs.
int oneOrTwo() {
    return static_cast<int>(Random::next31() % 2) + 1;
}

Vec2 worldCentre(const Node* node) {
    return node->convertToWorldSpace(
        Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
}

Node* displayOf(Bone* bone) {
    return bone ? bone->getDisplayRenderNode() : nullptr;
}

bool isPosition(const std::pair<long, long>& at, long page, long lo, long hi) {
    return at.first == page && at.second >= lo && at.second <= hi;
}

}  // namespace

Scene* SpaScene::scene() {
    SpaScene* layer = create();
    Scene* scene = layer ? Scene::create() : nullptr;
    if (!scene) return nullptr;
    scene->addChild(layer);
    scene->traceInit();
    return scene;
}

SpaScene* SpaScene::create() {
    return createAutoreleased<SpaScene>();
}

SpaScene::~SpaScene() {
    ArmatureDataManager::getInstance()->removeArmatureFileInfo(kExport);
    removeAllChildren();
    TextureCache::getInstance()->removeUnusedTextures();
}

bool SpaScene::init() {
    if (!initWithCSBFile(kLayout)) {
        log("SpaScene: the layout \"%s\" cannot be loaded", kLayout);
        return false;
    }
    setBackground("content/bg/spa.jpg");

    ToolManager* manager = ToolManager::getInstance();
    manager->clear(true);
    manager->clearToolfnCall();
    manager->registerManager(getContentLayer(), 49);

    if (studio::ToolPageControl* pager = loadTools(kToolsTable, 300, 20)) {
        if (ui::Widget* table = findViewByName(getRootNode(), "table")) {
            placeToolPager(pager, table);
        } else {
            log("SpaScene: no widget \"table\" in %s; the tools are not shown", kLayout);
        }
        pager->setPage(kOpenPage);
        pager->setIndicate("content/spa/point_1.png", "content/spa/point_2.png");
    }
    lockTools();

    if (Tool* darkCircles = toolAt(6, 1)) {
        studio::ToolBean bean = darkCircles->getToolBean();
        bean.setTargetPath(GameData::getInstance()->getModelId() == 4 ? "spa/dark_circles1.png"
                                                                      : "spa/dark_circles.png");
        darkCircles->setLogicData(bean);
        if (studio::OperateLogic* logic = darkCircles->getLogic()) logic->dataRefresh();
    }

    buttonLayer = UIButtonLayer::create("btn_2.csb", true);
    if (buttonLayer) {
        buttonLayer->setPositionY(buttonLayer->getPositionY() - 30);
        buttonLayer->setFlurryKey("Spa");
        addToUILayer(buttonLayer, 100);
    }
    manager->setToolClickCallback([this](Tool* tool) { toolClick(tool); });
    if (getRootNode()) getRootNode()->setVisible(false);
    initRandMusic();
    setCurrentPage(1);
    return true;
}

void SpaScene::initModel() {
    Armature* model = studio::ModelBones::loadArmature(kExport, kArmature);
    if (!model) {
        log("SpaScene: the model \"%s\" cannot be made", kArmature);
        return;
    }
    setModel(model);
    CMVisibleRect::setPosition(model, 320, 500);
    addToContentLayer(model, -1);
    model->getAnimation()->playWithIndex(0);
    for (Bone* bone : model->getBones()) bone->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    addBoneListener(kLeftEye, [this](Bone* bone, const std::string& name) { maskTap(bone, name); });
    addBoneListener(kRightEye, [this](Bone* bone, const std::string& name) { maskTap(bone, name); });
}

void SpaScene::replaceModel() {
    const int n = GameData::getInstance()->getModelId();
    changeBoneSkin("h_eye_2", format("studio/animation/spa/model%d/eye.png", n));
    changeBoneSkin("h_eye_1", n <= 2 ? format("content/makeup/h_eye/%d.png", n)
                                     : format("content/makeup/h_eye_b/%d.png", n - 2));
    static const std::pair<const char*, const char*> kPictures[] = {
        {"towel_on_hair1", "towel_on_hair"},
        {"h_close_eye", "h_close_eye"},
        {"brow", "brow"},
        {"h_model1", "h_model"},
        {"fur_1", "brow_1"},
        {"fur_2", "brow_2"},
    };
    for (const auto& [bone, picture] : kPictures)
        changeBoneSkin(bone, format("studio/animation/spa/model%d/%s.png", n, picture));
    hideBone("dark_circles_1");
}

void SpaScene::preHideModel() {
    for (const char* bone : {"h_eye", kLeftEye, kRightEye, "facial_scrub", "facial_mask", "cream",
                             "facial_dullness", "dry_hair1", "wet_hair", "water_drop"})
        hideBone(bone);
    for (const char* bone : {"red_eye1", "red_eye2", "h_eyelash"}) showBone(bone);
}

void SpaScene::lockTools() {
    giftTools.clear();
    giftTools[10] = {5, 2};
    for (const auto& [gift, at] : giftTools) {
        Tool* tool = toolAt(at.first, at.second);
        if (!tool || RewardingService::getInstance()->isFree(gift, -1)) continue;
        Sprite* mark = Sprite::create("content/lock_reward.png");
        if (!mark) continue;
        mark->setTag(kLockMarkTag);
        mark->setPosition(tool->getContentSize().width / 2, tool->getContentSize().height / 2);
        tool->addSlefChild(mark, false, 65535);
    }
}

void SpaScene::rewardCallback(int) {
    for (const auto& [gift, at] : giftTools) {
        if (!RewardingService::getInstance()->isFree(gift, -1)) continue;
        Tool* tool = toolAt(at.first, at.second);
        if (Node* mark = tool ? tool->getChildByTag(kLockMarkTag) : nullptr) mark->setVisible(false);
    }
}

bool SpaScene::touchTool(Tool* tool) {
    Node* mark = tool ? tool->getChildByTag(kLockMarkTag) : nullptr;
    return !mark || !mark->isVisible();
}

void SpaScene::toolCanNotUse(Tool* tool) {
    Node* mark = tool ? tool->getChildByTag(kLockMarkTag) : nullptr;
    if (!mark || !mark->isVisible()) return;
    RewardingService* service = RewardingService::getInstance();
    if (service->needShowReward() && service->getLockedNum() == 9)
        RewardingLayer::showInNode(this, tool, false);
    else
        studio::PopDialog::showInNode(this, "reward_text4", nullptr, tool, nullptr, "popup_reward.csb");
}

void SpaScene::initRandMusic() {
    voiceLines = {"sound/model/spa/spa_facialclean1.mp3", "sound/model/spa/spa_facialclean2.mp3",
                  "sound/model/spa/spa_facialmask.mp3", "sound/model/spa/spa_powder.mp3",
                  "sound/model/spa/spa_scrub.mp3"};
}

void SpaScene::onEnter() {
    SpaLayer::onEnter();
    CMAudioUtil::playBackGroundMusic(kMusic);
    restartBlink();
    RewardingService::getInstance()->setUnLockedDelegate([this](int claimed) { rewardCallback(claimed); });
}

void SpaScene::onEnterTransitionDidFinish() {
    SpaLayer::onEnterTransitionDidFinish();
    studio::Analytics::sendScreenEvent(kScreenName);
    if (!introPending) return;
    introPending = false;
    studio::ToolPageControl* pager = getToolPager();
    if (pager) pager->setTouchLock(true);
    CMAudioUtil::playEffect("sound/ui/Notification_blip.mp3");
    int page = GameData::getInstance()->getRewardPage();
    if (page == 0) page = 1;
    runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create([pager, page] {
                                   if (!pager) return;
                                   pager->scrollToPage(page, 1.0f, [pager] { pager->setTouchLock(false); });
                               })));
    if (buttonLayer) buttonLayer->playEnterAction();
    CMAudioUtil::playEffect("sound/model/spa/spa_start.mp3");
    if (getRootNode()) getRootNode()->setVisible(true);
    playTimeline("in", false);
    studio::Analytics::sendEvent("spa", "enter");
}

void SpaScene::onExit() {
    stopAllActions();
    unschedule(kBlinkSchedule);
    RewardingService::getInstance()->setUnLockedDelegate([](int) {});
    GameData::getInstance()->setRewardPage(0);
    SpaLayer::onExit();
}

void SpaScene::leave(const std::function<void()>& route) {
    // The lock keeps touches off, not the back key: a second leave would start a second route.
    if (leaving) return;
    leaving = true;
    GameHelper::getInstance()->lockScreen();
    if (buttonLayer) buttonLayer->playUIAction("out", false);
    runAction(Sequence::create(DelayTime::create(kLeaveDelay), CallFunc::create(route)));
    if (ParticleSystem* finish = ParticleSystem::create("particle/finish.plist")) {
        CMVisibleRect::setPosition(finish, 320, 480);
        finish->setDuration(1.0f);
        addToUILayer(finish);
    }
}

void SpaScene::transactionScene() {
    leave([] { SceneEnterController::getInstance()->enterMakeupScene(); });
}

bool SpaScene::onBackKeyDown() {
    leave([] { SceneEnterController::getInstance()->enterMapScene(); });
    return false;
}

Tool* SpaScene::toolAt(long page, long position) const {
    studio::ToolPageControl* pager = getToolPager();
    return pager ? pager->getTool(page, position) : nullptr;
}

std::pair<long, long> SpaScene::placeOf(const Tool* tool) const {
    studio::ToolPageControl* pager = getToolPager();
    if (!pager || !tool) return {0, 0};
    for (long page = 1; page <= pager->getPageCount(); ++page) {
        const std::vector<Tool*> tools = pager->getTools(page);
        for (size_t i = 0; i < tools.size(); ++i)
            if (tools[i] == tool) return {page, static_cast<long>(i) + 1};
    }
    return {0, 0};
}

void SpaScene::restartBlink() {
    unschedule(kBlinkSchedule);
    blinkInterval = static_cast<float>(GameHelper::getInstance()->getRandNum(5, 8));
    schedule(
        [this](float) {
            if (Armature* model = getModel()) model->getAnimation()->play("Animation1");
        },
        blinkInterval, kRepeatForever, 3.0f, kBlinkSchedule);
}

void SpaScene::openEyes() {
    hideBone(kShutEyes);
    restartBlink();
}

void SpaScene::coolDownVoice(float seconds) {
    voiceAllowed = false;
    runAction(
        Sequence::create(DelayTime::create(seconds), CallFunc::create([this] { voiceAllowed = true; })));
}

bool SpaScene::maskOn(const std::string& boneName) {
    Node* display = displayOf(getModel() ? getModel()->getBone(boneName) : nullptr);
    return display && display->getOpacity() != 0;
}

bool SpaScene::maskOpaque(const std::string& boneName) {
    Node* display = displayOf(getModel() ? getModel()->getBone(boneName) : nullptr);
    return display && display->getOpacity() == 255;
}

void SpaScene::toolBegin(Tool* tool) {
    SpaLayer::toolBegin(tool);
    // A refused tool has left use and gets no toolEnd: shutting the eyes now would leave them shut.
    if (!touchTool(tool)) return;
    unschedule(kBlinkSchedule);
    if (Armature* model = getModel()) model->getAnimation()->stop();
    showBone(kShutEyes);

    const auto at = placeOf(tool);
    if (isPosition(at, 5, 1, 4)) {
        if (voiceAllowed) CMAudioUtil::playEffect(format("sound/model/spa/spa_eyemask%d.mp3", oneOrTwo()));
        coolDownVoice(kMaskVoiceCooldown);
    } else if (at == std::make_pair(6L, 2L)) {
        CMAudioUtil::playEffect("sound/model/spa/spa_brow.mp3");
    } else if (at == std::make_pair(7L, 2L) || at == std::make_pair(3L, 2L)) {
        CMAudioUtil::playEffect("sound/tool/magic.mp3");
    } else if (isPosition(at, 1, 1, 4)) {
        CMAudioUtil::playEffect("sound/tool/pick_box7.mp3");
        CMAudioUtil::playRandomEffect(voiceLines);
    }
}

void SpaScene::toolMove(Tool*) {}

void SpaScene::toolEnd(Tool* tool) {
    const auto at = placeOf(tool);
    const bool eyeMask = isPosition(at, 5, 1, 4);
    if (!eyeMask || (!maskOn(kLeftEye) && !maskOn(kRightEye))) openEyes();

    if (at == std::make_pair(1L, 5L)) {
        fadeBoneSkinIn("water_drop", 1.0f);
        runAction(Sequence::create(DelayTime::create(3.0),
                                   CallFunc::create([this] { fadeBoneSkinOut("water_drop", 1.0f); })));
        CMAudioUtil::playEffect("sound/model/spa/spa_sprayer.mp3");
    } else if (at == std::make_pair(7L, 3L)) {
        CMAudioUtil::playEffect("sound/ui/button_next.mp3");
        transactionScene();
    } else if (!eyeMask && !isPosition(at, 1, 1, 4) && at != std::make_pair(3L, 1L)) {
        CMAudioUtil::playRandomEffect(voiceLines);
    }
}

void SpaScene::toolClick(Tool* tool) {
    if (placeOf(tool) != std::make_pair(7L, 3L)) return;
    CMAudioUtil::playEffect("sound/ui/button_next.mp3");
    transactionScene();
}

void SpaScene::logicDone(EventCustom* event) {
    auto* data = event ? static_cast<studio::LogicData*>(event->getUserData()) : nullptr;
    if (!data || !data->tool) return;
    Tool* tool = data->tool;
    const std::string& name = data->name;
    const auto at = placeOf(tool);

    if (isPosition(at, 1, 1, 3)) {
        // Moving them over frees the maker's cap, which counts only bubbles not yet handed over.
        Tool* washer = toolAt(1, 4);
        if (auto* logic = washer ? dynamic_cast<MyLogic_2*>(washer->getLogic()) : nullptr)
            logic->addNode(tool->getLogic());
    } else if (at == std::make_pair(3L, 1L)) {
        const size_t cut = name.rfind('_');
        if (cut == std::string::npos) {
            log("痘痘和痘印骨骼的名称可能有问题");
            return;
        }
        const std::string n = name.substr(cut + 1);
        if (isBoneShow("doudou_" + n)) showBone("pimple_marks_" + n);
        Bone* bone = getModel() ? getModel()->getBone(name) : nullptr;
        if (!bone || bone->getTag() == kPusTag) return;
        bone->setTag(kPusTag);
        pusPop(bone);
        if (voiceAllowed) CMAudioUtil::playEffect("sound/model/spa/spa_pimple.mp3");
        coolDownVoice(kPimpleVoiceCooldown);
    } else if (at == std::make_pair(6L, 2L)) {
        CMAudioUtil::playEffect("sound/tool/eyebrowclip_use.mp3");
        clipTweezers(tool);
    } else if (isPosition(at, 5, 1, 4)) {
        const int k = static_cast<int>(at.second);
        setEyeMask(tool, name, format("content/spa/eye_mask%d_f.png", k), k);
    }
}

void SpaScene::pageChange(int page) {
    SpaLayer::pageChange(page);
    resetEyeMask();
    if (page != 1) fadeBoneSkinOut("facial_dullness", 0.5f);
}

void SpaScene::logicBegin(EventCustom*) {}
void SpaScene::logicMove(EventCustom*) {}

void SpaScene::pusPop(Bone* bone) {
    Node* display = displayOf(bone);
    if (!display) return;
    Sprite* pus = Sprite::create(format("content/spa/pus_%d.png", oneOrTwo()));
    if (!pus) return;
    pus->setPosition(worldCentre(display));
    pus->setScale(0);
    addToUILayer(pus, kTopDepth);
    pus->runAction(Sequence::create(ScaleTo::create(0.15, 1.0f), DelayTime::create(0.45),
                                    FadeOut::create(0.65), RemoveSelf::create()));
}

void SpaScene::clipTweezers(Tool* tool) {
    Sprite* use = tool->getUseSprite();
    // A clip still running would take the other's frame as the one to show again afterwards.
    if (!use || clipping) return;
    Animation* clip = Animation::create();
    clip->addSpriteFrameWithFile("content/spa/tweezers_u1.png");
    clip->addSpriteFrameWithFile("content/spa/tweezers_u2.png");
    clip->setDelayPerUnit(0.1);
    clip->setLoops(2);
    clip->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(clip);
    if (!animate) return;
    clipping = true;
    // Runs on the tool's picture, which the scene owns: it cannot outlive the scene.
    use->runAction(Sequence::create(animate, CallFunc::create([this] { clipping = false; })));
}

void SpaScene::setEyeMask(Tool* tool, const std::string& boneName, const std::string& maskPicture,
                          int maskNumber) {
    Bone* bone = getModel() ? getModel()->getBone(boneName) : nullptr;
    Node* display = displayOf(bone);
    if (!tool || !display) return;
    if (display->getOpacity() != 0 && display->isVisible()) return;
    if (boneName == kLeftEye) leftMaskNumber = maskNumber;
    if (boneName == kRightEye) rightMaskNumber = maskNumber;
    if (!maskPicture.empty()) {
        auto* skin = dynamic_cast<Sprite*>(display);
        Sprite* source = Sprite::create(maskPicture);
        if (skin && source && source->getSpriteFrame()) skin->setSpriteFrame(source->getSpriteFrame());
    }
    Sprite* use = tool->getUseSprite();
    if (display->getOpacity() != 0 || use->getOpacity() != 255) return;
    display->setOpacity(255);
    display->setVisible(true);
    for (int half : {1, 2}) {
        Node* h = tool->getChildByTag(half);
        if (!h || h->getOpacity() != 0) continue;
        h->setVisible(false);
        display->setTag(half);
        break;
    }
    use->runAction(FadeOut::create(0.15));
    if (maskOn(kLeftEye) && maskOn(kRightEye))
        runAction(Sequence::create(DelayTime::create(kMaskResetDelay),
                                   CallFunc::create([this] { resetEyeMask(); })));
    // Only a mask actually laid pops: a report over a bare eye with a used-up mask is silent.
    CMAudioUtil::playEffect("sound/tool/Popping.mp3");
}

void SpaScene::resetEyeMask() {
    fadeBoneSkinOut(kLeftEye, 0.5f);
    fadeBoneSkinOut(kRightEye, 0.5f);
    hideBone(kShutEyes);
    for (long k = 1; k <= 4; ++k) {
        Tool* tool = toolAt(5, k);
        if (!tool) continue;
        for (int half : {1, 2}) {
            if (Node* h = tool->getChildByTag(half)) {
                h->setOpacity(255);
                h->setVisible(true);
            }
        }
    }
}

void SpaScene::addBoneListener(const std::string& boneName, const BoneCallback& callback) {
    Bone* bone = getModel() ? getModel()->getBone(boneName) : nullptr;
    Node* display = displayOf(bone);
    if (!display) return;
    if (Node* old = getChildByTag(kTapAreaTag)) old->removeFromParentAndCleanup(true);

    LayerColor* area = LayerColor::create(Color4B(255, 0, 0, 0));
    area->setTag(kTapAreaTag);
    area->setName("spa_tap_" + boneName);
    area->setContentSize(display->getContentSize());
    area->setIgnoreAnchorPointForPosition(false);
    area->setAnchorPoint(Vec2(0, 0));
    area->setPosition(bone->getDisplayWorldBoundingBox().origin);
    addToUILayer(area);

    auto inside = [area](Touch* touch) {
        return area->getBoundingBox().containsPoint(
            area->getParent()->convertToNodeSpace(touch->getLocation()));
    };
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [area, inside](Touch* touch, Event*) {
        return UtilSet::getInstance()->isAncestorsVisible(area) && inside(touch);
    };
    auto finished = [bone, boneName, callback, inside](Touch* touch, Event*) {
        if (inside(touch) && callback) callback(bone, boneName);
    };
    listener->onTouchEnded = finished;
    listener->onTouchCancelled = finished;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, area);
}

void SpaScene::maskTap(Bone* bone, const std::string& name) {
    if (leftMaskNumber == 0 && rightMaskNumber == 0) return;
    const int k = name == kLeftEye ? leftMaskNumber : rightMaskNumber;
    Tool* tool = toolAt(5, k);
    Node* display = displayOf(bone);
    if (!tool || !display) return;
    if (!display->isVisible() || display->getOpacity() != 255) return;
    Node* half = nullptr;
    if (display->getTag() == 1) {
        half = tool->getChildByTag(1);
        hideBone("red_eye1");
    } else if (display->getTag() == 2) {
        half = tool->getChildByTag(2);
        hideBone("red_eye2");
    }
    if (!half) return;

    Sprite* flying = Sprite::create(format("content/spa/eye_mask%d_u.png", k));
    if (!flying) return;
    flying->setPosition(worldCentre(display));
    addToUILayer(flying, kTopDepth);
    hideBone(name);
    flying->runAction(
        Sequence::create(Spawn::create(MoveTo::create(0.35, worldCentre(half)), FadeOut::create(0.35)),
                         CallFunc::create([this, half, display] {
                             half->setOpacity(0);
                             half->setVisible(true);
                             half->runAction(FadeIn::create(0.3));
                             display->setVisible(true);
                             if (!maskOpaque(kLeftEye) && !maskOpaque(kRightEye)) openEyes();
                         }),
                         RemoveSelf::create()));
}
