#include "scene/MakeUpScene.h"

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
#include "bridge/Analytics.h"
#include "bridge/FileUtility.h"
#include "common/GameData.h"
#include "common/IAPAdapterM.h"
#include "common/UIButtonLayer.h"
#include "effect/MyLogic.h"
#include "grid/GridView.h"
#include "logic/Logic_MakeUp.h"
#include "model/ModelBones.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "pop/PopDialog.h"
#include "pop/PopLayer.h"
#include "render/TextureCache.h"
#include "reward/RewardingLayer.h"
#include "reward/RewardingService.h"
#include "reward/UtilSet.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"
#include "tool/Tool.h"
#include "tool/ToolManager.h"
#include "tool/ToolPageControl.h"
#include "ui/Widget.h"

using namespace eng;
using studio::CMAudioUtil;
using studio::CMVisibleRect;
using studio::GridView;
using studio::Tool;
using studio::ToolManager;

namespace {

// The scene's own copy of the screen names, in the shared order.
const std::string moduleKeys[] = {
    screen_names::kHome,  screen_names::kMakeup,  screen_names::kHiddenObject, screen_names::kTiara,
    screen_names::kPhoto, screen_names::kDressUp, screen_names::kSpa,          screen_names::kStreet,
};

const char* const kBackground = "content/bg/make_bg.jpg";
const char* const kGuideCard = "content/guide_make.png";
const char* const kLockPicture = "content/lock_reward.png";
const char* const kCellPicture = "content/table.png";
const char* const kChoiceFrame = "content/border.png";
const char* const kLensCaseShown = "content/makeup/contact_lens_case_s.png";
const char* const kLensCaseHidden = "content/makeup/contact_lens_case_d.png";
const char* const kDialogLayout = "popup_reward.csb";
const char* const kLockedText = "reward_text4";
const char* const kNextSound = "sound/ui/button_next.mp3";
const char* const kItemSound = "sound/tool/tweezers_pick.mp3";

constexpr float kCardRise = 400;
constexpr float kCardSeconds = 1.5f;
constexpr float kTeacherWalk = 450;
constexpr float kTeacherSeconds = 1.0f;
constexpr float kGridNudge = 150;
constexpr float kGridNudgeSeconds = 0.25f;

// The bones the model starts without showing (after eyeliner_0, which is shown).
const char* const kStartHidden[] = {"eyeliner_1", "eyelash_1", "eyelash_2",    "h_eyelash",
                                    "blusher_1",  "blusher_2", "eye_shadow_1", "eye_shadow_2"};
const char* const kStartBare[] = {"headwear_1", "earings_1", "necklace_1"};
const char* const kSaveBones[] = {"eyelash_1", "eyelash_2", "eyeliner_0", "eyeliner_1",
                                  "blusher_1", "blusher_2", "lip_gross",  "brow_1"};

struct ToolAt {
    long page;
    long position;
};
const ToolAt kGridTools[] = {{1, 1}, {2, 2}, {2, 3}, {3, 2},  {3, 3},  {3, 4},  {3, 5},
                             {4, 2}, {4, 3}, {8, 3}, {12, 1}, {12, 2}, {13, 1}, {13, 2}};

// 1 to 3, from the process's one generator.
int oneToThree() {
    return static_cast<int>(Random::next31() % 3) + 1;
}

bool is(const std::pair<long, long>& place, long page, long position) {
    return place.first == page && place.second == position;
}

Node* visibleLockMark(Tool* tool) {
    Node* mark = tool ? tool->getChildByTag(MakeUpScene::kLockMarkTag) : nullptr;
    return mark && mark->isVisible() ? mark : nullptr;
}

}  // namespace

Scene* MakeUpScene::scene() {
    Scene* scene = Scene::create();
    MakeUpScene* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    scene->traceInit();
    return scene;
}

MakeUpScene* MakeUpScene::create() {
    return createAutoreleased<MakeUpScene>();
}

MakeUpScene::MakeUpScene() {
    setItemRootPath(kItemRoot);
}

