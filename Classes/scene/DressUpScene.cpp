#include "scene/DressUpScene.h"

#include <cstdio>

#include "action/ActionInterval.h"
#include "app/SceneEnterController.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "base/Log.h"
#include "base/StringFormat.h"
#include "bridge/Analytics.h"
#include "bridge/FileUtility.h"
#include "common/GameData.h"
#include "common/GameHelper.h"
#include "common/UIButtonLayer.h"
#include "grid/GridView.h"
#include "model/ModelBones.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "particle/ParticleSystem.h"
#include "pop/PopDialog.h"
#include "pop/PopLayer.h"
#include "reward/RewardingLayer.h"
#include "reward/RewardingService.h"
#include "reward/UtilSet.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"
#include "ui/CheckBox.h"
#include "ui/ScrollView.h"

using namespace eng;
using eng::ui::CheckBox;
using eng::ui::Widget;
using studio::CMAudioUtil;
using studio::CMVisibleRect;

const char* const DressUpScene::btnName[DressUpScene::kCategoryCount] = {
    "hair",   "headwear", "necklace", "earings", "dress",       "top",
    "bottom", "gloves",   "stocking", "shoes",   "accessories",
};

namespace {

// The clothes the model starts without; the dress and the shoes of the export stay on.
const char* const kBareBones[] = {"headwear_1", "necklace_1", "earings_1",  "top_1",
                                  "bottom_1",   "gloves_1",   "stocking_1", "accessories_1"};

void showBone(Armature* model, const char* name, int index) {
    if (Bone* bone = model ? model->getBone(name) : nullptr) bone->changeDisplayWithIndex(index, true);
}

Node* displayOf(Armature* model, const char* name) {
    Bone* bone = model ? model->getBone(name) : nullptr;
    return bone ? bone->getDisplayRenderNode() : nullptr;
}

Vec2 worldCentre(Node* node) {
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

}  // namespace

Scene* DressUpScene::createScene() {
    Scene* scene = Scene::create();
    DressUpScene* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    scene->traceInit();
    return scene;
}

DressUpScene* DressUpScene::create() {
    return createAutoreleased<DressUpScene>();
}

DressUpScene::DressUpScene() {
    setItemRootPath(kItemRoot);
}

DressUpScene::~DressUpScene() {
    *alive = false;
    ArmatureDataManager::getInstance()->removeArmatureFileInfo(kModelExport);
}

bool DressUpScene::init() {
    if (!initWithCSBFile(kLayout)) return false;
    setBackground(kBackground);
    initUI();
    initIconSprite();
    blinkEye();
    initNeedHiddenPanel();

    blinkInterval = GameHelper::getInstance()->getRandNum(5, 10);
    runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(blinkInterval), CallFunc::create([this]() { blinkEye(); }))));

    buttonLayer = UIButtonLayer::create("btn_2.csb", true);
    if (buttonLayer) {
        buttonLayer->setPositionY(buttonLayer->getPositionY() - 30);
        addToUILayer(buttonLayer, 100, 0);
    }
    initGuidLayer();
    initRandMusic();
    return true;
}

void DressUpScene::initUI() {
    if (auto* scroll = findViewByName<eng::ui::ScrollView>(getRootNode(), "Scroll_dress"))
        scroll->setScrollBarEnabled(false);
    if (Widget* next = findViewByName(kNextButton))
        next->runAction(
            RepeatForever::create(Sequence::create(ScaleTo::create(1.5, 0.9f), ScaleTo::create(1.5, 0.8f))));
}

// --- the model ---

