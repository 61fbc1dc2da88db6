#include "scene/PhotoScene.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "action/ActionInterval.h"
#include "app/SceneEnterController.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/StringFormat.h"
#include "bridge/AdsManager.h"
#include "bridge/Analytics.h"
#include "bridge/FileUtility.h"
#include "bridge/KVRInternalLibManager.h"
#include "bridge/RuntimePermissionManager.h"
#include "common/CGSprite.h"
#include "common/GameData.h"
#include "common/GameHelper.h"
#include "common/UIButtonLayer.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"
#include "model/ModelBones.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "particle/ParticleSystem.h"
#include "render/Image.h"
#include "render/RenderTexture.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "reward/UtilSet.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"
#include "ui/Button.h"
#include "ui/LayoutReader.h"
#include "ui/Timeline.h"

using namespace eng;
using eng::ui::CheckBox;
using eng::ui::Widget;
using studio::CMAudioUtil;
using studio::CMVisibleRect;

namespace {

constexpr const char* kFriendPicture = "content/photo/people_%d.png";
constexpr const char* kNoFriend = "content/photo/people_0.png";
constexpr const char* kBackground = "content/bg/show_bg_%d.jpg";
constexpr const char* kCommonClick = "sound/ui/button_common2.mp3";
constexpr const char* kMagic = "sound/ui/magic.mp3";

// Keys of the scene's one-shot steps, by which a pending one is cancelled.
constexpr const char* kHideFriendChooser = "photo_hide_friends";
constexpr const char* kHideBgChooser = "photo_hide_bg";
constexpr const char* kHidePopup = "photo_hide_popup";
constexpr const char* kFriendStandby = "photo_friend_standby";
constexpr const char* kPopupStandby = "photo_popup_standby";
constexpr const char* kShowPhoto = "photo_show_capture";
constexpr const char* kSavePhoto = "photo_save";
constexpr const char* kBannerLater = "photo_banner_later";

const char* const kClothingBones[] = {"headwear_1", "necklace_1", "earings_1",  "top_1",
                                      "bottom_1",   "gloves_1",   "stocking_1", "accessories_1"};

std::string nameOf(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    return node ? node->getName() : std::string();
}

bool contains(const std::string& name, const char* part) {
    return name.find(part) != std::string::npos;
}

// The number a widget name ends in: its last character as a decimal digit, or -1.
int lastDigit(const std::string& name) {
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name.back()))) return -1;
    return name.back() - '0';
}

Node* displayOf(Armature* armature, const char* bone) {
    Bone* b = armature ? armature->getBone(bone) : nullptr;
    return b ? b->getDisplayRenderNode() : nullptr;
}

// Open eyes: the closed-eye picture transparent, the eye shadow shown.
void openEyes(Armature* armature) {
    if (Node* closed = displayOf(armature, "f_close_eye")) closed->setOpacity(0);
    if (Node* shadow = displayOf(armature, "eye_shadow")) shadow->setVisible(true);
}

// The same on the eye pictures themselves, whether or not the bones show them at the moment.
void resetEyes(Armature* armature) {
    for (const char* name : {"f_close_eye", "eye_shadow"}) {
        Bone* bone = armature->getBone(name);
        for (int i = 0; bone && i < bone->getDisplayCount(); ++i) {
            Node* eye = bone->getDisplay(i);
            if (!eye) continue;
            if (name[0] == 'f')
                eye->setOpacity(0);
            else
                eye->setVisible(true);
        }
    }
}

void closeEyes(Armature* armature) {
    if (Node* shadow = displayOf(armature, "eye_shadow")) shadow->setVisible(false);
    if (Node* closed = displayOf(armature, "f_close_eye")) closed->setOpacity(255);
}

void removeListener(EventListenerTouchOneByOne*& listener) {
    if (!listener) return;
    if (auto* d = Director::getInstance()->getEventDispatcher()) d->removeEventListener(listener);
    listener = nullptr;
}

}  // namespace

