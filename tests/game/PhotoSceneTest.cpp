#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SceneController.h"
#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "bridge/HostBridge.h"
#include "bridge/RuntimePermissionManager.h"
#include "common/CGSprite.h"
#include "common/GameData.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/Touch.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "particle/ParticleSystem.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "render/RenderTexture.h"
#include "render/Texture2D.h"
#include "scene/PhotoScene.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"
#include "support/EngineFixture.h"
#include "ui/CheckBox.h"
#include "ui/Widget.h"

using namespace eng;
using eng::ui::Widget;
using nlohmann::json;

namespace {

// The host as the photo scene meets it: permissions granted or refused, album saves that succeed
// or fail, mails and alerts recorded.
struct PhotoBridge : studio::HostBridge {
    bool grant = true;
    bool albumOk = true;
    std::vector<std::pair<int, int>> saves;  // picture sizes, in order
    std::vector<std::string> alerts;
    std::vector<std::string> mails;  // attachments
    std::string folder;
    bool requestPermission(int, int) override { return grant; }
    bool saveToAlbum(const Image& image, const std::string&, std::string& file) override {
        saves.emplace_back(image.getWidth(), image.getHeight());
        file = "p.png";
        return albumOk;
    }
    bool sendMail(const std::string&, const std::string&, const std::string& attachment,
                  std::string& file) override {
        mails.push_back(attachment);
        file = "m.eml";
        return true;
    }
    void showAlert(const std::string& text) override { alerts.push_back(text); }
    std::string storagePath() override { return folder; }
};

class PhotoSceneTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        useAssetPack();
        studio::CMVisibleRect::setupVisibleRect(640, 960);
        bridge.folder = makeTempDir("photo");
        studio::HostBridge::install(&bridge);
        SceneController::getInstance()->setNextScene(nullptr);
        GameData::getInstance()->setModelId(2);
    }
    void TearDown() override {
        SceneController::getInstance()->setNextScene(nullptr);
        studio::RuntimePermissionManager::getInstance()->onPermissionGrantedResult = nullptr;
        studio::HostBridge::install(nullptr);
        EngineFixture::TearDown();
    }

    PhotoScene* open() {
        Scene* scene = PhotoScene::scene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        auto* photo = dynamic_cast<PhotoScene*>(scene->getChildren().front());
        if (Director::getInstance()->getRunningScene()) {
            Director::getInstance()->replaceScene(scene);
            frames(1);
        } else {
            runScene(scene);
        }
        return photo;
    }
    // Replaces the photo scene by an empty one: it exits and, once nothing holds it, goes.
    void leave() {
        Director::getInstance()->replaceScene(Scene::create());
        frames(2);
    }

    static Widget* widget(PhotoScene* s, const std::string& name) {
        return dynamic_cast<Widget*>(s->findDescendantByName(name));
    }
    static void press(PhotoScene* s, const std::string& name) {
        Widget* w = widget(s, name);
        ASSERT_NE(w, nullptr) << name;
        s->onButtonClick(w, Widget::TouchEventType::ENDED);
    }
    // A widget of the scene's layouts renamed, as another layout would name it.
    static void pressAs(PhotoScene* s, const std::string& from, const std::string& as) {
        Widget* w = widget(s, from);
        ASSERT_NE(w, nullptr) << from;
        w->setName(as);
        s->onButtonClick(w, Widget::TouchEventType::ENDED);
        w->setName(from);
    }
    static void check(PhotoScene* s, const std::string& from, const std::string& as) {
        Widget* w = widget(s, from);
        ASSERT_NE(w, nullptr) << from;
        w->setName(as);
        s->onCheckBoxClick(w, ui::CheckBox::EventType::SELECTED);
        w->setName(from);
    }
    // The asset name of the picture a sprite shows.
    static std::string picture(Node* n) {
        auto* sprite = dynamic_cast<Sprite*>(n);
        if (!sprite || !sprite->getTexture()) return "";
        std::string path = sprite->getTexture()->getPath();
        std::string root = FileUtils::getInstance()->getAssetRoot();
        if (!root.empty() && root.back() != '/') root += '/';
        return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
    }
    static Node* display(Armature* a, const char* bone) {
        Bone* b = a ? a->getBone(bone) : nullptr;
        return b ? b->getDisplayRenderNode() : nullptr;
    }
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (auto& l : traceOf("audio")) {
            json j = json::parse(l);
            if (j["op"] == "effect") out.push_back(j["file"]);
        }
        return out;
    }
    int traced(const std::string& kind) const { return static_cast<int>(traceOf(kind).size()); }
    // The photo: camera, permission, capture and the popup 0.2 s later.
    void photograph(PhotoScene* s) {
        press(s, "btn_camera");
        frames(3);
        seconds(0.25);
    }

    PhotoBridge bridge;
};