void DressUpScene::initModel() {
    GameData* data = GameData::getInstance();
    Armature* model = data->getGameArmature();
    if (model) {
        // Its last scene may not be gone yet; a node with a parent cannot be added again.
        model->removeFromParent();
        setModel(model);
    } else {
        model = studio::ModelBones::loadArmature(kModelExport, kModelArmature);
        if (!model) {
            eng::log("DressUpScene: no armature %s", kModelArmature);
            return;
        }
        setModel(model);
        if (Node* closed = displayOf(model, "f_close_eye")) closed->setOpacity(0);
        if (Node* shadow = displayOf(model, "eye_shadow")) shadow->setOpacity(255);

        const int m = data->getModelId();
        const std::string pictures[][2] = {
            {"f_model", format("studio/animation/dress/model%d/%s.png", m, "model")},
            {"f_eye", "content/makeup/h_eye/1.png"},
            {"hair_1", format("content/makeup/%s/%d.png", "hair", m)},
            {"f_close_eye", format("studio/animation/dress/model%d/%s.png", m, "f_close_eye")},
            {"rouge", format("studio/animation/makeup/model%d/%s.png", m, "rouge")},
        };
        for (const auto& row : pictures) {
            Sprite* picture = Sprite::create(row[1]);
            Bone* bone = model->getBone(row[0]);
            auto* skin = dynamic_cast<Sprite*>(bone ? bone->getDisplayRenderNode() : nullptr);
            if (picture && skin) skin->setSpriteFrame(picture->getSpriteFrame());
        }
        for (const char* bone : kBareBones) showBone(model, bone, -1);

        if (Sprite* makeUp = data->getMakeUpSprite()) {
            changeSkinWithScale("make", makeUp, kMakeUpScale);
            showBone(model, "f_brow", -1);
        }
        if (Sprite* eyeShadow = data->getEyeShadowSprite()) {
            changeSkinWithScale("eye_shadow", eyeShadow, kMakeUpScale);
        } else if (Node* shadow = displayOf(model, "eye_shadow")) {
            shadow->setOpacity(0);
        }
        data->initMakeToDress(model, std::string(kItemRoot) + "/");
    }
    model->setScale(kModelScale);
    CMVisibleRect::setPosition(model, 340, 480, studio::kBorderCenter, studio::kBorderCenter);
    addToContentLayer(model, 0, 0);
    if (model->getAnimation()) model->getAnimation()->playWithIndex(0);
}

void DressUpScene::replaceModel() {}

void DressUpScene::openEyes(Armature* model) {
    if (Node* closed = displayOf(model, "f_close_eye")) closed->setOpacity(0);
    if (Node* shadow = displayOf(model, "eye_shadow")) shadow->setVisible(true);
}

void DressUpScene::blinkEye() {
    auto close = CallFunc::create([this]() {
        if (Node* shadow = displayOf(getModel(), "eye_shadow")) shadow->setVisible(false);
        if (Node* closed = displayOf(getModel(), "f_close_eye")) closed->setOpacity(255);
    });
    auto open = CallFunc::create([this]() { openEyes(getModel()); });
    runAction(
        Repeat::create(Sequence::create(close, DelayTime::create(0.15), open, DelayTime::create(0.25)), 2));
}

// --- the guide ---

void DressUpScene::initGuidLayer() {
    guideLayer = studio::PopLayer::create(Color4B(0, 0, 0, 200));
    if (!guideLayer) return;
    addToUILayer(guideLayer, 100, 0);
    if (buttonLayer) buttonLayer->setVisible(false);
    if (getRootNode()) getRootNode()->setVisible(false);

    Sprite* card = Sprite::create(kGuideCard);
    if (!card) card = Sprite::create();
    CMVisibleRect::setPosition(card, 320, -400, studio::kBorderCenter, studio::kBorderBottom);
    card->setName("guid");
    guideLayer->addChild(card, 10);

    guideLayer->setPopTouchCall([this]() { guideTap(); });

    auto* armatures = ArmatureDataManager::getInstance();
    armatures->addArmatureFileInfo(kTeacherExport);
    teacher = Armature::create(kTeacherArmature);
    if (teacher) {
        teacher->setPosition(Vec2(-330, 200));
        teacher->setName("teacher");
        guideLayer->addChild(teacher, 15);
        if (teacher->getAnimation()) teacher->getAnimation()->playWithIndex(0);
    }
    armatures->removeArmatureFileInfo(kTeacherExport);
}