MakeUpScene::~MakeUpScene() {
    ArmatureDataManager::getInstance()->removeArmatureFileInfo(kModelExport);
    if (studio::IAPAdapter* adapter = getAdapter()) {
        setAdapter(nullptr);
        adapter->release();
    }
    TextureCache::getInstance()->removeUnusedTextures();
}

bool MakeUpScene::init() {
    if (!initWithCSBFile(kLayout)) return false;
    GameData* data = GameData::getInstance();
    data->clearMakeUpDataMap();
    data->clearGameArmature();
    setBackground(kBackground);

    ToolManager* tools = ToolManager::getInstance();
    tools->clear(true);
    tools->clearToolfnCall();
    tools->registerManager(getContentLayer(), 49);

    studio::ToolPageControl* pager = loadTools(kToolsTable, 200, 20);
    Node* table = getRootNode() ? getRootNode()->findDescendantByName("table") : nullptr;
    if (pager && table) {
        placeToolPager(pager, table);
        pager->setPage(kFirstPage);
        pager->setIndicate("content/spa/point_1.png", "content/spa/point_2.png");
    } else {
        log("MakeUpScene: no tool pager (tools table or the layout's \"table\" missing)");
    }
    lockTools();

    buttonLayer = UIButtonLayer::create("btn_2.csb", true);
    if (buttonLayer) {
        buttonLayer->setPositionY(buttonLayer->getPositionY() - 30);
        buttonLayer->setFlurryKey("MakeUp");
        addToUILayer(buttonLayer, 100, 0);
    }
    tools->setToolBeginCallback([this](Tool* t) { toolBegin(t); });
    tools->setToolMoveCallback([this](Tool* t) { toolMove(t); });

    initRandMusic();
    initGuidLayer();
    return true;
}

void MakeUpScene::initModel() {
    Armature* model = studio::ModelBones::loadArmature(kModelExport, kModelArmature);
    if (!model) {
        log("MakeUpScene: no armature \"%s\"; the scene has no model", kModelArmature);
        return;
    }
    setModel(model);
    CMVisibleRect::setPosition(model, 320, 440);
    addToContentLayer(model, 0, 0);
    UtilSet::getInstance()->setBonesBlendFuncAlpha(model);

    auto bone = [model](const char* name) {
        Bone* b = model->getBone(name);
        if (!b) log("MakeUpScene: the model has no bone \"%s\"", name);
        return b;
    };
    studio::ModelBones::setShown(bone("h_close_eye1"), false);
    studio::ModelBones::setShown(bone("rouge"), false);
    if (Bone* liner = bone("eyeliner_0")) {
        if (Node* display = liner->getDisplayRenderNode()) {
            display->setOpacity(255);
            display->setVisible(true);
        }
    }
    for (const char* name : kStartHidden) studio::ModelBones::setShown(bone(name), false);
    for (const char* name : kStartBare)
        if (Bone* b = bone(name)) b->changeDisplayWithIndex(-1, true);
    // Not every export has it.
    if (Bone* water = model->getBone("lush_bath_bomb_water")) studio::ModelBones::setShown(water, false);
}

void MakeUpScene::replaceModel() {
    const int m = GameData::getInstance()->getModelId();
    changeBoneSkin("h_white_eye", "studio/animation/makeup/replace/h_white_eye.png");
    changeBoneSkin("hair_1", format("content/makeup/hair/%d.png", m));
    changeBoneSkin("h_close_eye1", format("studio/animation/spa/model%d/%s.png", m, "h_close_eye"));
    changeBoneSkin("h_eye_1", "content/makeup/h_eye/1.png");
    changeBoneSkin("h_model1", format("studio/animation/spa/model%d/%s.png", m, "h_model"));
    changeBoneSkin("rouge", format("studio/animation/makeup/model%d/%s.png", m, "rouge"));
}

void MakeUpScene::initSaveBoneNames(std::vector<std::string>& names) {
    for (const char* name : kSaveBones) names.emplace_back(name);
    setMakeUpSizeAndScale(Size(512, 512), 0.185f);
}

