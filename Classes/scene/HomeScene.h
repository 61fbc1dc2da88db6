#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "common/CGArmature.h"
#include "layer/StudioLayer.h"

namespace eng {
class EventListenerTouchOneByOne;
class Scene;
class Sprite;
class Touch;
}  // namespace eng
namespace studio {
class PopLayer;
class ScribbleShapeNode;
}  // namespace studio

// The title screen: four models slide in, a first tap shows a model's name plate and line, a
// second one (once the introduction is over) chooses her. Then paper and pen arrive, the player
// signs in a pop-up box, and the signature is revealed on the paper before the street map.
class HomeScene : public studio::StudioLayer {
public:
    static constexpr int kModelCount = 4;
    // Moves at or below this count reveal the model's ready-made signature instead of the drawing.
    static constexpr int kFewMoves = 5;

    static eng::Scene* createScene();
    static HomeScene* create();
    ~HomeScene() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool onBackKeyDown() override;

    void initUI();
    void initModelArmature();
    void initMoreGame();
    void clickedMoreGameButton();
    void modelClickCall(CGArmature* model, CGArmature::TouchEventType type);

    void prepareWriteNode();
    void addWriteNode();
    void clearWriteNode();
    eng::Sprite* getRenderSprite();
    void progressWriteNode(float duration, eng::Sprite* sprite, eng::Node* parent, eng::Vec2 position,
                           std::function<void()> done);

    // Set when the program starts; the first home entry clears it.
    static bool firstHomeEntry;

    // What tests look at.
    const std::vector<CGArmature*>& getModels() const { return models; }
    bool isChoiceEnabled() const { return choiceEnabled; }
    eng::Sprite* getDoorSprite() const { return doorSprite; }
    eng::Sprite* getPaperSprite() const { return paperSprite; }
    studio::PopLayer* getWriteLayer() const { return writeLayer; }
    eng::EventListenerTouchOneByOne* getWriteListener() const { return writeListener; }
    int getWriteMoves() const { return writeMoves; }

private:
    void slideModels(bool leaving, const std::function<void()>& afterLast);
    void hideNamePlates();
    void chooseModel(int n);
    void introArrived();
    void introStandby();
    static void leaveGame();

    void paperArrives();
    void penHops();
    void openSigning();
    void signingShown();
    void signingOk();
    void signingDelete();
    bool signTouchBegan(eng::Touch* touch);
    void signTouchMoved(eng::Touch* touch);
    bool inTouchArea(const eng::Vec2& world) const;
    void removeWriteListener();
    void goToMap();

    bool introPending = true;
    bool choiceEnabled = false;
    std::vector<std::string> nameViews;
    std::vector<CGArmature*> models;  // index = model number - 1; null where one could not be made
    eng::Sprite* doorSprite = nullptr;
    studio::PopLayer* writeLayer = nullptr;
    eng::Sprite* writeArea = nullptr;
    eng::Sprite* touchArea = nullptr;
    eng::EventListenerTouchOneByOne* writeListener = nullptr;  // retained while registered
    eng::Sprite* paperSprite = nullptr;
    eng::Sprite* writePen = nullptr;
    int writeMoves = 0;
    studio::ScribbleShapeNode* writeNode = nullptr;  // a child of writeArea
    bool signatureShown = false;
};