void DressUpScene::guideTap() {
    if (!guideLayer) return;
    guideLayer->setPopTouchCall(nullptr);
    guideDismissed = true;
    Node* card = guideLayer->getChildByName("guid");
    // The rise and the walk-in chained to it stop here: the guide is dismissed for good.
    if (card) card->stopAllActions();
    auto leaveCard = CallFunc::create([this, card]() {
        if (!card) return guideDone();
        card->runAction(Sequence::create(MoveBy::create(1.5, Vec2(0, -kCardRise)),
                                         CallFunc::create([this]() { guideDone(); })));
    });
    if (teacher) {
        teacher->stopAllActions();
        teacher->runAction(Sequence::create(MoveBy::create(1.0, Vec2(-kTeacherWalk, 0)), leaveCard));
    } else {
        runAction(Sequence::create(DelayTime::create(1.0), leaveCard));
    }
}

void DressUpScene::guideDone() {
    if (guideLayer) guideLayer->setVisible(false);
    if (getRootNode()) getRootNode()->setVisible(true);
    if (buttonLayer) {
        buttonLayer->setVisible(true);
        buttonLayer->playEnterAction();
    }
    playTimeline("in", false);
}

// --- entering and leaving ---

void DressUpScene::onEnter() {
    DressLayer::onEnter();
    CMAudioUtil::playBackGroundMusic(kMusic);
    RewardingService::getInstance()->setUnLockedDelegate([this](int claimed) { rewardCallback(claimed); });
}

void DressUpScene::onEnterTransitionDidFinish() {
    DressLayer::onEnterTransitionDidFinish();
    studio::Analytics::sendScreenEvent(kScreenName);
    if (!showGuide) return;
    showGuide = false;
    studio::Analytics::sendEvent("dress", "enter");
    if (guideDismissed || !guideLayer) return;
    Node* card = guideLayer->getChildByName("guid");
    if (!card) return;
    card->runAction(Sequence::create(MoveBy::create(1.5, Vec2(0, kCardRise)), CallFunc::create([this]() {
                                         if (teacher) {
                                             teacher->runAction(MoveBy::create(1.0, Vec2(kTeacherWalk, 0)));
                                             if (teacher->getAnimation())
                                                 teacher->getAnimation()->playWithIndex(0);
                                         }
                                         CMAudioUtil::playEffect(kStartLine, false);
                                     })));
}

void DressUpScene::onExit() {
    if (Armature* model = getModel()) {
        openEyes(model);
        GameData::getInstance()->setGameArmature(model);
    }
    RewardingService::getInstance()->setUnLockedDelegate(nullptr);
    DressLayer::onExit();
}

bool DressUpScene::onBackKeyDown() {
    GameHelper::getInstance()->lockScreen();
    if (buttonLayer) buttonLayer->playUIAction("out", false);
    SceneEnterController::getInstance()->enterMapScene();
    return true;
}

void DressUpScene::onButtonClick(Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED) return;
    auto* widget = dynamic_cast<Node*>(sender);
    if (!widget || widget->getName() != kNextButton) return;
    GameHelper::getInstance()->lockScreen();
    SceneEnterController::getInstance()->enterPhotoScene();
}

// --- voices ---

void DressUpScene::initRandMusic() {
    voiceFiles = {
        "sound/model/dressup/dressup_accessory.mp3", "sound/model/dressup/dressup_bottom.mp3",
        "sound/model/dressup/dressup_dress1.mp3",    "sound/model/dressup/dressup_dress2.mp3",
        "sound/model/dressup/dressup_necklace.mp3",  "sound/model/dressup/dressup_shoes.mp3",
        "sound/model/dressup/dressup_top1.mp3",      "sound/model/dressup/dressup_top2.mp3",
        "sound/model/dressup/dressup_top3.mp3",
    };
}