void MakeUpScene::initGuidLayer() {
    guideLayer = studio::PopLayer::create(Color4B(0, 0, 0, 200));
    if (!guideLayer) return;
    addToUILayer(guideLayer, 100);
    if (buttonLayer) buttonLayer->setVisible(false);
    if (getRootNode()) getRootNode()->setVisible(false);

    Sprite* card = Sprite::create(kGuideCard);
    if (!card) card = Sprite::create();
    card->setName("guid");
    CMVisibleRect::setPosition(card, 320, -400, studio::kBorderCenter, studio::kBorderBottom);
    guideLayer->addChild(card, 10);
    guideLayer->setPopTouchCall([this] { guideTap(); });

    auto* armatures = ArmatureDataManager::getInstance();
    armatures->addArmatureFileInfo(kTeacherExport);
    teacher = Armature::create("teacher");
    if (teacher) {
        teacher->setPosition(Vec2(-330, 200));
        teacher->setName("teacher");
        guideLayer->addChild(teacher, 15);
    }
    armatures->removeArmatureFileInfo(kTeacherExport);
}

void MakeUpScene::onEnter() {
    MakeUpLayer::onEnter();
    CMAudioUtil::playBackGroundMusic(kMusic);
    RewardingService::getInstance()->setUnLockedDelegate([this](int count) { rewardCallback(count); });
}

void MakeUpScene::onEnterTransitionDidFinish() {
    MakeUpLayer::onEnterTransitionDidFinish();
    studio::Analytics::sendScreenEvent(moduleKeys[1]);
    if (!showGuide) return;
    showGuide = false;
    Node* card = guideLayer ? guideLayer->getChildByName("guid") : nullptr;
    if (card) {
        card->runAction(Sequence::create(
            MoveBy::create(kCardSeconds, Vec2(0, kCardRise)), CallFunc::create([this] {
                // A tap during the rise has sent the guide away for good.
                if (guideDismissed) return;
                if (teacher) {
                    teacher->runAction(MoveBy::create(kTeacherSeconds, Vec2(kTeacherWalk, 0)));
                    teacher->getAnimation()->playWithIndex(0);
                }
                CMAudioUtil::playEffect(kStartLine, false);
            })));
    }
    studio::Analytics::sendEvent("makeup", "enter");
}

void MakeUpScene::guideTap() {
    guideDismissed = true;
    guideLayer->setPopTouchCall(nullptr);
    Node* card = guideLayer->getChildByName("guid");
    auto cardDown = [this, card] {
        if (!card) {
            guideGone();
            return;
        }
        card->runAction(Sequence::create(MoveBy::create(kCardSeconds, Vec2(0, -kCardRise)),
                                         CallFunc::create([this] { guideGone(); })));
    };
    Node* walker = teacher ? static_cast<Node*>(teacher) : static_cast<Node*>(guideLayer);
    walker->runAction(Sequence::create(MoveBy::create(kTeacherSeconds, Vec2(teacher ? -kTeacherWalk : 0, 0)),
                                       CallFunc::create(cardDown)));
}

void MakeUpScene::guideGone() {
    guideLayer->setVisible(false);
    if (buttonLayer) buttonLayer->setVisible(true);
    if (getRootNode()) getRootNode()->setVisible(true);
    studio::ToolPageControl* pager = getToolPager();
    if (pager) pager->setTouchLock(true);
    if (buttonLayer) buttonLayer->playEnterAction();
    const int rewardPage = GameData::getInstance()->getRewardPage();
    const long page = rewardPage == 0 ? 1 : rewardPage;
    if (pager) {
        runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create([pager, page] {
                                       pager->scrollToPage(page, 1.0f,
                                                           [pager] { pager->setTouchLock(false); });
                                   })));
    }
    playTimeline("in", false);
}

