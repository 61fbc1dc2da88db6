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
    enum Stage : int {
        kChoice = 0,
        kColour = 1,
        kDrill = 2,
        kTowel = 3,
        kPolish = 4,
        kDecoration = 5,
        kPhoto = 6
    };
    static constexpr int kCrownCount = 6;
    static constexpr int kSteps = 5;              // response steps of a cleaning page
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
    void initGridView();
    void initIconSprite();
    void initAllResponsNode();
    void addResponsNode(const std::string& image, eng::Vec2 position);
    void showTipParticle(const std::string& category);
    void changeGridData(const std::string& category);
    std::vector<eng::Node*> getIconData(const std::string& category);
    bool isIconLoaded(const std::string& category) const;
    std::vector<eng::Node*> getIconDataInMap(const std::string& category) const;
    std::vector<eng::Node*> loadIconData(const std::string& category);
    static std::string getIconPath(const std::string& category);
    void itemClick(studio::GridView* grid, long index);
    void showGrid();
    void hideGred();

    void initPhotoLayer();
    void initPhotoShowWidget();
    void saveImage();
    void onPermissionGrantedResult(int requestCode, bool granted);

    // The decoration places of a crown (1 to 6) in its own space: accessory places in index
    // order, then the centre and the decoration. Empty for another number.
    struct Places {
        std::vector<eng::Vec2> accessories;
        eng::Vec2 centre;
        eng::Vec2 decoration;
    };
    static Places placesOf(int crown);
    // Whether an item of the category dropped on target i of n targets is taken there.
    static bool acceptsDrop(const std::string& category, int i, int n);
    // The picture a placed item k of the category shows, for the crown and colour.
    static std::string placedPicture(const std::string& category, long k, int crown, int colour);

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
    const std::vector<eng::Sprite*>& getTargets() const { return targets; }
    MoveIconSprite* getDragIcon() const { return dragIcon; }
    studio::GridView* getGridView() const { return gridView; }
    IAPAdapterM* getAdapter() const { return adapter; }
    int getAccessoryCursor() const { return accessoryCursor; }
    const std::string& getCategory() const { return category; }
    eng::Node* getShowWidget() const { return showWidget; }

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
    void addParticle(const std::string& file, eng::Vec2 position, eng::Node* parent, int depth);
    void gridItemTouch(eng::Node* item, IAPAdapterM::TouchEventType type);
    void longPress(eng::Node* item);
    void dragIconTouch(MoveIconSprite::TouchEventType type);
    void dropCall(int targetId, MoveIconSprite::RectEventType type);
    void place(long item, int targetIndex);
    eng::ui::CheckBox* categoryBoxNamed(const std::string& name);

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
    // An item placed by a drop in this press; the grid's click of the same release places nothing.
    bool droppedThisPress = false;
    // The permission manager's result callback is this scene's until it leaves.
    bool askedPermission = false;
};