std::string PhotoScene::mailBody(bool iPhone) {
    if (!iPhone)
        return "Hey, my dear friend,Can you imagine where I am now? I am learning how to be a real "
               "glimmerholt in "
               "the Glimmerholt Velloran! I design my tiara with different diamonds, pearls and jewels. Add "
               "as many "
               "of them as you want! And I try tons of fabulous outfit and gorgeous makeover! Do you want to "
               "enjoy "
               "the wonderful life in velloran? Wow, you won\u2019t miss that great opportunity! Let\u2019s "
               "get "
               "surprises here and write down all the wonderful memory! Don\u2019t hesitate to join it with "
               "me. "
               "It\u2019s FREE now!";
    return "<html><body><p>Hi, my dear friend, </p><p>Can you imagine where I am now? I am learning how to "
           "be a "
           "real glimmerholt in the Glimmerholt Velloran!</p><p>I design my tiara with different diamonds, "
           "pearls "
           "and jewels. Add as many of them as you want!</p><p>And I try tons of fabulous outfit and "
           "gorgeous "
           "makeover!</p><p>Do you want to enjoy the wonderful life in velloran? Wow, you won\u2019t miss "
           "that "
           "great opportunity!</p><p>Let\u2019s get surprises here and write down all the wonderful "
           "memory!</p>"
           "<p>Don\u2019t hesitate to join it with me. It\u2019s FREE now!</p>"
           "<p><a href=\"https://apps.apple.com/app/glimmerholt\">Glimmerholt</a></p></body></html>";
}

Scene* PhotoScene::scene() {
    Scene* scene = Scene::create();
    PhotoScene* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    scene->traceInit();
    return scene;
}

PhotoScene* PhotoScene::create() {
    return createAutoreleased<PhotoScene>();
}

PhotoScene::PhotoScene()
    : album(std::make_shared<AlbumQueue>()), alive(std::make_shared<PhotoScene*>(this)) {}

PhotoScene::~PhotoScene() {
    *alive = nullptr;
    // Listeners first: their handlers reach the children removed below.
    removeListener(modelTouchListener);
    removeListener(friendChooserListener);
    releaseCapture();
    ArmatureDataManager::getInstance()->removeArmatureFileInfo(kDressExport);
    removeAllChildren();
    TextureCache::getInstance()->removeUnusedTextures();
}

PhotoScene::AlbumQueue::~AlbumQueue() {
    for (Image* image : pending) image->release();
}

void PhotoScene::AlbumQueue::save(Image* image, const std::shared_ptr<AlbumQueue>& self) {
    busy = true;
    std::weak_ptr<AlbumQueue> queue = self;
    studio::KVRInternalLibManager::saveToAlbum(
        image,
        [image, queue](bool ok) {
            image->release();
            studio::KVRInternalLibManager::popAlertDialog(ok ? "Save Successfully!" : "Save Failed!");
            auto q = queue.lock();
            if (!q) return;
            q->busy = false;
            if (q->pending.empty()) return;
            Image* next = q->pending.front();
            q->pending.pop_front();
            q->save(next, q);
        },
        kAlbumName);
}

bool PhotoScene::init() {
    if (!initWithCSBFile(kLayout)) return false;
    visibleSize = Director::getInstance()->getVisibleSize();
    setBackground(format(kBackground, GameData::getInstance()->getPhotoBgId()));

    initModel();
    initPhotoShowWidget();

    if (Widget* people = findViewByName("btn_people"))
        people->runAction(RepeatForever::create(
            Sequence::create(ScaleTo::create(0.75, 1.1f), ScaleTo::create(0.75, 1.0f))));

    buttonLayer = UIButtonLayer::create("btn_2.csb", true);
    if (buttonLayer) {
        buttonLayer->setPositionY(buttonLayer->getPositionY() - 30);
        buttonLayer->setFlurryKey("Photo");
        addToUILayer(buttonLayer, 100);
    }

    activeParticles.clear();
    particleFiles = {"particle/particle6.plist", "particle/particle5.plist", "particle/particle4.plist",
                     "particle/particle3.plist", "particle/particle2.plist", "particle/particle1.plist"};

    blinkDelay = UtilSet::getInstance()->randomF(5, 10, 2);
    runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(blinkDelay), CallFunc::create([this] { blinkEye(); }))));

    initChooseModelWidget();
    initChooseBgNode();

    if (Widget* layoutNext = findViewByName("public_btn_next")) {
        layoutNext->setVisible(false);
        layoutNext->setEnabled(false);
    }
    if (auto* next = ui::Button::create("studio/ui/studio_ui/public/public_btn_next.png")) {
        CMVisibleRect::setPosition(next, 14, 112, studio::kBorderRight, studio::kBorderTop);
        next->setName("public_btn_next");
        addToUILayer(next, 50);
        next->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { onButtonClick(sender, type); });
    }
    return true;
}