void MakeUpScene::onExit() {
    GameData* data = GameData::getInstance();
    data->setEyeShadowSprite(saveEyeShadow(kPictureX, kPictureY));
    data->setMakeUpSprite(saveMakeUpSprite(kPictureX, kPictureY));
    RewardingService::getInstance()->setUnLockedDelegate(nullptr);
    data->setRewardPage(0);
    MakeUpLayer::onExit();
    // Nothing of the tool system may call into this scene once it has left; the next scene
    // registers its own.
    ToolManager* tools = ToolManager::getInstance();
    if (tools->getLayer() == getContentLayer()) tools->clearToolfnCall();
}

bool MakeUpScene::onBackKeyDown() {
    UtilSet::getInstance()->lockScreen();
    if (buttonLayer) buttonLayer->playUIAction("out", false);
    SceneEnterController::getInstance()->enterMapScene();
    return false;
}

void MakeUpScene::transactionScene() {
    UtilSet::getInstance()->lockScreen();
    if (buttonLayer) buttonLayer->playUIAction("out", false);
    SceneEnterController::getInstance()->enterDressScene();
}

Sprite* MakeUpScene::saveEyeShadow(float x, float y) {
    return saveBonesSprite({"eye_shadow_1", "eye_shadow_2"}, x, y, false);
}

void MakeUpScene::pageChange(int page) {
    MakeUpLayer::pageChange(static_cast<long>(page));
    // By the page, not by the animated scale: a quick second turn finds the scale in between.
    if (page == kShrinkPage) {
        if (!modelSmall) scaleModel(kSmallScale);
    } else if (modelSmall) {
        scaleModel(1);
    }
}

void MakeUpScene::scaleModel(float scale) {
    Armature* model = getModel();
    if (!model) return;
    modelSmall = scale < 1;
    model->stopAllActions();
    model->runAction(ScaleTo::create(kScaleSeconds, scale));
}

// ---- tools ----

std::pair<long, long> MakeUpScene::toolPlace(const Tool* tool) const {
    studio::ToolPageControl* pager = getToolPager();
    if (!pager || !tool) return {0, 0};
    for (long page = 1; page <= pager->getPageCount(); ++page) {
        const std::vector<Tool*> tools = pager->getTools(page);
        for (size_t i = 0; i < tools.size(); ++i)
            if (tools[i] == tool) return {page, static_cast<long>(i) + 1};
    }
    return {0, 0};
}

bool MakeUpScene::isGridTool(long page, long position) {
    for (const ToolAt& p : kGridTools)
        if (p.page == page && p.position == position) return true;
    return false;
}

void MakeUpScene::toolBegin(Tool* tool) {
    if (!tool) return;
    setCurrentTool(tool);
    const auto place = toolPlace(tool);
    if (isGridTool(place.first, place.second)) {
        const std::string key = tool->getToolBean().getTargetPath();
        // A grid whose hide is waiting counts as hidden: it must come back in.
        const bool gridVisible = getGrid() && getGrid()->isVisible() && !pendingHide;
        if (key != lastGridKey || !gridVisible) {
            changeGridData(key);
            showGrid();
        }
        lastGridKey = key;
    }
    if (is(place, 1, 1)) CMAudioUtil::playEffect("sound/tool/button2.mp3", false);
    changeRougeIndex(tool);
    changeLipRougeIndex(tool);
    if (place.first >= 2 && place.first <= 8 && place.second == 1) hideGrid();
    if (is(place, 1, 1)) updateLensCase(tool);
}

void MakeUpScene::toolClick(Tool* tool) {
    if (!tool) return;
    const auto place = toolPlace(tool);
    if (is(place, 10, 1)) CMAudioUtil::playEffect("sound/ui/magic.mp3", false);
    if (isGridTool(place.first, place.second)) {
        MakeUpLayer::toolClick(tool);
        // The grid opened by a tap is the one the next begin compares with.
        if (getCurrentTool() == tool) lastGridKey = tool->getToolBean().getTargetPath();
    }
    if (is(place, 13, 3)) {
        CMAudioUtil::playEffect(kNextSound, false);
        transactionScene();
    }
    changeRougeIndex(tool);
    changeLipRougeIndex(tool);
    if (place.first >= 2 && place.first <= 8 && place.second == 1) hideGrid();
    if (is(place, 1, 1)) updateLensCase(tool);
}

