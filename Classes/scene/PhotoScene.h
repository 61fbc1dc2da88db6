#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/ScreenNames.h"
#include "layer/StudioLayer.h"

class CGSprite;
class UIButtonLayer;

namespace eng {
class Armature;
class EventListenerTouchOneByOne;
class Event;
class Image;
class RenderTexture;
class Scene;
class Touch;
namespace ui {
class Timeline;
}
}  // namespace eng

// The last scene of the beauty routine: the dressed model on a stage with a friend, a chosen
// background and particle effects; the camera saves each photo to the album and shows it in a
// popup, from which it can be mailed. Next leads to the hidden-object minigame.
class PhotoScene : public studio::StudioLayer {
public:
    static constexpr const char* kLayout = "show_1.csb";
    static constexpr const char* kBgChooserLayout = "show_2.csb";
    static constexpr const char* kFriendChooserLayout = "show_3.csb";
    static constexpr const char* kPopupLayout = "show_4.csb";
    static constexpr const char* kScreenName = screen_names::kPhoto;
    static constexpr const char* kDressExport = "studio/animation/dress/plux_dressup.ExportJson";
    static constexpr const char* kAlbumName = "Glimmerholt";
    static constexpr const char* kMailSubject = "The Orvessa Diary";
    static constexpr int kPermissionCode = 1;
    static constexpr int kPermissionMask = 0x800000;
    static constexpr int kFriendChooserZ = 101;
    static constexpr int kBgChooserZ = 105;
    static constexpr int kPopupZ = 110;
    static constexpr int kEffectZ = 32767;
    static constexpr float kHideDelay = 0.3f;

    // The mail text for the host system.
    static std::string mailBody(bool iPhone);

    static eng::Scene* scene();
    static PhotoScene* create();
    PhotoScene();
    ~PhotoScene() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool onBackKeyDown() override;
    void onButtonClick(eng::Ref* sender, eng::ui::Widget::TouchEventType type) override;
    void onCheckBoxClick(eng::Ref* sender, eng::ui::CheckBox::EventType type) override;

    virtual void initModel();

    void blinkEye();
    bool onModelTouchBegan(eng::Touch* touch, eng::Event* event);
    void onModelTouchMoved(eng::Touch* touch, eng::Event* event);
    void onModelTouchEnded(eng::Touch* touch, eng::Event* event);

    void playParticleSystem(const std::string& name, int number);
    void changeOtherModel(const std::string& path);
    void showHideButton();
    void hideParticleButton();
    void showChooseModelWidget();
    void hideChooseModelWidget();
    void initChooseModelWidget();
    void initChooseBgNode();

    void initPhotoShowWidget();
    void takePhoto();
    void onPermissionGrantedResult(int requestCode, bool granted);
    void saveImage();
    void saveToPhotoAlbum(eng::RenderTexture* picture);
    void showCapturedPhoto(eng::RenderTexture* picture);
    void playPhotoPopupStandby();
    void closePhotoPopup();
    void sendeMail();

    eng::Armature* getModelArmature() const { return modelArmature; }
    CGSprite* getFriendSprite() const { return friendSprite; }
    eng::Node* getFriendChooser() const { return friendChooser; }
    eng::Node* getBgChooser() const { return bgChooser; }
    eng::Node* getPhotoPopup() const { return photoPopup; }
    UIButtonLayer* getButtonLayer() const { return buttonLayer; }
    const std::map<std::string, eng::Node*>& getActiveParticles() const { return activeParticles; }
    bool isParticleTrayOpen() const { return particleTrayOpen; }
    bool isBannerShown() const { return bannerShown; }
    bool isCaptureBusy() const { return captureBusy; }
    bool isAlbumBusy() const { return album && album->busy; }
    size_t pendingAlbumSaves() const { return album ? album->pending.size() : 0; }
    bool isMailBusy() const { return mailBusy; }
    float getBlinkDelay() const { return blinkDelay; }

private:
    // Album saves in order, one at a time. Shared with the album's answers, which may come
    // after the scene is gone: they still show their alert and save what is queued.
    struct AlbumQueue {
        bool busy = false;
        std::deque<eng::Image*> pending;  // retained
        ~AlbumQueue();
        void save(eng::Image* image, const std::shared_ptr<AlbumQueue>& self);
    };

    eng::Node* makeChooser(const std::string& file, eng::ui::Timeline*& timeline, int z);
    void setBanner(bool visible);
    void hideLater(eng::Node* node, const std::string& key);
    void showNow(eng::Node* node, const std::string& key);
    eng::Armature* buildModel();
    void releaseCapture();

    bool particleTrayOpen = false;
    eng::Size visibleSize;
    eng::Armature* modelArmature = nullptr;
    eng::Node* friendChooser = nullptr;
    eng::EventListenerTouchOneByOne* friendChooserListener = nullptr;
    eng::ui::Timeline* friendChooserTimeline = nullptr;
    CGSprite* friendSprite = nullptr;
    std::vector<std::string> particleFiles;
    eng::Node* photoPopup = nullptr;
    eng::ui::Timeline* photoPopupTimeline = nullptr;
    std::map<std::string, eng::Node*> activeParticles;
    eng::Node* bgChooser = nullptr;
    eng::ui::Timeline* bgChooserTimeline = nullptr;
    bool firstEnter = true;
    unsigned int voiceId = 0;
    eng::ui::Widget* mailButton = nullptr;
    eng::ui::Widget* popupCloseButton = nullptr;
    UIButtonLayer* buttonLayer = nullptr;
    eng::EventListenerTouchOneByOne* modelTouchListener = nullptr;
    bool bannerShown = true;

    // The busy guards belong to this scene, so a scene that leaves mid-way leaves none behind.
    bool captureBusy = false;
    bool mailBusy = false;
    std::shared_ptr<AlbumQueue> album;
    eng::RenderTexture* capture = nullptr;  // retained from the capture until the popup shows it
    float blinkDelay = 0;
    // Answers from the host hold this rather than the scene, and find it empty once it is gone.
    std::shared_ptr<PhotoScene*> alive;
};