// --- the stage ---

Armature* PhotoScene::buildModel() {
    Armature* model = studio::ModelBones::loadArmature(kDressExport, "plux_dressup");
    if (!model) return nullptr;

    if (Node* closed = displayOf(model, "f_close_eye")) closed->setOpacity(0);
    if (Node* shadow = displayOf(model, "eye_shadow")) shadow->setOpacity(255);

    GameData* game = GameData::getInstance();
    const int m = game->getModelId();
    const std::pair<const char*, std::string> pictures[] = {
        {"f_model", format("studio/animation/dress/model%d/%s.png", m, "model")},
        {"f_eye", "content/makeup/h_eye/1.png"},
        {"hair_1", format("content/makeup/%s/%d.png", "hair", m)},
        {"f_close_eye", format("studio/animation/dress/model%d/%s.png", m, "f_close_eye")},
        {"rouge", format("studio/animation/makeup/model%d/%s.png", m, "rouge")},
    };
    for (const auto& [bone, picture] : pictures) {
        Bone* b = model->getBone(bone);
        if (b && dynamic_cast<Sprite*>(b->getDisplay(0))) studio::ModelBones::changeSkin(b, picture, false);
    }
    for (const char* bone : kClothingBones)
        if (Bone* b = model->getBone(bone)) b->changeDisplayWithIndex(-1, true);

    GameHelper* helper = GameHelper::getInstance();
    if (Sprite* makeUp = game->getMakeUpSprite()) {
        helper->changeSkinWithScale(model, "make", makeUp, 0.281f);
        if (Bone* brow = model->getBone("f_brow")) brow->changeDisplayWithIndex(-1, true);
    }
    if (Sprite* eyeShadow = game->getEyeShadowSprite())
        helper->changeSkinWithScale(model, "eye_shadow", eyeShadow, 0.281f);
    else if (Node* shadow = displayOf(model, "eye_shadow"))
        shadow->setOpacity(0);
    game->initMakeToDress(model, "content/makeup/");
    return model;
}

