#pragma once

#include <vector>

#include "common/CGSprite.h"
#include "layer/CFLayer.h"
#include "ui/Widget.h"

class UIButtonLayer;

namespace eng {
class Armature;
class Layer;
class Scene;
class Sprite;
class Touch;
}  // namespace eng
namespace studio {
class PopLayer;
}

// The hidden-object minigame: a guide at a door, the door opening onto a dark room searched with
// a flashlight ring for five of ten hidden objects, a finish with an end dialog that leads to the
// map or to the tiara minigame. The map button closes the door again and ends the search.
class HIDDScene : public studio::CFLayer {
public:
    static constexpr int kObjectCount = 10;
    static constexpr int kTargetCount = 5;
    // Names scripts and tests look for, beside the ones the scene itself relies on.
    static constexpr const char* kDoorName = "doorBtn";
    static constexpr const char* kGuideName = "guid";
    static constexpr const char* kTeacherName = "teacher";
    static constexpr const char* kCheckMarkName = "get";
    static constexpr const char* kMapButtonName = "game_btn_map";
    static constexpr const char* kRingName = "ring";
    static constexpr const char* kFlyingName = "found";

    static eng::Scene* createScene();
    static HIDDScene* create();
    ~HIDDScene() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool onBackKeyDown() override;

    void initGuidLayer();
    void initGameLayer();
    void startGame();
    void changeIconSprite(int target);

    void addClippingNode();
    void addThing();
    void moveCircleBlink(float dt);
    void showDirection(float dt);
    void findThingCheck(float dt);
    void ringTouch(CGSprite* sprite, CGSprite::TouchEventType type, eng::Touch* touch);
    void ringNearTarget(CGSprite* sprite, int id, CGSprite::RectEventType type);

    // The design point where hidden object i (0 to 9) lies.
    static eng::Vec2 objectPosition(int i);

    // What tests look at.
    UIButtonLayer* getButtonLayer() const { return buttonLayer; }
    eng::Sprite* getCircle() const { return circle; }
    CGSprite* getRing() const { return ring; }
    eng::Sprite* getArrow() const { return arrow; }
    eng::Sprite* getLight() const { return light; }
    studio::PopLayer* getDoorView() const { return doorView; }
    eng::Layer* getSearchLayer() const { return searchLayer; }
    eng::Sprite* getHintIcon() const { return hintIcon; }
    bool isArrowMode() const { return arrowMode; }
    bool isMayCheck() const { return mayCheck; }
    int getFoundCount() const { return foundCount; }
    const std::vector<int>& getTargets() const { return targets; }
    eng::Armature* getTeacher() const { return teacher; }
    studio::PopLayer* getGuideLayer() const { return guideLayer; }

private:
    void teacherWalkIn();
    void guideTap();
    void guideCardAway();
    void guideFinished();
    void doorTouch(CGSprite* door, CGSprite::TouchEventType type, eng::Touch* touch);
    void doorOpened();
    void doorClosed();
    void flashlightOn();
    void mapButton(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    void foundMark();
    void nextTargetOrFinish();
    void showTargetIcon(int target);
    void recheckClose();
    void finishGame();
    void finishDialog(eng::Armature* armature, int movementEvent);
    void finishToMap();
    void finishToTiara();
    void cancelSearchSchedules();
    // The door plays its frames from `from` to `to`, then `done`.
    void playDoor(int from, int to, void (HIDDScene::*done)());

    UIButtonLayer* buttonLayer = nullptr;
    eng::Sprite* circle = nullptr;
    CGSprite* ring = nullptr;
    eng::Sprite* arrow = nullptr;
    eng::Sprite* light = nullptr;
    bool showGuide = true;
    studio::PopLayer* doorView = nullptr;
    eng::Layer* searchLayer = nullptr;
    eng::Sprite* hintIcon = nullptr;
    bool arrowMode = false;
    bool mayCheck = true;
    int foundCount = 0;
    std::vector<int> targets;
    eng::Armature* teacher = nullptr;

    // Nodes the steps above reach again; all owned by the scene's layers.
    CGSprite* door = nullptr;
    eng::Sprite* guideCard = nullptr;
    eng::Sprite* doorLight = nullptr;
    studio::PopLayer* guideLayer = nullptr;
    eng::Sprite* checkMark = nullptr;
};