TEST_F(PhotoSceneTest, ButtonsMatchByExactNameExceptTheTwoNumberedFamilies) {
    PhotoScene* s = open();
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* widget;
        const char* as;
        const char* sound;  // the effect it plays last, "" for none
        const char* friendPicture;
        const char* backgroundPicture;
    };
    const Case cases[] = {
        {"btn_people_1", "btn_people_3", "sound/model/photo/photo_character3.mp3",
         "content/photo/people_3.png", ""},
        {"btn_people_1", "my_btn_people_2", "sound/model/photo/photo_character2.mp3",
         "content/photo/people_2.png", ""},
        {"btn_people_1", "btn_people_", "", "", ""},
        {"btn_no", "btn_no", "", "content/photo/people_0.png", ""},
        {"btn_no", "btn_no2", "", "", ""},
        {"show_btn_bg1", "show_btn_bg4", "", "", "content/bg/show_bg_4.jpg"},
        {"show_btn_bg1", "xshow_btn_bg5", "", "", "content/bg/show_bg_5.jpg"},
        {"btn_camera", "btn_camera_big", "", "", ""},
        {"btn_bg", "btn_bg_", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.as);
        s->getFriendSprite()->setTextureAndImage("content/photo/people_1.png");
        s->setBackground("content/bg/show_bg_1.jpg");
        const size_t before = effects().size();
        pressAs(s, c.widget, c.as);
        auto played = effects();
        if (*c.sound) {
            ASSERT_GE(played.size(), before + 2);
            EXPECT_EQ(played[played.size() - 2], "sound/ui/magic.mp3");  // the chime comes first
            EXPECT_EQ(played.back(), c.sound);
        }
        EXPECT_EQ(picture(s->getFriendSprite()),
                  *c.friendPicture ? c.friendPicture : "content/photo/people_1.png");
        EXPECT_EQ(picture(s->getBackground()),
                  *c.backgroundPicture ? c.backgroundPicture : "content/bg/show_bg_1.jpg");
    }
    EXPECT_EQ(traced("permission") + static_cast<int>(bridge.saves.size()), 0);
}