void MakeUpScene::toolMove(Tool*) {}

void MakeUpScene::toolEnd(Tool* tool) {
    const auto place = toolPlace(tool);
    if (is(place, 13, 3)) {
        CMAudioUtil::playEffect(kNextSound, false);
        transactionScene();
    } else if (is(place, 4, 2) || is(place, 4, 3)) {
        CMAudioUtil::playEffect(format("sound/model/make/makeup_shadow%d.mp3", oneToThree()), false);
    } else if (is(place, 8, 2)) {
        const bool good = GameData::getInstance()->getModelId() > 2;
        CMAudioUtil::playEffect(
            std::string("sound/model/make/makeup_face_") + (good ? "good" : "bad") + ".mp3", false);
    } else {
        randomVoice();
    }
}

bool MakeUpScene::touchTool(Tool* tool) {
    return visibleLockMark(tool) == nullptr;
}

void MakeUpScene::toolCanNotUse(Tool* tool) {
    log("=====================toolCanNotUse  %s ", tool ? tool->getToolTag().c_str() : "");
    if (!visibleLockMark(tool)) return;
    RewardingService* service = RewardingService::getInstance();
    int gift = 0;
    const auto place = toolPlace(tool);
    for (const auto& [g, p] : giftLockTools)
        if (p == place) gift = g;
    giftOrDialog(service->needShowReward() && gift == service->getLockedNum() + 1, tool);
}

void MakeUpScene::giftOrDialog(bool giftIsReady, Node* origin) {
    if (giftIsReady)
        RewardingLayer::showInNode(this, origin, false);
    else
        studio::PopDialog::showInNode(this, kLockedText, nullptr, origin, nullptr, kDialogLayout);
}

bool MakeUpScene::changeRougeIndex(Tool* tool) {
    const auto place = toolPlace(tool);
    long index = 0;
    if (place.first == 9 && place.second >= 4 && place.second <= 11) index = place.second;
    if (place.first == 10 && place.second >= 2 && place.second <= 5) index = place.second;
    if (index == 0) return false;
    auto* logic = dynamic_cast<MyLogic_4*>(tool->getLogic());
    if (logic && logic->getIndex() != index) logic->updateIndex(static_cast<int>(index));
    return true;
}

bool MakeUpScene::changeLipRougeIndex(Tool* tool) {
    const auto place = toolPlace(tool);
    if (place.first != 11 || place.second < 2 || place.second > 5) return false;
    const long index = place.second + 4;
    auto* logic = dynamic_cast<MyLogic_4*>(tool->getLogic());
    if (logic && logic->getIndex() != index) logic->updateIndex(static_cast<int>(index));
    return true;
}

void MakeUpScene::updateLensCase(Tool* tool) {
    if (Sprite* normal = tool ? tool->getNormalSprite() : nullptr)
        normal->setTexture(gridShown ? kLensCaseShown : kLensCaseHidden);
}

// ---- gift locks ----

void MakeUpScene::lockTools() {
    giftLockTools.clear();
    giftLockTools[13] = {5, 5};
    giftLockTools[3] = {6, 5};
    giftLockTools[11] = {10, 4};
    studio::ToolPageControl* pager = getToolPager();
    for (const auto& [gift, place] : giftLockTools) {
        if (RewardingService::getInstance()->isFree(gift, -1)) continue;
        Tool* tool = pager ? pager->getTool(place.first, place.second) : nullptr;
        if (!tool) continue;
        Sprite* mark = Sprite::create(kLockPicture);
        if (!mark) continue;
        mark->setTag(kLockMarkTag);
        const Size& size = tool->getContentSize();
        mark->setPosition(size.width / 2, size.height / 2);
        tool->addSlefChild(mark, false, kLockMarkZOrder);
        lockMarks.push_back(mark);
    }
}

