/*
 * Declares one reference-counted object that carries picks, rendered pictures and an armature from
 * one user to the next through getInstance. Plain values are copied in and out, while the
 * pictures, render textures and armature are handed out as bare pointers that a clear method may
 * release. The makeup choices live in a separate map with its own clearing call, so pictures can
 * be dropped without losing them.
 */
#pragma once

#include <map>
#include <string>

#include "base/Geometry.h"
#include "base/Ref.h"

namespace eng {
class Armature;
class RenderTexture;
class Sprite;
}  // namespace eng

// The state of one play-through that outlives scene changes. Held only while the process runs;
// the home scene clears it whenever it is built.
class GameData : public eng::Ref {
public:
    // Creates the object on the first call and returns the same one afterwards; there is no
    // locking around the creation.
    static GameData* getInstance();
    ~GameData() override;

    virtual eng::Sprite* getMakeUpSprite() const { return makeUpSprite; }
    virtual void setMakeUpSprite(eng::Sprite* s);
    virtual eng::Sprite* getEyeShadowSprite() const { return eyeShadowSprite; }
    virtual void setEyeShadowSprite(eng::Sprite* s);
    virtual int getPhotoBgId() const { return photoBgId; }
    virtual void setPhotoBgId(int id) { photoBgId = id; }
    virtual eng::Vec2 getMapInnerPos() const { return mapInnerPos; }
    virtual void setMapInnerPos(eng::Vec2 p) { mapInnerPos = p; }
    // May be null before a render is set; a caller that needs it beyond the next clear must retain
    // it.
    virtual eng::RenderTexture* getModelRender() const { return modelRender; }
    virtual void setModelRender(eng::RenderTexture* r);
    virtual eng::RenderTexture* getMakeUpRender() const { return makeUpRender; }
    virtual void setMakeUpRender(eng::RenderTexture* r);
    virtual eng::Armature* getGameArmature() const { return gameArmature; }
    virtual void setGameArmature(eng::Armature* a);
    virtual int getModelId() const { return modelId; }
    virtual void setModelId(int id) { modelId = id; }
    virtual long getEyeId() const { return eyeId; }
    virtual void setEyeId(long id) { eyeId = id; }
    virtual long getHairId() const { return hairId; }
    virtual void setHairId(long id) { hairId = id; }
    virtual long getEarringId() const { return earringId; }
    virtual void setEarringId(long id) { earringId = id; }
    virtual long getNecklaceId() const { return necklaceId; }
    virtual void setNecklaceId(long id) { necklaceId = id; }
    virtual long getHeadwearId() const { return headwearId; }
    virtual void setHeadwearId(long id) { headwearId = id; }
    virtual int getRewardPage() const { return rewardPage; }
    virtual void setRewardPage(int page) { rewardPage = page; }

    void clearAllData();
    void clearGameArmature();
    // A second call with the same key replaces the earlier id, so one choice per key is kept.
    void setMakeUpData(const std::string& key, long id);
    // Returns a copy: changing it does not change the stored choices.
    std::map<std::string, long> getMakeUpDataMap() const { return makeUpDataMap; }
    void clearMakeUpDataMap() { makeUpDataMap.clear(); }
    // Resets the item ids and the four pictures, but not the choice map, modelId or the armature.
    void clearMakeUpData();
    // Puts the remembered makeup choices on the bones "<key>_1" of a model armature.
    void initMakeToDress(eng::Armature* armature, const std::string& dir);

    static GameData* m_pGameData;

private:
    GameData() = default;

    // The object pointers start as null, which is also what the getters return until a setter is
    // called.
    eng::Sprite* makeUpSprite = nullptr;
    eng::Sprite* eyeShadowSprite = nullptr;
    // Starts at 1, unlike the other ids, and clearAllData restores the same value.
    int photoBgId = 1;
    eng::Vec2 mapInnerPos;
    eng::RenderTexture* modelRender = nullptr;
    eng::RenderTexture* makeUpRender = nullptr;
    eng::Armature* gameArmature = nullptr;
    int modelId = 0;
    long eyeId = 0, hairId = 0, earringId = 0, necklaceId = 0, headwearId = 0;
    int rewardPage = 0;
    // An entry such as "lip" to 3 selects a bone and a picture file in initMakeToDress.
    std::map<std::string, long> makeUpDataMap;  // ordered by key bytes
};