TEST_F(PhotoSceneTest, ParticleBoxesToggleTheirOwnFileAndOnlyAnAddedOneSpeaks) {
    struct Case {
        int model;
        const char* box;
        const char* file;  // "" when the box does nothing
        const char* mood;
    };
    const Case cases[] = {
        {2, "btn_particle_1", "particle/particle6.plist", "bad"},
        {4, "btn_particle_6", "particle/particle1.plist", "good"},
        {3, "btn_particle_3", "particle/particle4.plist", "good"},
        {1, "btn_particle_0", "", ""},
        {1, "btn_particle_7", "", ""},
        {1, "btn_particle_x", "", ""},
        {1, "btn_particle_", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        GameData::getInstance()->setModelId(c.model);
        PhotoScene* s = open();
        ASSERT_NE(s, nullptr);
        const size_t before = effects().size();
        check(s, "btn_particle_1", c.box);
        if (!*c.file) {
            EXPECT_TRUE(s->getActiveParticles().empty());
            EXPECT_EQ(effects().size(), before);
            continue;
        }
        ASSERT_EQ(s->getActiveParticles().count(c.box), 1u);
        Node* particle = s->getActiveParticles().at(c.box);
        EXPECT_EQ(particle->getParent(), s->getContentLayer());
        EXPECT_EQ(particle->getLocalZOrder(), 32767);
        EXPECT_FLOAT_EQ(dynamic_cast<ParticleSystem*>(particle)->getDuration(), -1);
        auto played = effects();
        ASSERT_EQ(played.size(), before + 2);
        EXPECT_EQ(played[before], "sound/ui/magic.mp3");
        EXPECT_EQ(played[before + 1].rfind(std::string("sound/model/show/photo_particle_") + c.mood, 0), 0u)
            << played[before + 1];
        check(s, "btn_particle_1", c.box);  // again: off, with the chime alone
        EXPECT_TRUE(s->getActiveParticles().empty());
        EXPECT_EQ(effects().size(), before + 3);
    }
}

TEST_F(PhotoSceneTest, WithoutAKeptModelOneIsBuiltFromTheGameStateAndNotKept) {
    // The makeup scene's two pictures: the face paint, and no eye shadow.
    auto* makeUp = Sprite::create("content/makeup/h_eye/1.png");
    ASSERT_NE(makeUp, nullptr);
    GameData::getInstance()->setMakeUpSprite(makeUp);
    PhotoScene* s = open();
    ASSERT_NE(s, nullptr);
    Armature* model = s->getModelArmature();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getParent(), s->getContentLayer());
    EXPECT_EQ(model->getLocalZOrder(), 51);
    EXPECT_EQ(model->getPosition(), Vec2(400.5f, 410.5f));
    EXPECT_FLOAT_EQ(model->getScaleX(), 0.9f);
    EXPECT_EQ(picture(display(model, "f_model")), "studio/animation/dress/model2/model.png");
    EXPECT_EQ(picture(display(model, "hair_1")), "content/makeup/hair/2.png");
    for (const char* bone : {"headwear_1", "necklace_1", "earings_1", "top_1", "bottom_1", "gloves_1",
                             "stocking_1", "accessories_1", "f_brow"})
        EXPECT_EQ(display(model, bone), nullptr) << bone;
    EXPECT_EQ(display(model, "make"), makeUp);
    EXPECT_FLOAT_EQ(makeUp->getScale(), 0.281f);
    ASSERT_NE(display(model, "eye_shadow"), nullptr);
    EXPECT_EQ(display(model, "eye_shadow")->getOpacity(), 0);
    leave();
    EXPECT_EQ(GameData::getInstance()->getGameArmature(), nullptr);
}

TEST_F(PhotoSceneTest, TheKeptModelIsTakenFromItsOldStageWithOpenEyes) {
    ArmatureDataManager::getInstance()->addArmatureFileInfo(PhotoScene::kDressExport);
    Armature* kept = Armature::create("plux_dressup");
    ASSERT_NE(kept, nullptr);
    // Left by the dress-up scene on its own stage, mid-blink.
    auto* oldStage = Node::create();
    oldStage->retain();
    oldStage->addChild(kept);
    Node* shadow = kept->getBone("eye_shadow")->getDisplay(0);
    Node* closed = kept->getBone("f_close_eye")->getDisplay(0);
    shadow->setVisible(false);
    closed->setOpacity(255);
    GameData::getInstance()->setGameArmature(kept);

    PhotoScene* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getModelArmature(), kept);
    EXPECT_EQ(kept->getParent(), s->getContentLayer());
    EXPECT_TRUE(oldStage->getChildren().empty());
    EXPECT_EQ(kept->getPosition(), Vec2(400.5f, 410.5f));
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(closed->getOpacity(), 0);
    EXPECT_FALSE(logged("parent"));

    // Blinks on her own delay, twice each time: closed 0.15 s, open 0.25 s.
    const float d = s->getBlinkDelay();
    EXPECT_GE(d, 5.0f);
    EXPECT_LE(d, 10.0f);
    seconds(d + 0.05);
    EXPECT_FALSE(shadow->isVisible());
    seconds(0.15);
    EXPECT_TRUE(shadow->isVisible());
    seconds(0.3);
    EXPECT_FALSE(shadow->isVisible());  // the second blink
    seconds(0.15);
    EXPECT_TRUE(shadow->isVisible());

    leave();
    EXPECT_EQ(GameData::getInstance()->getGameArmature(), kept);  // still the game state's
    oldStage->release();
}

