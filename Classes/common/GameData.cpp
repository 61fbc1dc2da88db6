#include "common/GameData.h"

#include "armature/Armature.h"
#include "armature/Bone.h"
#include "base/ResetRegistry.h"
#include "base/StringFormat.h"
#include "node/Sprite.h"
#include "node/SpriteFrame.h"
#include "platform/FileUtils.h"
#include "render/RenderTexture.h"

using namespace eng;

GameData* GameData::m_pGameData = nullptr;

namespace {
const bool kResets = eng::ResetRegistry::add(eng::ResetRegistry::Stage::Game, "GameData", [] {
    if (GameData::m_pGameData) GameData::m_pGameData->clearAllData();
});
}  // namespace

GameData* GameData::getInstance() {
    if (!m_pGameData) m_pGameData = new GameData();
    return m_pGameData;
}

GameData::~GameData() {
    safeRelease(makeUpSprite);
    safeRelease(eyeShadowSprite);
    safeRelease(modelRender);
    safeRelease(makeUpRender);
    safeRelease(gameArmature);
}

void GameData::setMakeUpSprite(Sprite* s) {
    assignRetained(makeUpSprite, s);
}
void GameData::setEyeShadowSprite(Sprite* s) {
    assignRetained(eyeShadowSprite, s);
}
void GameData::setModelRender(RenderTexture* r) {
    assignRetained(modelRender, r);
}
void GameData::setMakeUpRender(RenderTexture* r) {
    assignRetained(makeUpRender, r);
}
void GameData::setGameArmature(Armature* a) {
    assignRetained(gameArmature, a);
}

// A full reset: photoBgId returns to 1, its initial value, while the other numbers return to 0.
void GameData::clearAllData() {
    modelId = 0;
    eyeId = hairId = earringId = necklaceId = headwearId = 0;
    safeRelease(modelRender);
    safeRelease(makeUpRender);
    safeRelease(gameArmature);
    safeRelease(eyeShadowSprite);
    safeRelease(makeUpSprite);
    photoBgId = 1;
    makeUpDataMap.clear();
    mapInnerPos = Vec2::ZERO;
    rewardPage = 0;
}

void GameData::clearGameArmature() {
    safeRelease(gameArmature);
}

void GameData::setMakeUpData(const std::string& key, long id) {
    makeUpDataMap[key] = id;
}

// Narrower than clearAllData: modelId, the armature, photoBgId and makeUpDataMap survive, so
// initMakeToDress can still replay the choices.
void GameData::clearMakeUpData() {
    eyeId = hairId = earringId = necklaceId = headwearId = 0;
    safeRelease(modelRender);
    safeRelease(makeUpRender);
    safeRelease(eyeShadowSprite);
    safeRelease(makeUpSprite);
}

void GameData::initMakeToDress(Armature* armature, const std::string& dir) {
    if (!armature) return;
    for (const auto& [key, id] : makeUpDataMap) {
        Bone* bone = armature->getBone(key + "_1");
        if (!bone) continue;
        // The one-part picture first, as the clothes change looks for it. The engine folds the
        // "//" that a directory ending in "/" gives here.
        std::string path = format("%s/%s/%ld_1.png", dir.c_str(), key.c_str(), id);
        if (!FileUtils::getInstance()->isFileExist(path))
            path = format("%s/%s/%ld.png", dir.c_str(), key.c_str(), id);
        Sprite* picture = Sprite::create(path);
        if (!picture) continue;
        bone->changeDisplayWithIndex(0, true);
        if (auto* display = dynamic_cast<Sprite*>(bone->getDisplayRenderNode()))
            display->setSpriteFrame(picture->getSpriteFrame());
    }
}
