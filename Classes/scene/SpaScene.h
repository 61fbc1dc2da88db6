#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/ScreenNames.h"
#include "model/SpaLayer.h"

class UIButtonLayer;

namespace eng {
class Bone;
class EventCustom;
class Scene;
}  // namespace eng

namespace studio {
class Tool;
}

// The first scene of the beauty routine: the chosen model's face over a pager of seven tool
// pages. The model shuts her eyes while a tool is in use; the tools clean, spray, squeeze,
// pluck, lay eye masks on and play their lines; the next tool on page 7 leaves for makeup.
class SpaScene : public studio::SpaLayer {
public:
    static constexpr const char* kLayout = "make.csb";
    static constexpr const char* kToolsTable = "content/spa/SpaConfig.csv";
    static constexpr const char* kExport = "studio/animation/spa/PLUX_Spa.ExportJson";
    static constexpr const char* kArmature = "PLUX_Spa";
    static constexpr const char* kMusic = "sound/bg/spa_bgm.mp3";
    static constexpr const char* kBlinkSchedule = "EyeAnimation";
    static constexpr const char* kScreenName = screen_names::kSpa;
    static constexpr int kLockMarkTag = 46;
    static constexpr int kTapAreaTag = 11232;
    static constexpr int kOpenPage = 7;
    static constexpr float kMaskVoiceCooldown = 4.0f;
    static constexpr float kPimpleVoiceCooldown = 2.5f;
    static constexpr float kMaskResetDelay = 2.0f;
    static constexpr float kLeaveDelay = 1.0f;

    using BoneCallback = std::function<void(eng::Bone*, const std::string&)>;

    static eng::Scene* scene();
    static SpaScene* create();
    SpaScene() = default;
    ~SpaScene() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool init() override;
    bool onBackKeyDown() override;

    void initModel() override;
    void replaceModel() override;
    void preHideModel() override;
    bool touchTool(studio::Tool* tool) override;
    void toolCanNotUse(studio::Tool* tool) override;
    void toolBegin(studio::Tool* tool) override;
    void toolMove(studio::Tool* tool) override;
    void toolEnd(studio::Tool* tool) override;
    void logicDone(eng::EventCustom* event) override;
    void logicBegin(eng::EventCustom* event) override;
    void logicMove(eng::EventCustom* event) override;
    void toolClick(studio::Tool* tool) override;
    void pageChange(int page) override;
    using SpaLayer::pageChange;

    void lockTools();
    void rewardCallback(int claimedCount);
    void initRandMusic();
    void transactionScene();

    void setEyeMask(studio::Tool* tool, const std::string& boneName, const std::string& maskPicture,
                    int maskNumber);
    void resetEyeMask();
    void addBoneListener(const std::string& boneName, const BoneCallback& callback);
    void maskTap(eng::Bone* bone, const std::string& name);

    // What tests look at.
    studio::Tool* toolAt(long page, long position) const;
    UIButtonLayer* getButtonLayer() const { return buttonLayer; }
    int getLeftMaskNumber() const { return leftMaskNumber; }
    int getRightMaskNumber() const { return rightMaskNumber; }
    bool isVoiceAllowed() const { return voiceAllowed; }
    bool isLeaving() const { return leaving; }
    float getBlinkInterval() const { return blinkInterval; }
    const std::vector<std::string>& getVoiceLines() const { return voiceLines; }

private:
    // Position (page, position) of a tool, or (0, 0) for a tool of no page.
    std::pair<long, long> placeOf(const studio::Tool* tool) const;
    // The blink schedule with a new interval.
    void restartBlink();
    void openEyes();
    // Lowers the shared voice switch and raises it again after the time.
    void coolDownVoice(float seconds);
    void leave(const std::function<void()>& route);
    void pusPop(eng::Bone* bone);
    void clipTweezers(studio::Tool* tool);
    bool maskOn(const std::string& boneName);
    bool maskOpaque(const std::string& boneName);

    std::map<int, std::pair<long, long>> giftTools;
    int leftMaskNumber = 0;
    int rightMaskNumber = 0;
    UIButtonLayer* buttonLayer = nullptr;
    bool introPending = true;
    std::vector<std::string> voiceLines;
    bool voiceAllowed = true;
    bool leaving = false;
    bool clipping = false;
    float blinkInterval = 0;
};