void PhotoScene::initModel() {
    if (Armature* kept = GameData::getInstance()->getGameArmature()) {
        modelArmature = kept;
        // The dress-up scene may have left her mid-blink, and still on its stage.
        resetEyes(kept);
        kept->removeFromParentAndCleanup(false);
    } else {
        modelArmature = buildModel();
    }
    if (modelArmature) {
        CMVisibleRect::setPosition(modelArmature, 400.5f, 410.5f);
        addToContentLayer(modelArmature, 51);
        modelArmature->setScale(0.9f);
        modelArmature->getAnimation()->playWithIndex(0);
    }

    friendSprite = CGSprite::create(kNoFriend);
    if (friendSprite) {
        CMVisibleRect::setPosition(friendSprite, 150, 464);
        addToContentLayer(friendSprite, 50);
        friendSprite->setAdjustPosOffset(400, 400, 200, 200);
        friendSprite->setNeedAdjustPostion(true);
        friendSprite->setPixelAble(true);
    }

    if (!modelArmature) return;
    modelTouchListener = EventListenerTouchOneByOne::create();
    modelTouchListener->setSwallowTouches(true);
    modelTouchListener->onTouchBegan = [this](Touch* t, Event* e) { return onModelTouchBegan(t, e); };
    modelTouchListener->onTouchMoved = [this](Touch* t, Event* e) { onModelTouchMoved(t, e); };
    modelTouchListener->onTouchEnded = [this](Touch* t, Event* e) { onModelTouchEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(modelTouchListener,
                                                                                          modelArmature);
}

bool PhotoScene::onModelTouchBegan(Touch* touch, Event*) {
    if (!modelArmature) return false;
    return Rect(-100, 0, 200, 400).containsPoint(modelArmature->convertToNodeSpaceAR(touch->getLocation()));
}

void PhotoScene::onModelTouchMoved(Touch* touch, Event*) {
    if (modelArmature) modelArmature->setPosition(modelArmature->getPosition() + touch->getDelta());
}

void PhotoScene::onModelTouchEnded(Touch*, Event*) {
    if (!modelArmature) return;
    modelArmature->setPosition(CGSprite::pulledBackPosition(modelArmature, visibleSize, 300, 350, 200, 200));
}

void PhotoScene::blinkEye() {
    auto* once =
        Sequence::create(CallFunc::create([this] { closeEyes(modelArmature); }), DelayTime::create(0.15),
                         CallFunc::create([this] { openEyes(modelArmature); }), DelayTime::create(0.25));
    runAction(Repeat::create(once, 2));
}

// --- choosers, particles and buttons ---

Node* PhotoScene::makeChooser(const std::string& file, ui::Timeline*& timeline, int z) {
    timeline = nullptr;
    Widget* node = ui::LayoutReader::loadNode(file);
    if (!node) return nullptr;  // the reader has said why
    node->setContentSize(visibleSize);
    node->doLayout();
    setClickForBtns(node);
    setClickForCheckBoxs(node);
    timeline = ui::LayoutReader::loadTimeline(file);
    if (timeline) node->runAction(timeline);
    addToUILayer(node, z);
    node->setVisible(false);
    return node;
}

void PhotoScene::initChooseModelWidget() {
    friendChooser = makeChooser(kFriendChooserLayout, friendChooserTimeline, kFriendChooserZ);
    Node* area = friendChooser ? friendChooser->findDescendantByName("show3_abs") : nullptr;
    if (!area) return;
    friendChooserListener = EventListenerTouchOneByOne::create();
    friendChooserListener->setSwallowTouches(false);
    friendChooserListener->onTouchBegan = [this](Touch*, Event*) {
        if (!friendChooser || !friendChooser->isVisible()) return false;
        friendChooser->setVisible(false);
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        friendChooserListener, area);
}

void PhotoScene::initChooseBgNode() {
    bgChooser = makeChooser(kBgChooserLayout, bgChooserTimeline, kBgChooserZ);
}

void PhotoScene::setBanner(bool visible) {
    studio::AdsManager::setVisiable(studio::kTypeBannerAds, visible);
}

void PhotoScene::showNow(Node* node, const std::string& key) {
    unschedule(key);  // a hide still pending from a close just before must not undo this
    if (node) node->setVisible(true);
}

void PhotoScene::hideLater(Node* node, const std::string& key) {
    unschedule(key);
    if (!node) return;
    scheduleOnce([node](float) { node->setVisible(false); }, kHideDelay, key);
}

void PhotoScene::showChooseModelWidget() {
    setBanner(false);
    if (!friendChooser) return;
    showNow(friendChooser, kHideFriendChooser);
    if (!friendChooserTimeline) return;
    friendChooserTimeline->play("in", false);
    unschedule(kFriendStandby);
    scheduleOnce([this](float) { friendChooserTimeline->play("standby", true); }, 1.0f, kFriendStandby);
}

void PhotoScene::hideChooseModelWidget() {
    setBanner(true);
    if (!friendChooser) return;
    unschedule(kFriendStandby);
    if (friendChooserTimeline) friendChooserTimeline->play("out", false);
    hideLater(friendChooser, kHideFriendChooser);
}

void PhotoScene::showHideButton() {
    playTimeline("open", false);
}
void PhotoScene::hideParticleButton() {
    playTimeline("close", false);
}

void PhotoScene::changeOtherModel(const std::string& path) {
    if (!friendSprite) {
        ENG_ASSERT(false, "The other model is nullptr");
        return;
    }
    friendSprite->setTextureAndImage(path);
    if (ParticleSystem* sparkle = ParticleSystem::create("particle/photo_prince.plist")) {
        sparkle->setDuration(1);
        // Ended sparkles go, so changing friends does not pile them up.
        sparkle->setAutoRemoveOnFinish(true);
        const Size s = friendSprite->getContentSize();
        sparkle->setPosition(s.width / 2, s.height / 2);
        friendSprite->addChild(sparkle);
    }
}

void PhotoScene::playParticleSystem(const std::string& name, int number) {
    auto found = activeParticles.find(name);
    if (found != activeParticles.end()) {
        if (found->second) found->second->removeFromParentAndCleanup(true);
        activeParticles.erase(found);
        return;
    }
    if (number < 1 || number > static_cast<int>(particleFiles.size())) return;
    ParticleSystem* particle = ParticleSystem::create(particleFiles[static_cast<size_t>(number - 1)]);
    if (!particle) return;
    particle->setDuration(-1);
    addToContentLayer(particle, kEffectZ);
    activeParticles[name] = particle;

    CMAudioUtil::stopEffectBySoundId(voiceId);
    const char* mood = GameData::getInstance()->getModelId() > 2 ? "good" : "bad";
    const int line = 1 + static_cast<int>(Random::next31() % 3);
    voiceId = CMAudioUtil::playEffect(format("sound/model/show/photo_particle_%s%d.mp3", mood, line), false);
}

void PhotoScene::onCheckBoxClick(Ref* sender, CheckBox::EventType) {
    const std::string name = nameOf(sender);
    if (!contains(name, "btn_particle_")) return;
    const int n = lastDigit(name);
    if (n < 1 || n > 6) return;
    CMAudioUtil::playEffect(kMagic, false);
    playParticleSystem(name, n);
}

void PhotoScene::onButtonClick(Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED) return;
    bannerShown = true;
    const std::string name = nameOf(sender);
    if (name == "btn_people") {
        CMAudioUtil::stopAllEffect();
        CMAudioUtil::playEffect("sound/model/photo/photo_choosefriend.mp3", false);
        showChooseModelWidget();
        bannerShown = false;
    } else if (name == "btn_no") {
        changeOtherModel(kNoFriend);
        hideChooseModelWidget();
    } else if (contains(name, "btn_people_")) {
        const int n = lastDigit(name);
        if (n < 0) return;
        changeOtherModel(format(kFriendPicture, n));
        hideChooseModelWidget();
        CMAudioUtil::stopAllEffect();
        CMAudioUtil::playEffect(kMagic, false);
        CMAudioUtil::playEffect(format("sound/model/photo/photo_character%d.mp3", n), false);
    } else if (name == "btn_camera") {
        CMAudioUtil::playEffect("sound/ui/button_camera.mp3", false);
        takePhoto();
        setBanner(false);
        bannerShown = false;
    } else if (name == "btn_particle") {
        CMAudioUtil::playEffect(kCommonClick, false);
        if (particleTrayOpen)
            hideParticleButton();
        else
            showHideButton();
        particleTrayOpen = !particleTrayOpen;
    } else if (name == "btn_mail") {
        if (mailButton) mailButton->setVisible(false);
        if (popupCloseButton) popupCloseButton->setVisible(false);
        CMAudioUtil::playEffect(kCommonClick, false);
        sendeMail();
        bannerShown = false;
    } else if (name == "btn_bg") {
        if (bgChooser) {
            showNow(bgChooser, kHideBgChooser);
            if (bgChooserTimeline) bgChooserTimeline->play("in", false);
        }
        CMAudioUtil::stopEffectBySoundId(voiceId);
        voiceId = CMAudioUtil::playEffect("sound/model/photo/photo_background.mp3", false);
    } else if (name == "show_btn_close") {
        CMAudioUtil::playEffect(kCommonClick, false);
        unschedule(kHideBgChooser);
        if (bgChooser) bgChooser->setVisible(false);
        setBanner(true);
        bannerShown = true;
    } else if (contains(name, "show_btn_bg")) {
        const int n = lastDigit(name);
        if (n < 0) return;
        CMAudioUtil::playBackGroundMusic(format("sound/bg/photo_bg%d.mp3", n));
        setBackground(format(kBackground, n));
        if (bgChooserTimeline) bgChooserTimeline->play("out", false);
        hideLater(bgChooser, kHideBgChooser);
    } else if (name == "popup_btn_close") {
        if (photoPopupTimeline) photoPopupTimeline->play("out", false);
        unschedule(kPopupStandby);
        unschedule(kHidePopup);
        scheduleOnce([this](float) { closePhotoPopup(); }, kHideDelay, kHidePopup);
        CMAudioUtil::playEffect(kCommonClick, false);
    } else if (name == "public_btn_next") {
        UtilSet::getInstance()->lockScreen();
        CMAudioUtil::playEffect("sound/ui/button_next.mp3", false);
        if (buttonLayer) buttonLayer->playUIAction("out", false);
        SceneEnterController::getInstance()->enterMini1Scene();
    }
}