void MakeUpScene::rewardCallback(int) {
    if (GridView* grid = getGrid()) grid->refresh();
    studio::ToolPageControl* pager = getToolPager();
    for (const auto& [gift, place] : giftLockTools) {
        if (!RewardingService::getInstance()->isFree(gift, -1)) continue;
        Tool* tool = pager ? pager->getTool(place.first, place.second) : nullptr;
        if (auto* mark = dynamic_cast<Sprite*>(tool ? tool->getChildByTag(kLockMarkTag) : nullptr))
            mark->setVisible(false);
    }
}

// ---- item grid ----

void MakeUpScene::initGridAndAdapter() {
    if (!getGrid()) {
        Node* panel = getRootNode() ? getRootNode()->findDescendantByName("make_item") : nullptr;
        if (!panel) {
            log("MakeUpScene: the layout has no \"make_item\"; no item grid");
        } else {
            const Size size = panel->getContentSize();
            GridView* grid = GridView::create(Size(size.width, size.height - 100));
            grid->setAnchorPoint(Vec2(0.5f, 0.5f));
            grid->setPosition(Vec2(size.width / 2 + 35, size.height / 2 + 5));
            panel->addChild(grid);
            grid->setDirection(1, 1);
            grid->setVSpace(10);
            grid->setOnItemClick([this](GridView* g, long index) { itemClick(g, index); });
            setGrid(grid);
        }
    }
    if (!getAdapter()) {
        IAPAdapterM* adapter = IAPAdapterM::createM(getGrid(), kChoiceFrame);
        if (adapter) {
            adapter->retain();
            setAdapter(adapter);
        }
    }
    if (GridView* grid = getGrid()) grid->setVisible(false);
}

std::vector<Node*> MakeUpScene::loadIconData(const std::string& category) {
    const std::string folder = getIconPath(category);
    const int n = studio::FileUtility::getImgFileCount(folder);
    std::vector<Node*> cells;
    for (int i = 1; i <= n; ++i) {
        Sprite* icon = Sprite::create(format("%s/%d.png", folder.c_str(), i));
        if (!icon) continue;
        Sprite* cell = Sprite::create(kCellPicture);
        if (!cell) cell = Sprite::create();
        const Size& size = cell->getContentSize();
        icon->setPosition(size.width / 2, size.height / 2);
        cell->addChild(icon);
        cells.push_back(cell);
        // Scripts find a cell by its place in the grid.
        cell->setName(format("item_%zu", cells.size()));
    }
    setIconDataInMap(category, cells);
    return cells;
}

void MakeUpScene::showGrid() {
    gridShown = true;
    GridView* grid = getGrid();
    if (!grid) return;
    // A show wins over a hide still waiting for its timeline: the grid comes in as from hidden.
    const bool hideWaiting = pendingHide != nullptr;
    pendingHide.reset();
    if (!hideWaiting && isTimelinePlaying()) return;
    if (!grid->isVisible() || hideWaiting) {
        playTimeline("in_2", false);
        grid->setVisible(true);
        grid->scrollToRightAndBottom(0, true);
        grid->scrollToLeftAndTop(0.5f, true);
    } else if (!gridNudging) {
        gridNudging = true;
        grid->runAction(Sequence::create(MoveBy::create(kGridNudgeSeconds, Vec2(kGridNudge, 0)),
                                         MoveBy::create(kGridNudgeSeconds, Vec2(-kGridNudge, 0)),
                                         CallFunc::create([this, grid] {
                                             gridNudging = false;
                                             grid->scrollToLeftAndTop(0.1f, true);
                                         })));
    }
}

void MakeUpScene::hideGrid() {
    gridShown = false;
    GridView* grid = getGrid();
    if (!grid || !grid->isVisible()) return;
    playTimeline("out_2", false);
    // The ticket dies with the scene or with a later show, and the hide with it.
    auto ticket = std::make_shared<int>(0);
    pendingHide = ticket;
    std::weak_ptr<int> weak = ticket;
    UtilSet::getInstance()->delayInvoked(kGridHideDelay, [this, weak](float) {
        if (!weak.lock() || weak.lock() != pendingHide) return;
        pendingHide.reset();
        if (GridView* g = getGrid()) g->setVisible(false);
    });
    setCurrentTool(nullptr);
}