void DressUpScene::delayPlayMusic(float) {
    GameHelper::getInstance()->unLockScreen();
    if (voiceAllowed) CMAudioUtil::playRandomEffect(voiceFiles);
    voiceAllowed = false;
    runAction(
        Sequence::create(DelayTime::create(kVoiceRest), CallFunc::create([this]() { voiceAllowed = true; })));
}

// --- the wardrobe: grid and cells ---

std::string DressUpScene::getDressRootPath() {
    return kItemRoot;
}

void DressUpScene::initGridAndAdapter() {
    Widget* holder = findViewByName("dress_item");
    if (!holder) {
        eng::log("DressUpScene: the layout has no %s", "dress_item");
        return;
    }
    const Size size = holder->getContentSize();
    studio::GridView* grid = getGrid();
    if (!grid) {
        grid = studio::GridView::create(Size(size.width, size.height - 100));
        grid->setAnchorPoint(Vec2(0.5f, 0.5f));
        grid->setPosition(Vec2(size.width / 2 + 25, size.height / 2));
        holder->addChild(grid);
        grid->setDirection(1, 1);
        grid->setVSpace(10);
        grid->setOnItemClick([this](studio::GridView* g, long index) { itemClick(g, index); });
        setGrid(grid);
    }
    grid->setVisible(false);
    if (!itemAdapter) {
        itemAdapter = IAPAdapterM::createM(grid, kChoiceFrame);
        for (const auto& [category, item] : GameData::getInstance()->getMakeUpDataMap())
            itemAdapter->setChoose(category, item);
    }
    itemAdapter->setTouchEventCall(
        [this](Node* item, IAPAdapterM::TouchEventType type) { gridItemTouch(item, type); });
}

std::vector<Node*> DressUpScene::loadIconData(const std::string& category) {
    const std::string folder = getIconPath(category);
    const int count = studio::FileUtility::getImgFileCount(folder);
    std::vector<Node*> cells;
    for (int i = 1; i <= count; ++i) {
        Sprite* icon = Sprite::create(format("%s/%d.png", folder.c_str(), i));
        if (!icon) continue;
        Sprite* cell = Sprite::create(kCellPicture);
        if (!cell) {
            cell = Sprite::create();
            cell->setContentSize(icon->getContentSize());
        }
        const Size& s = cell->getContentSize();
        icon->setPosition(Vec2(s.width / 2, s.height / 2));
        cell->addChild(icon, 1, "icon");
        cells.push_back(cell);
    }
    setIconDataInMap(category, cells);
    return cells;
}

void DressUpScene::showGrid() {
    studio::GridView* grid = getGrid();
    if (!grid) return;
    if (!grid->isVisible() || gridHidePending) {
        gridHidePending = false;
        playTimeline("in_2", false);
        grid->setVisible(true);
        grid->scrollToRightAndBottom(0, false);
        grid->scrollToLeftAndTop(0.5f, true);
        return;
    }
    if (gridNudging) return;
    gridNudging = true;
    grid->runAction(Sequence::create(MoveBy::create(0.25, Vec2(150, 0)), MoveBy::create(0.25, Vec2(-150, 0)),
                                     CallFunc::create([this, grid]() {
                                         gridNudging = false;
                                         grid->scrollToLeftAndTop(0.1f, true);
                                     })));
}

void DressUpScene::hideGrid() {
    studio::GridView* grid = getGrid();
    if (!grid || !grid->isVisible() || gridHidePending) return;
    playTimeline("out", false);
    gridHidePending = true;
    const long serial = ++gridHideSerial;
    std::weak_ptr<bool> living = alive;
    UtilSet::getInstance()->delayInvoked(kGridHideDelay, [this, living, serial, grid](float) {
        auto still = living.lock();
        if (!still || !*still || !gridHidePending || serial != gridHideSerial) return;
        gridHidePending = false;
        grid->setVisible(false);
    });
}

// --- the tabs and the table panel ---

CheckBox* DressUpScene::findCheckBox(const std::string& name) {
    return findViewByName<CheckBox>(getRootNode(), name);
}