// --- entering and leaving ---

void PhotoScene::onEnter() {
    StudioLayer::onEnter();
    CMAudioUtil::playBackGroundMusic("sound/bg/home_bgm.mp3");
}

void PhotoScene::onEnterTransitionDidFinish() {
    studio::Analytics::sendScreenEvent(kScreenName);
    if (firstEnter) {
        firstEnter = false;
        showHideButton();
        if (buttonLayer) buttonLayer->playEnterAction();
        CMAudioUtil::playEffect("sound/model/show/photo_start.mp3", false);
        playTimeline("in", false);
        runAction(
            Sequence::create(DelayTime::create(0.5), CallFunc::create([this] { hideParticleButton(); })));
    }
    if (!bannerShown) scheduleOnce([this](float) { setBanner(false); }, 0.2f, kBannerLater);
}

void PhotoScene::onExit() {
    // A permission answer that comes after the scene has gone must find no callback of it.
    studio::RuntimePermissionManager::getInstance()->onPermissionGrantedResult = nullptr;
    StudioLayer::onExit();
}

bool PhotoScene::onBackKeyDown() {
    UtilSet::getInstance()->lockScreen();
    if (buttonLayer) buttonLayer->playUIAction("out", false);
    SceneEnterController::getInstance()->enterMapScene();
    return false;
}