TEST_F(PhotoSceneTest, TheModelTakesTouchesOnHerRectangleAndComesBackFromTheEdges) {
    PhotoScene* s = open();
    ASSERT_NE(s, nullptr);
    Armature* model = s->getModelArmature();
    ASSERT_NE(model, nullptr);
    struct Hit {
        Vec2 local;
        bool taken;
    };
    for (const Hit& h :
         {Hit{{100, 400}, true}, Hit{{-100, 0}, true}, Hit{{100.5f, 200}, false}, Hit{{0, -0.5f}, false}}) {
        Touch touch;
        touch.setTouchInfo(0, model->convertToWorldSpaceAR(h.local));
        EXPECT_EQ(s->onModelTouchBegan(&touch, nullptr), h.taken) << h.local.x << ", " << h.local.y;
    }

    const Size v = Director::getInstance()->getVisibleSize();
    const float sx = model->getScaleX();
    const float w = model->getContentSize().width, h = model->getContentSize().height;
    const Vec2 a = model->getAnchorPoint();
    auto dropWithBox = [&](float edge, bool right) {
        // Places the model so that its box's edge stands there, and drops her.
        const Rect box = model->getBoundingBox();
        const float shift = right ? edge - box.getMaxX() : edge - box.getMinX();
        model->setPosition(model->getPosition() + Vec2(shift, 0));
        s->onModelTouchEnded(nullptr, nullptr);
        return model->getPositionX();
    };
    float before = 0;
    model->setPosition(320, 400);
    EXPECT_FLOAT_EQ(dropWithBox(v.width + 250, true), v.width - (1 - a.x) * w * sx + 200);
    model->setPosition(320, 400);
    before = (v.width + 200) - model->getBoundingBox().getMaxX() + model->getPositionX();
    EXPECT_FLOAT_EQ(dropWithBox(v.width + 200, true), before);  // exactly at the tolerance: stays
    model->setPosition(320, 400);
    before = -210 - model->getBoundingBox().getMinX() + model->getPositionX();
    EXPECT_FLOAT_EQ(dropWithBox(-210, false), before);  // -210 x 0.9 = -189: stays
    model->setPosition(320, 400);
    EXPECT_FLOAT_EQ(dropWithBox(-250, false), a.x * w * sx - 200);
    // Bottom: 350 points of tolerance, the edge scaled.
    model->setPosition(320, -400);
    s->onModelTouchEnded(nullptr, nullptr);
    EXPECT_FLOAT_EQ(model->getPositionY(), a.y * h * model->getScaleY() - 350);
}

TEST_F(PhotoSceneTest, APhotoIsSavedAndShownAndTheSecondReplacesIt) {
    PhotoScene* s = open();
    ASSERT_NE(s, nullptr);
    photograph(s);
    ASSERT_EQ(bridge.saves.size(), 1u);
    EXPECT_EQ(bridge.saves[0], std::make_pair(400, 600));
    EXPECT_EQ(bridge.alerts, std::vector<std::string>{"Save Successfully!"});
    EXPECT_TRUE(s->getPhotoPopup()->isVisible());
    EXPECT_FALSE(s->isCaptureBusy());
    EXPECT_FALSE(s->isAlbumBusy());
    EXPECT_TRUE(logged("-------->anroid runtime permisson was granted,requestcode = 1"));
    Node* panel = s->getPhotoPopup()->findDescendantByName("show_Panel");
    Node* shown = panel->getChildByName("RenderSprite");
    ASSERT_NE(shown, nullptr);
    Texture2D* first = dynamic_cast<Sprite*>(shown)->getTexture();

    photograph(s);
    int photos = 0;
    for (Node* c : panel->getChildren()) photos += c->getName() == "RenderSprite";
    EXPECT_EQ(photos, 1);
    EXPECT_NE(dynamic_cast<Sprite*>(panel->getChildByName("RenderSprite"))->getTexture(), first);
    EXPECT_EQ(bridge.saves.size(), 2u);
}