void DressUpScene::onCheckBoxClick(Ref* sender, CheckBox::EventType type) {
    CMAudioUtil::playEffect(kTabSound, false);
    auto* box = dynamic_cast<CheckBox*>(sender);
    if (!box) return;
    const std::string category = box->getName();
    if (type == CheckBox::EventType::UNSELECTED) {
        hideGrid();
        return;
    }
    for (const char* name : btnName)
        if (CheckBox* tab = findCheckBox(name)) tab->setSelected(false);
    box->setSelected(true);
    setCurrentCategory(category);
    changeGridData(category);
    showGrid();
    if (category == "shoes") {
        CheckBox* down = findCheckBox("dress_down");
        if (down && !down->isSelected()) {
            down->setSelected(true);
            lowerPanel(true);
        }
    }
}

void DressUpScene::initNeedHiddenPanel() {
    if (CheckBox* down = findCheckBox("dress_down"))
        down->addEventListener(
            [this](Ref* sender, CheckBox::EventType type) { tablePanelToggle(sender, type); });
}

void DressUpScene::tablePanelToggle(Ref*, CheckBox::EventType type) {
    CMAudioUtil::playEffect(kPanelSound, false);
    lowerPanel(type == CheckBox::EventType::SELECTED);
}

void DressUpScene::lowerPanel(bool down) {
    Widget* table = findViewByName("table");
    if (!table) return;
    GameHelper::getInstance()->lockScreen();
    const float by = table->getContentSize().height - kPanelLeft;
    table->runAction(Sequence::create(MoveBy::create(kPanelMove, Vec2(0, down ? -by : by)),
                                      CallFunc::create([]() { GameHelper::getInstance()->unLockScreen(); })));
}

// --- putting items on: tap, long press and drag ---

void DressUpScene::initIconSprite() {
    dragIcon = MoveIconSprite::create(kIconStandBy);
    if (!dragIcon) return;
    addToUILayer(dragIcon, 200);
    dragIcon->setVisible(false);
    dragIcon->setDragPoint(Vec2(0.5f, 0.5f));
    dragIcon->setResponsePoint(Vec2(0.5f, 0.5f));
    dragIcon->setScale(1.6f);
    dragIcon->setTouchEventCallBack(
        [this](MoveIconSprite* icon, MoveIconSprite::TouchEventType type) { iconFlyBack(icon, type); });
}

void DressUpScene::gridItemTouch(Node* item, IAPAdapterM::TouchEventType type) {
    switch (type) {
        case IAPAdapterM::TouchEventType::DOWN: {
            pressedIndex = itemAdapter ? itemAdapter->getIndexByNode(item) : -1;
            const std::string category = getCurrentCategory();
            // The cell outlives the press: the icon cache holds it.
            scheduleOnce([this, category, item](float) { longPressDrag(category, item); }, kLongPress,
                         kLongPressKey);
            break;
        }
        case IAPAdapterM::TouchEventType::UP:
            if (dragIcon) dragIcon->setVisible(false);
            break;
        case IAPAdapterM::TouchEventType::CANCEL:
            // A scroll is not a press: nothing is lifted or opened in the middle of it. A lifted icon
            // keeps the finger: the grid does not scroll away under it.
            unschedule(kLongPressKey);
            if (dragIcon && dragIcon->isVisible() && getGrid()) getGrid()->cancelTouch();
            break;
    }
}

void DressUpScene::longPressDrag(const std::string& category, Node* item) {
    studio::GridView* grid = getGrid();
    if (!RewardingService::getInstance()->isFree(category, static_cast<int>(pressedIndex))) {
        lockedItemStep(category, grid ? grid->getItemNode(pressedIndex) : nullptr);
        return;
    }
    auto* icon = dynamic_cast<Sprite*>(item ? item->getChildByName("icon") : nullptr);
    if (!icon || !dragIcon) return;
    liftOrigin = worldCentre(icon);
    dragIcon->stopAllActions();
    dragIcon->setVisible(true);
    dragIcon->setSpriteFrame(icon->getSpriteFrame());
    dragIcon->setPosition(liftOrigin);
    dragIcon->removeAllRect();
    if (Bone* target = getModel() ? getModel()->getBone(getCurrentCategory() + "_1_m") : nullptr)
        dragIcon->addResponseRectByBone(target);
    dragIcon->setRectEventCallBack(
        [this](MoveIconSprite* i, int id, MoveIconSprite::RectEventType t) { dropOnModel(i, id, t); });
}