// --- the photo ---

void PhotoScene::initPhotoShowWidget() {
    photoPopup = makeChooser(kPopupLayout, photoPopupTimeline, kPopupZ);
    UtilSet* util = UtilSet::getInstance();
    mailButton = util->findViewByName(photoPopup, "btn_mail");
    popupCloseButton = util->findViewByName(photoPopup, "popup_btn_close");
}

void PhotoScene::takePhoto() {
    std::weak_ptr<PhotoScene*> scene = alive;
    studio::RuntimePermissionManager* permissions = studio::RuntimePermissionManager::getInstance();
    permissions->onPermissionGrantedResult = [scene](int code, bool granted) {
        auto self = scene.lock();
        if (self && *self) (*self)->onPermissionGrantedResult(code, granted);
    };
    permissions->requestRuntimePermissions(kPermissionCode, kPermissionMask);
}

void PhotoScene::onPermissionGrantedResult(int requestCode, bool granted) {
    if (requestCode != kPermissionCode) return;
    if (granted) {
        scheduleOnce([this](float) { saveImage(); }, 0.0f, kSavePhoto);
        eng::log("-------->anroid runtime permisson was granted,requestcode = %d", requestCode);
    } else {
        eng::log("-------->anroid runtime permisson was not  granted,requestcode = %d", requestCode);
    }
}

void PhotoScene::saveImage() {
    if (captureBusy) return;
    Node* panel = photoPopup ? photoPopup->findDescendantByName("show_Panel") : nullptr;
    if (!panel) {
        eng::log("PhotoScene: the photo popup has no \"show_Panel\"; no photo taken");
        return;
    }
    captureBusy = true;
    CMAudioUtil::playEffect("sound/model/show/photo_takephoto.mp3", false);
    if (ParticleSystem* flash = ParticleSystem::create("particle/photo_photo.plist")) {
        flash->setAutoRemoveOnFinish(true);
        addToContentLayer(flash, kEffectZ);
    }
    RenderTexture* picture =
        UtilSet::getInstance()->captureScreen({getBgLayer(), getContentLayer()}, panel->getContentSize());
    if (!picture) {
        captureBusy = false;
        return;
    }
    releaseCapture();
    capture = picture;
    capture->retain();
    capture->getTexture()->setAntiAliasTexParameters();
    saveToPhotoAlbum(capture);
    scheduleOnce([this](float) { showCapturedPhoto(capture); }, 0.2f, kShowPhoto);
}

