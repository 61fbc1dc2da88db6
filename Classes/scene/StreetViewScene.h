#pragma once

#include "common/ScreenNames.h"

#include <string>
#include <vector>

#include "layer/CFLayer.h"
#include "ui/Widget.h"

class UIButtonLayer;

namespace eng {
class EventListenerTouchOneByOne;
class ParticleSystem;
class Scene;
class Sprite;
namespace ui {
class ScrollView;
}
}  // namespace eng

// The street map: a horizontally scrolling street of seven pieces whose pulsing doors lead to
// the activities and back home, under the common button bar. The first map of a process zooms
// out and tours the street; later ones come back where the last one was left.
class StreetViewScene : public studio::CFLayer {
public:
    static constexpr int kPieceCount = 7;
    static constexpr int kDoorCount = 7;
    static constexpr float kPieceSpacing = 996;
    static constexpr float kStripWidth = 7240;
    static constexpr float kFirstVisitZoom = 1.5f;
    static constexpr float kDoorDelay = 2.5f;
    static constexpr const char* kRewardBtnSchedule = "rewardBtnAnimate";
    static constexpr const char* kFirstDisplayKey = "bRewardingFirstDisplay";
    static constexpr const char* kScreenName = screen_names::kStreet;
    static constexpr const char* kMusic = "sound/bg/home_bgm.mp3";
    static constexpr const char* kDoorSound = "sound/ui/magic.mp3";
    static constexpr const char* kDoorParticle = "particle/map_enter.plist";
    static constexpr const char* kStarParticle = "particle/map_star.plist";
    static constexpr const char* kBarLayout = "btn_1.csb";
    static constexpr const char* kMapExport = "studio/animation/map/map_bg7.ExportJson";

    static StreetViewScene* create();
    static eng::Scene* createScene();
    StreetViewScene() = default;
    ~StreetViewScene() override;

    bool init() override;
    void initScrollView();
    void initElements();
    void otherAnimations();
    void addAnimation(int piece, int frameCount, const eng::Vec2& position, float secondsPerFrame,
                      eng::Node* parent);
    void addRainbow(eng::Node* parent, const eng::Vec2& position);
    void addEnterBtn(eng::Node* parent, const eng::Vec2& position, int doorIndex);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool onBackKeyDown() override;

    void enterBtnClick(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    void checkRewarding();
    void popRewardLayer(eng::Node* origin);

    // The voice line a door plays ("" for the home door, whose file therefore has no base name).
    static std::string doorVoice(int doorIndex);
    // The name the door buttons carry, so scripts and tests can find them.
    static std::string doorName(int doorIndex);

    UIButtonLayer* getButtonLayer() const { return buttonLayer; }
    eng::Node* getMapNode() const { return mapNode; }
    eng::ui::ScrollView* getScrollView() const { return scrollView; }
    const std::vector<eng::Sprite*>& getForegroundPieces() const { return foregroundPieces; }
    eng::ParticleSystem* getStarParticle() const { return starParticle; }
    bool isEnterPending() const { return enterPending; }
    bool isMapTouched() const { return mapTouched; }

    // No street map has been entered yet in this process.
    static bool m_bMapFirstIn;

private:
    void greeting();
    // The door's route, by the door table.
    static void enterDoor(int doorIndex);

    UIButtonLayer* buttonLayer = nullptr;
    bool enterPending = true;
    eng::Node* mapNode = nullptr;
    eng::ui::ScrollView* scrollView = nullptr;
    std::vector<eng::Sprite*> foregroundPieces;  // not retained: the map node owns them
    eng::EventListenerTouchOneByOne* touchListener = nullptr;
    bool mapTouched = false;
    eng::ParticleSystem* starParticle = nullptr;  // owned by the map node
};
