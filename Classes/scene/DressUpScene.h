#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/IAPAdapterM.h"
#include "common/MoveIconSprite.h"
#include "common/ScreenNames.h"
#include "model/DressLayer.h"

class UIButtonLayer;

namespace eng {
class Armature;
class Scene;
}  // namespace eng
namespace studio {
class PopLayer;
}

// The dress-up scene: the chosen model, wearing the makeup of the makeup scene, stands in the
// middle; a wardrobe of eleven categories puts clothes on her by a tap or by dragging an icon
// onto her. A guide opens the scene; "next" leads to the photo scene, which takes the dressed
// model from the game state, as does the next visit here.
class DressUpScene : public studio::DressLayer {
public:
    static constexpr int kCategoryCount = 11;
    static const char* const btnName[kCategoryCount];

    static constexpr const char* kLayout = "dress.csb";
    static constexpr const char* kBackground = "content/bg/bg_dress.jpg";
    static constexpr const char* kItemRoot = "content/makeup";
    static constexpr const char* kModelExport = "studio/animation/dress/plux_dressup.ExportJson";
    static constexpr const char* kModelArmature = "plux_dressup";
    static constexpr const char* kTeacherExport = "studio/animation/teacher/teacher.ExportJson";
    static constexpr const char* kTeacherArmature = "teacher";
    static constexpr const char* kGuideCard = "content/guide_dress.png";
    static constexpr const char* kMusic = "sound/bg/dressup.mp3";
    static constexpr const char* kStartLine = "sound/model/dressup/dressup_start.mp3";
    static constexpr const char* kTabSound = "sound/tool/select7.mp3";
    static constexpr const char* kItemSound = "sound/tool/tweezers_pick.mp3";
    static constexpr const char* kPanelSound = "sound/ui/button1.mp3";
    static constexpr const char* kSparkle = "particle/dress.plist";
    static constexpr const char* kCellPicture = "content/table.png";
    static constexpr const char* kChoiceFrame = "content/border.png";
    static constexpr const char* kIconStandBy = "content/makeup/accessories/icon/1.png";
    static constexpr const char* kNextButton = "public_btn_next_1";
    static constexpr const char* kScreenName = screen_names::kDressUp;
    static constexpr const char* kLongPressKey = "item_down_long";
    static constexpr const char* kVoiceKey = "delayPlayMusic";
    static constexpr float kModelScale = 0.9f;
    static constexpr float kMakeUpScale = 0.281f;
    static constexpr float kLongPress = 0.4f;
    static constexpr float kVoiceDelay = 0.5f;
    static constexpr float kVoiceRest = 4.0f;
    static constexpr float kPanelMove = 0.25f;
    static constexpr float kPanelLeft = 35.0f;  // of the table, still on screen when lowered
    static constexpr float kGridHideDelay = 0.5f;
    static constexpr float kFlyBack = 0.2f;
    static constexpr float kCardRise = 400.0f;
    static constexpr float kTeacherWalk = 450.0f;

    static eng::Scene* createScene();
    static DressUpScene* create();
    DressUpScene();
    ~DressUpScene() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool init() override;
    bool onBackKeyDown() override;
    void onButtonClick(eng::Ref* sender, eng::ui::Widget::TouchEventType type) override;
    void onCheckBoxClick(eng::Ref* sender, eng::ui::CheckBox::EventType type) override;

    void initModel() override;
    void replaceModel() override;
    void initGridAndAdapter() override;
    void showGrid() override;
    void hideGrid() override;
    void itemClick(studio::GridView* grid, long index) override;
    std::string getDressRootPath() override;
    std::vector<eng::Node*> loadIconData(const std::string& category) override;
    void changeClothes(const std::string& category, long item, bool hideMissing) override;

    void initUI();
    void initGuidLayer();
    void initRandMusic();
    void initIconSprite();
    void initNeedHiddenPanel();
    void blinkEye();
    void delayPlayMusic(float dt);
    void playParticleSystem(std::string category);
    void rewardCallback(int claimedCount);

    void gridItemTouch(eng::Node* item, IAPAdapterM::TouchEventType type);
    void longPressDrag(const std::string& category, eng::Node* item);
    void iconFlyBack(MoveIconSprite* icon, MoveIconSprite::TouchEventType type);
    void dropOnModel(MoveIconSprite* icon, int targetId, MoveIconSprite::RectEventType type);
    void tablePanelToggle(eng::Ref* sender, eng::ui::CheckBox::EventType type);

    // The eyes as they are between blinks: the closed eye transparent, the eye shadow shown.
    static void openEyes(eng::Armature* model);

    UIButtonLayer* getButtonLayer() const { return buttonLayer; }
    IAPAdapterM* getItemAdapter() const { return itemAdapter; }
    MoveIconSprite* getDragIcon() const { return dragIcon; }
    eng::Vec2 getLiftOrigin() const { return liftOrigin; }
    long getPressedIndex() const { return pressedIndex; }
    studio::PopLayer* getGuideLayer() const { return guideLayer; }
    eng::Armature* getTeacher() const { return teacher; }
    bool isVoiceAllowed() const { return voiceAllowed; }
    const std::vector<std::string>& getVoiceFiles() const { return voiceFiles; }
    int getBlinkInterval() const { return blinkInterval; }

private:
    void guideTap();
    void guideDone();
    // The gift popup when the ready gift is the category's, else the dialog.
    void lockedItemStep(const std::string& category, eng::Node* item);
    void lowerPanel(bool down);
    eng::ui::CheckBox* findCheckBox(const std::string& name);

    UIButtonLayer* buttonLayer = nullptr;
    IAPAdapterM* itemAdapter = nullptr;  // held by the grid
    MoveIconSprite* dragIcon = nullptr;
    eng::Vec2 liftOrigin;
    long pressedIndex = -1;
    bool showGuide = true;
    studio::PopLayer* guideLayer = nullptr;
    bool voiceAllowed = true;
    std::vector<std::string> voiceFiles;
    bool gridNudging = false;
    eng::Armature* teacher = nullptr;

    int blinkInterval = 0;
    bool guideDismissed = false;
    // A hide waits out the grid's "out"; a show in that time takes it back.
    bool gridHidePending = false;
    long gridHideSerial = 0;
    // Deferred calls that outlive the scene check this first.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