TEST_F(PhotoSceneTest, ARefusedOrForeignPermissionTakesNoPhoto) {
    PhotoScene* s = open();
    ASSERT_NE(s, nullptr);
    bridge.grant = false;
    photograph(s);
    photograph(s);
    EXPECT_EQ(countLogged("-------->anroid runtime permisson was not  granted,requestcode = 1"), 2);
    EXPECT_EQ(traced("permission"), 2);
    s->onPermissionGrantedResult(2, true);  // the tiara minigame's request
    seconds(0.3);
    EXPECT_TRUE(bridge.saves.empty());
    EXPECT_FALSE(s->getPhotoPopup()->isVisible());
    EXPECT_FALSE(logged("permisson was granted"));
}

TEST_F(PhotoSceneTest, APhotoTakenWhileTheAlbumIsBusyIsSavedAfterIt) {
    PhotoScene* s = open();
    ASSERT_NE(s, nullptr);
    bridge.albumOk = false;
    auto* a = RenderTexture::create(40, 30);
    auto* b = RenderTexture::create(20, 10);
    s->saveToPhotoAlbum(a);
    s->saveToPhotoAlbum(b);  // before the first one's answer
    EXPECT_EQ(bridge.saves.size(), 1u);
    EXPECT_EQ(s->pendingAlbumSaves(), 1u);
    frames(3);
    EXPECT_EQ(bridge.saves, (std::vector<std::pair<int, int>>{{40, 30}, {20, 10}}));
    EXPECT_EQ(bridge.alerts, (std::vector<std::string>{"Save Failed!", "Save Failed!"}));
    EXPECT_FALSE(s->isAlbumBusy());
}

TEST_F(PhotoSceneTest, AnswersAfterTheSceneIsGoneTouchNothingOfIt) {
    PhotoScene* s = open();
    ASSERT_NE(s, nullptr);
    // The camera pressed, then the scene left before the host answers.
    press(s, "btn_camera");
    leave();
    frames(3);
    EXPECT_TRUE(bridge.saves.empty());
    EXPECT_EQ(studio::RuntimePermissionManager::getInstance()->onPermissionGrantedResult, nullptr);

    // A photo taken, its album answer and the popup still to come when the scene leaves.
    s = open();
    press(s, "btn_camera");
    frames(2);  // the permission answer, then the capture
    EXPECT_TRUE(s->isCaptureBusy());
    leave();
    frames(3);
    EXPECT_EQ(bridge.alerts, std::vector<std::string>{"Save Successfully!"});
}

TEST_F(PhotoSceneTest, AChooserReopenedBeforeItsDelayedHideStaysOpen) {
    PhotoScene* s = open();
    ASSERT_NE(s, nullptr);
    press(s, "btn_bg");
    press(s, "show_btn_bg2");
    seconds(0.1);
    press(s, "btn_bg");
    seconds(0.5);
    EXPECT_TRUE(s->getBgChooser()->isVisible());

    press(s, "btn_people");
    press(s, "btn_people_1");
    seconds(0.1);
    press(s, "btn_people");
    seconds(0.5);
    EXPECT_TRUE(s->getFriendChooser()->isVisible());

    photograph(s);
    press(s, "popup_btn_close");
    seconds(0.1);
    s->showCapturedPhoto(RenderTexture::create(40, 60));  // the next photo comes up
    seconds(0.5);
    EXPECT_TRUE(s->getPhotoPopup()->isVisible());
}