void PhotoScene::saveToPhotoAlbum(RenderTexture* picture) {
    if (!picture) return;
    Image* image = picture->newImage();
    if (!image) return;
    // A photo taken while the previous save is pending waits for it, rather than being lost.
    if (album->busy) {
        album->pending.push_back(image);
        return;
    }
    album->save(image, album);
}

void PhotoScene::showCapturedPhoto(RenderTexture* picture) {
    Node* panel = photoPopup ? photoPopup->findDescendantByName("show_Panel") : nullptr;
    if (panel && picture) {
        if (auto* shown = dynamic_cast<Sprite*>(panel->getChildByName("RenderSprite"))) {
            shown->setTexture(picture->getTexture());
        } else if (Sprite* sprite = Sprite::createWithTexture(picture->getTexture())) {
            sprite->setName("RenderSprite");
            sprite->setFlippedY(true);
            sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
            const Size s = panel->getContentSize();
            sprite->setPosition(s.width / 2, s.height / 2);
            panel->addChild(sprite);
        }
        showNow(photoPopup, kHidePopup);
        if (photoPopupTimeline) {
            photoPopupTimeline->play("in", false);
            unschedule(kPopupStandby);
            scheduleOnce([this](float) { playPhotoPopupStandby(); }, kHideDelay, kPopupStandby);
        }
    }
    releaseCapture();
    captureBusy = false;
}

void PhotoScene::releaseCapture() {
    if (!capture) return;
    capture->removeFromParentAndCleanup(true);
    capture->release();
    capture = nullptr;
}

void PhotoScene::playPhotoPopupStandby() {
    if (photoPopupTimeline) photoPopupTimeline->play("standby", true);
}

void PhotoScene::closePhotoPopup() {
    if (photoPopup) photoPopup->setVisible(false);
    setBanner(true);
    bannerShown = true;
}

void PhotoScene::sendeMail() {
    auto showButtons = [this] {
        if (mailButton) mailButton->setVisible(true);
        if (popupCloseButton) popupCloseButton->setVisible(true);
    };
    if (mailBusy) {
        showButtons();
        return;
    }
    Node* area = photoPopup ? photoPopup->findDescendantByName("show4_abs") : nullptr;
    if (!area) {
        eng::log("PhotoScene: the photo popup has no \"show4_abs\"; no mail");
        showButtons();
        return;
    }
    mailBusy = true;
    const float w = std::min(visibleSize.width, area->getContentSize().width);
    const float h = area->getContentSize().height;

    const Vec2 origin = photoPopup->getPosition();
    photoPopup->setPosition(origin - Vec2((visibleSize.width - w) / 2, (visibleSize.height - h) / 2));
    RenderTexture* texture = RenderTexture::create(static_cast<int>(w), static_cast<int>(h));
    Image* image = nullptr;
    if (texture) {
        texture->retain();
        texture->begin();
        photoPopup->visit();
        texture->end();
        texture->getTexture()->setAntiAliasTexParameters();
        image = texture->newImage();
    }
    photoPopup->setPosition(origin);

    const std::string path = studio::FileUtility::getStoragePath() + "/" + kAlbumName + ".png";
    const bool saved = image && image->saveToFile(path, true);
    if (image) image->release();
    if (texture) texture->release();
    if (saved)
        studio::KVRInternalLibManager::sendEmailAndFilePic(
            kMailSubject, mailBody(UtilSet::getInstance()->isiPhoneSystem()), path);
    else
        eng::log("PhotoScene: the photo could not be written to \"%s\"; no mail", path.c_str());
    mailBusy = false;
    showButtons();
}
