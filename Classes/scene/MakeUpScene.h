#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/ScreenNames.h"
#include "model/MakeUpLayer.h"

class UIButtonLayer;

namespace eng {
class Armature;
class Scene;
class Sprite;
}  // namespace eng
namespace studio {
class GridView;
class PopLayer;
class Tool;
}  // namespace studio

// The second scene of the beauty routine: the chosen model in the middle, the makeup tools on
// pages at the bottom (painting tools, and grid tools whose items open on the right), a guide
// with the teacher first, and on leaving the painted makeup rendered into two pictures for the
// dress-up scene.
class MakeUpScene : public studio::MakeUpLayer {
public:
    static constexpr const char* kLayout = "make.csb";
    static constexpr const char* kModelExport = "studio/animation/makeup/PLUX_MakeUp.ExportJson";
    static constexpr const char* kModelArmature = "PLUX_MakeUp";
    static constexpr const char* kTeacherExport = "studio/animation/teacher/teacher.ExportJson";
    static constexpr const char* kToolsTable = "content/makeup/MakeConfig.csv";
    static constexpr const char* kItemRoot = "content/makeup";
    static constexpr const char* kMusic = "sound/bg/makeup_bgm.mp3";
    static constexpr const char* kStartLine = "sound/model/make/makeup_start.mp3";
    static constexpr const char* kScreenName = screen_names::kMakeup;
    static constexpr const char* kDelayMusicKey = "delayPlayMusic";
    static constexpr int kLockMarkTag = 46;
    static constexpr int kLockMarkZOrder = 65535;
    static constexpr int kShrinkPage = 13;
    static constexpr int kFirstPage = 9;
    static constexpr float kSmallScale = 0.75f;
    static constexpr float kScaleSeconds = 0.25f;
    static constexpr float kGridHideDelay = 0.5f;
    static constexpr float kVoiceCooldown = 4.0f;
    static constexpr float kItemVoiceDelay = 1.0f;
    static constexpr float kPictureX = -5;
    static constexpr float kPictureY = 265;

    static eng::Scene* scene();
    static MakeUpScene* create();
    MakeUpScene();
    ~MakeUpScene() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool onBackKeyDown() override;

    void initModel() override;
    void replaceModel() override;
    void initSaveBoneNames(std::vector<std::string>& names) override;
    void initGridAndAdapter() override;
    void showGrid() override;
    void hideGrid() override;
    void itemClick(studio::GridView* grid, long index) override;
    bool touchTool(studio::Tool* tool) override;
    void toolCanNotUse(studio::Tool* tool) override;
    void toolBegin(studio::Tool* tool) override;
    void toolMove(studio::Tool* tool) override;
    void toolEnd(studio::Tool* tool) override;
    void toolClick(studio::Tool* tool) override;
    std::vector<eng::Node*> loadIconData(const std::string& category) override;
    bool changeClothes(const std::string& category, long item) override;
    void pageChange(int page) override;
    using studio::MakeUpLayer::pageChange;

    void initUi() {}
    void initGuidLayer();
    eng::Sprite* saveEyeShadow(float x, float y);
    void transactionScene();

    void lockTools();
    void rewardCallback(int claimedCount);
    bool changeRougeIndex(studio::Tool* tool);
    bool changeLipRougeIndex(studio::Tool* tool);
    void initRandMusic();
    void delayPlayMusic(float dt);

    // The tool's place in the pager, (0, 0) for a tool it does not hold.
    std::pair<long, long> toolPlace(const studio::Tool* tool) const;
    static bool isGridTool(long page, long position);

    // What tests look at.
    UIButtonLayer* getButtonLayer() const { return buttonLayer; }
    studio::PopLayer* getGuideLayer() const { return guideLayer; }
    eng::Armature* getTeacher() const { return teacher; }
    const std::vector<eng::Node*>& getLockMarks() const { return lockMarks; }
    const std::map<int, std::pair<long, long>>& getGiftLockTools() const { return giftLockTools; }
    const std::string& getLastGridKey() const { return lastGridKey; }
    const std::vector<std::string>& getVoiceFiles() const { return voiceFiles; }
    bool isVoiceAllowed() const { return voiceAllowed; }
    bool isGridShown() const { return gridShown; }
    bool isShowGuide() const { return showGuide; }

private:
    void guideTap();
    void guideGone();
    void randomVoice();
    // The lens case shows whether its grid is open.
    void updateLensCase(studio::Tool* tool);
    void giftOrDialog(bool giftIsReady, eng::Node* origin);
    void scaleModel(float scale);

    std::vector<eng::Node*> lockMarks;                   // children of their tools
    std::map<int, std::pair<long, long>> giftLockTools;  // gift -> (page, position)
    std::string lastGridKey;
    UIButtonLayer* buttonLayer = nullptr;
    bool showGuide = true;
    std::vector<std::string> voiceFiles;
    bool voiceAllowed = true;
    bool gridShown = true;
    bool gridNudging = false;
    studio::PopLayer* guideLayer = nullptr;
    eng::Armature* teacher = nullptr;

    // The guide was tapped away: what the card's rise would start next no longer runs.
    bool guideDismissed = false;
    // The model is at (or on its way to) the small scale of the last page.
    bool modelSmall = false;
    // Alive while a hide of the grid waits for its timeline; a show drops it.
    std::shared_ptr<int> pendingHide;
};