void MakeUpScene::itemClick(GridView* grid, long index) {
    Tool* tool = getCurrentTool();
    if (!tool) return;
    const std::string key = tool->getToolBean().getTargetPath();
    RewardingService* service = RewardingService::getInstance();
    if (!service->isFree(key, static_cast<int>(index))) {
        const std::vector<std::string> names = service->getRewardItemName();
        int gift = 0;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == key) gift = static_cast<int>(i);
        Node* item = grid ? grid->getItemNode(index) : nullptr;
        giftOrDialog(service->needShowReward() && service->getLockedNum() == gift, item);
        return;
    }
    if (auto* logic = dynamic_cast<studio::Logic_MakeUp*>(tool->getLogic())) {
        logic->updateIndex(index);
        if (!tool->isActionLock()) {
            ToolManager* tools = ToolManager::getInstance();
            tools->executeEffect(tool, tool->getClickState(), tools->getClickNames(), true);
        }
    } else {
        changeClothes(key, index);
    }
    if (studio::IAPAdapter* adapter = getAdapter()) adapter->setChoose(index);
    CMAudioUtil::playEffect(kItemSound, false);
    scheduleOnce([this](float dt) { delayPlayMusic(dt); }, kItemVoiceDelay, kDelayMusicKey);
}

bool MakeUpScene::changeClothes(const std::string& category, long item) {
    const bool found = MakeUpLayer::changeClothes(category, item);
    GameData::getInstance()->setMakeUpData(category, item);
    if (Armature* model = getModel()) {
        for (int part = 1;; ++part) {
            Bone* bone = model->getBone(format("%s_%d", category.c_str(), part));
            if (!bone) break;
            studio::ModelBones::setShown(bone, true);
        }
    }
    return found;
}

// ---- voices ----

void MakeUpScene::initRandMusic() {
    voiceFiles = {
        "sound/model/make/makeup_blusher1.mp3", "sound/model/make/makeup_blusher2.mp3",
        "sound/model/make/makeup_brow2.mp3",    "sound/model/make/makeup_eyelash1.mp3",
        "sound/model/make/makeup_eyelash2.mp3", "sound/model/make/makeup_gloss1.mp3",
        "sound/model/make/makeup_gloss2.mp3",   "sound/model/make/makeup_rouge1.mp3",
        "sound/model/make/makeup_rouge2.mp3",   "sound/model/make/makeup_shadow1.mp3",
        "sound/model/make/makeup_shadow3.mp3",
    };
}

void MakeUpScene::randomVoice() {
    if (voiceAllowed) CMAudioUtil::playRandomEffect(voiceFiles);
    voiceAllowed = false;
    runAction(Sequence::create(DelayTime::create(kVoiceCooldown),
                               CallFunc::create([this] { voiceAllowed = true; })));
}

void MakeUpScene::delayPlayMusic(float) {
    CMAudioUtil::stopAllEffect();
    const auto place = toolPlace(getCurrentTool());
    if (is(place, 1, 1))
        CMAudioUtil::playEffect("sound/model/make/makeup_eye.mp3", false);
    else if (is(place, 3, 2))
        CMAudioUtil::playEffect("sound/model/make/makeup_brow1.mp3", false);
    else if (is(place, 4, 2))
        CMAudioUtil::playEffect("sound/model/make/makeup_shadow2.mp3", false);
    else if (is(place, 8, 2))
        CMAudioUtil::playEffect("sound/model/make/makeup_face2.mp3", false);
    else if (is(place, 12, 1))
        CMAudioUtil::playEffect(format("sound/model/make/makeup_hair%d.mp3", oneToThree()), false);
    else if (is(place, 12, 2))
        CMAudioUtil::playEffect(format("sound/model/make/makeup_hairwear%d.mp3", oneToThree()), false);
    else
        randomVoice();
}