void DressUpScene::iconFlyBack(MoveIconSprite*, MoveIconSprite::TouchEventType type) {
    if (type != MoveIconSprite::TouchEventType::ENDED && type != MoveIconSprite::TouchEventType::CANCELED)
        return;
    unschedule(kLongPressKey);
    studio::GridView* grid = getGrid();
    Node* cell = grid && pressedIndex >= 1 ? grid->getItemNode(pressedIndex) : nullptr;
    if (!cell || !dragIcon || !dragIcon->isVisible()) return;
    dragIcon->runAction(Sequence::create(MoveTo::create(kFlyBack, worldCentre(cell)), Hide::create()));
}

void DressUpScene::dropOnModel(MoveIconSprite*, int, MoveIconSprite::RectEventType type) {
    if (type != MoveIconSprite::RectEventType::END_IN || !dragIcon || !dragIcon->isVisible()) return;
    changeClothes(getCurrentCategory(), pressedIndex, true);
    dragIcon->setVisible(false);
    if (itemAdapter) itemAdapter->setChoose(pressedIndex);
}

void DressUpScene::itemClick(studio::GridView* grid, long index) {
    const std::string category = getCurrentCategory();
    if (!RewardingService::getInstance()->isFree(category, static_cast<int>(index))) {
        lockedItemStep(category, grid ? grid->getItemNode(index) : nullptr);
        return;
    }
    GameHelper::getInstance()->lockScreen();
    changeClothes(category, index, true);
    if (itemAdapter) itemAdapter->setChoose(index);
    CMAudioUtil::playEffect(kItemSound, false);
    scheduleOnce([this](float dt) { delayPlayMusic(dt); }, kVoiceDelay, kVoiceKey);
}

void DressUpScene::lockedItemStep(const std::string& category, Node* item) {
    RewardingService* service = RewardingService::getInstance();
    const std::vector<std::string> names = service->getRewardItemName();
    int gift = 0;
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        if (names[i] == category) gift = i;
    if (service->needShowReward() && service->getLockedNum() == gift)
        RewardingLayer::showInNode(this, item, false);
    else
        studio::PopDialog::showInNode(this, "reward_text4", nullptr, item, nullptr, "popup_reward.csb");
}

void DressUpScene::rewardCallback(int) {
    if (studio::GridView* grid = getGrid()) grid->refresh();
}

// --- the clothes ---

void DressUpScene::changeClothes(const std::string& category, long item, bool hideMissing) {
    DressLayer::changeClothes(category, item, hideMissing);
    Armature* model = getModel();
    if (!model) return;
    if (category.find("top") != std::string::npos || category.find("bottom") != std::string::npos) {
        showBone(model, "dress_1", -1);
        showBone(model, "top_1", 0);
        showBone(model, "bottom_1", 0);
    } else if (category.find("dress") != std::string::npos) {
        showBone(model, "top_1", -1);
        showBone(model, "bottom_1", -1);
    }
    playParticleSystem(category);
}

void DressUpScene::playParticleSystem(std::string category) {
    Node* display = displayOf(getModel(), (category + "_1").c_str());
    if (!display) return;
    const Size& s = display->getContentSize();
    const Vec2 local =
        category == "hair" ? Vec2(s.width / 4, s.height * 2 / 3) : Vec2(s.width / 2, s.height / 2);
    ParticleSystem* sparkle = ParticleSystem::create(kSparkle);
    if (!sparkle) return;
    sparkle->setAutoRemoveOnFinish(true);
    sparkle->setPosition(display->convertToWorldSpace(local));
    addToContentLayer(sparkle, 32767);
}