TEST_F(PhotoSceneTest, ATapBesideTheFriendsClosesTheChooserAtOnceAndAFriendTapStillActs) {
    PhotoScene* s = open();
    ASSERT_NE(s, nullptr);
    press(s, "btn_people");
    seconds(0.5);
    ASSERT_TRUE(s->getFriendChooser()->isVisible());
    tap(Vec2(20, 20));
    EXPECT_FALSE(s->getFriendChooser()->isVisible());
    EXPECT_FALSE(s->isBannerShown());

    press(s, "btn_people");
    seconds(0.5);
    Widget* third = widget(s, "btn_people_3");
    const Size size = third->getContentSize();
    tap(third->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    EXPECT_FALSE(s->getFriendChooser()->isVisible());
    EXPECT_EQ(picture(s->getFriendSprite()), "content/photo/people_3.png");
    EXPECT_EQ(effects().back(), "sound/model/photo/photo_character3.mp3");
    // Each friend change sparkles for a second; ended sparkles do not stay behind.
    seconds(3);
    int sparkles = 0;
    for (Node* c : s->getFriendSprite()->getChildren())
        sparkles += dynamic_cast<ParticleSystem*>(c) != nullptr;
    EXPECT_EQ(sparkles, 0);
}

TEST_F(PhotoSceneTest, TheMailPicturesThePopupAreaWithoutItsButtonsOnEveryPath) {
    PhotoScene* s = open();
    ASSERT_NE(s, nullptr);
    photograph(s);
    press(s, "btn_mail");
    ASSERT_EQ(bridge.mails.size(), 1u);
    EXPECT_EQ(bridge.mails[0], bridge.folder + "/Glimmerholt.png");
    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(bridge.mails[0]));
    EXPECT_EQ(image->getWidth(), 520);
    EXPECT_EQ(image->getHeight(), 800);
    image->release();
    EXPECT_TRUE(widget(s, "btn_mail")->isVisible());
    EXPECT_TRUE(widget(s, "popup_btn_close")->isVisible());
    EXPECT_FALSE(s->isMailBusy());

    // A popup without its mailed area: no mail, and the buttons come back all the same.
    s->getPhotoPopup()->findDescendantByName("show4_abs")->setName("elsewhere");
    press(s, "btn_mail");
    EXPECT_EQ(bridge.mails.size(), 1u);
    EXPECT_TRUE(widget(s, "btn_mail")->isVisible());
    EXPECT_TRUE(widget(s, "popup_btn_close")->isVisible());
}

TEST_F(PhotoSceneTest, ChoosersAndPopupWhoseLayoutsCannotLoadLeaveTheRestWorking) {
    const std::string dir = makeTempDir("broken");
    for (const char* layout :
         {PhotoScene::kBgChooserLayout, PhotoScene::kFriendChooserLayout, PhotoScene::kPopupLayout}) {
        FILE* f = std::fopen((dir + "/" + layout).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("{\"root\": ", f);  // cut short
        std::fclose(f);
    }
    FileUtils::getInstance()->addSearchPath(dir, true);
    PhotoScene* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getFriendChooser(), nullptr);
    EXPECT_EQ(s->getBgChooser(), nullptr);
    EXPECT_EQ(s->getPhotoPopup(), nullptr);
    for (const char* name : {"btn_people", "btn_bg", "btn_particle"}) press(s, name);
    tap(Vec2(20, 20));
    photograph(s);
    EXPECT_TRUE(bridge.saves.empty());
    EXPECT_FALSE(s->isCaptureBusy());
    s->sendeMail();
    EXPECT_FALSE(s->isMailBusy());
    EXPECT_TRUE(bridge.mails.empty());
    EXPECT_FALSE(s->onBackKeyDown());
    leave();
}

TEST_F(PhotoSceneTest, TheBackKeyLeadsToTheMapEvenOverThePopup) {
    PhotoScene* s = open();
    ASSERT_NE(s, nullptr);
    photograph(s);
    ASSERT_TRUE(s->getPhotoPopup()->isVisible());
    EXPECT_FALSE(s->onBackKeyDown());
    EXPECT_TRUE(SceneController::getInstance()->hasNextScene());
}

}  // namespace
