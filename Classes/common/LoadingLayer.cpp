#include "common/LoadingLayer.h"

#include "base/StringFormat.h"
#include "bridge/AdsManager.h"
#include "node/Sprite.h"
#include "particle/ParticleSystem.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"

using namespace eng;
using studio::CMVisibleRect;

LoadingLayer* LoadingLayer::createWithName(const std::string& name) {
    return createAutoreleasedWith<LoadingLayer>(&LoadingLayer::initWithName, name);
}

bool LoadingLayer::init() {
    return LoadingLayerBase::init();
}

bool LoadingLayer::initWithName(std::string name) {
    if (!init()) return false;
    const std::string path = format("content/bg/loading/loading_%s.jpg", name.c_str());
    if (Sprite* picture = Sprite::create(path)) {
        CMVisibleRect::setPosition(picture, 320, 480);
        addChild(picture, 15);
    }
    if (Sprite* overlay = Sprite::create("content/bg/loading/loading_general.jpg")) {
        CMVisibleRect::setPosition(overlay, 320, 480);
        addChild(overlay, 20);
    }
    if (ParticleSystem* stars = ParticleSystem::create("content/bg/loading/loading.plist")) {
        stars->setDuration(-1);
        stars->setAutoRemoveOnFinish(true);
        CMVisibleRect::setPosition(stars, 320, 480);
        addChild(stars, 25);
    }
    return true;
}

void LoadingLayer::onEnter() {
    LoadingLayerBase::onEnter();
    studio::AdsManager::setVisiable(studio::kTypeBannerAds, false);
    // Must come before playEffect, or it would silence the chime too.
    studio::CMAudioUtil::stopAllEffect();
    studio::CMAudioUtil::playEffect("sound/ui/magic.mp3", false);
}

void LoadingLayer::onExit() {
    studio::AdsManager::setVisiable(studio::kTypeBannerAds, true);
    LoadingLayerBase::onExit();
}
