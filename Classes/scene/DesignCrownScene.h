#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Geometry.h"
#include "common/CGSprite.h"
#include "common/IAPAdapterM.h"
#include "common/MoveIconSprite.h"
#include "layer/StudioLayer.h"

namespace eng {
class Armature;
class Layer;
class Node;
class ProgressTimer;
class Scene;
class Sprite;
class Touch;
namespace ui {
class Button;
class Timeline;
}  // namespace ui
}  // namespace eng
namespace studio {
class GridView;
class PopLayer;
}  // namespace studio
class UIButtonLayer;

// The tiara minigame: the player picks one of six crowns, colours, drills, wipes and polishes
// it with the tools of a tray, decorates it, and sees the chosen model wearing it.
class DesignCrownScene : public studio::StudioLayer {
public:
    // What is on screen; stage changes go one step at a time.
    enum Stage : int { kChoice = 0, kColour = 1, kDrill = 2, kTowel = 3, kPolish = 4, kDecoration = 5, kPhoto = 6 };
    static constexpr int kCrownCount = 6;
    static constexpr int kSteps = 5;          // response steps of a cleaning page
    static constexpr float kSwapSeconds = 0.15f;  // each half of the tray swap
    static constexpr float kSwapDrop = 350;
    static constexpr float kMarkerClimb = 400;

    static eng::Scene* createScene();
    static DesignCrownScene* create();
    ~DesignCrownScene() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool onBackKeyDown() override;
    void onButtonClick(eng::Ref* sender, eng::ui::Widget::TouchEventType type) override;
    void onCheckBoxClick(eng::Ref* sender, eng::ui::CheckBox::EventType type) override;

    void initGuidLayer();
    void playParticle(const std::string& file, eng::Vec2 position, eng::Node* parent, bool withSound);

    void initGameLayer();
    void goToPage(bool animated);
    void makeTool(const std::string& file, eng::Vec2 origin, eng::Vec2 responsePoint, int responseCount,
                  const std::string& data);
    void toolTouchCall(CGSprite* tool, CGSprite::TouchEventType event, eng::Touch* touch);
    void toolRectCall(CGSprite* tool, int targetId, CGSprite::RectEventType event);

    void initDecration();
    void leaveDecration();

    // The crown popup's button i (0-based) in the box's own coordinates: crowns 1 to 3 below.
    static eng::Vec2 crownButtonPosition(int i);
    // Integer opacities of a cleaning step k (1 to 5): rising and falling.
    static int risingOpacity(int k) { return 255 * k / kSteps; }
    static int fallingOpacity(int k) { return (1275 - 255 * k) / kSteps; }

    // What tests look at.
    int getStage() const { return stage; }
    int getCrownId() const { return crownId; }
    int getColorId() const { return colorId; }
    eng::Layer* getGameLayer() const { return gameLayer; }
    eng::Sprite* getTiara() const { return tiara; }
    eng::Sprite* getTray() const { return tray; }
    eng::ProgressTimer* getProgressTimer() const { return progressTimer; }
    eng::Sprite* getProgressMarker() const { return progressMarker; }
    studio::PopLayer* getIntroLayer() const { return introLayer; }
    UIButtonLayer* getButtonLayer() const { return buttonLayer; }
    studio::PopLayer* getCrownPopup() const { return crownPopup; }

private:
    void guideStart();
    void guideTap();
    void cardStep();
    void lightStep();
    void lightTouchCall(CGSprite* light, CGSprite::TouchEventType event);
    void crownTouchCall(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    void backClick(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    void nextClick(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    void buildPage();
    void colourStep(CGSprite* tool);
    void cleaningStep(CGSprite* tool);
    void progressStep(int k);
    void resetProgress();
    eng::Sprite* addTiaraChild(const std::string& name, const std::string& file, int depth, int opacity);
    eng::Vec2 tiaraCentre() const;
    void setTiaraPicture(const std::string& file);
    void pulseNext();
    void showNext();

    UIButtonLayer* buttonLayer = nullptr;
    bool showGuide = true;
    studio::PopLayer* introLayer = nullptr;
    int crownId = 0;
    int colorId = 1;
    eng::Layer* gameLayer = nullptr;
    eng::Sprite* tiara = nullptr;
    eng::Sprite* tray = nullptr;
    eng::ProgressTimer* progressTimer = nullptr;
    eng::Sprite* progressMarker = nullptr;
    int stage = kChoice;
    std::string category;
    studio::GridView* gridView = nullptr;
    IAPAdapterM* adapter = nullptr;
    std::unordered_map<std::string, std::vector<eng::Node*>> iconCache{10};  // retained
    eng::Node* categoryBox = nullptr;
    MoveIconSprite* dragIcon = nullptr;
    eng::Vec2 dragStart;
    long chosenItem = 0;
    int accessoryCursor = -1;
    std::vector<eng::Sprite*> targets;
    eng::Node* showWidget = nullptr;
    eng::ui::Timeline* showTimeline = nullptr;
    eng::Armature* teacher = nullptr;

    // Parts of the introduction the steps reach again.
    eng::Sprite* guideCard = nullptr;
    studio::PopLayer* darkLayer = nullptr;
    CGSprite* light = nullptr;
    eng::Sprite* arrows = nullptr;
    studio::PopLayer* crownPopup = nullptr;
    eng::ui::Button* nextButton = nullptr;
    // A crown choice or a tray swap in progress takes no further press until it ends.
    bool busy = false;
};
