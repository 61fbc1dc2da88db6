#pragma once

#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"

namespace eng {
class Armature;
class Node;
class Sprite;
}  // namespace eng

// Small services many scenes share: random numbers, the screen lock, photo capture into the
// album, the street map's scale, a bone's picture at a scale.
class GameHelper : public eng::Ref {
public:
    static GameHelper* getInstance();
    ~GameHelper() override = default;

    static constexpr int kLockTag = 110101;
    static constexpr const char* kAlbumName = "Glimmerholt";

    // Both ends included; lo when hi < lo (with one log line).
    int getRandNum(int lo, int hi);
    void lockScreen();
    void unLockScreen();
    eng::Sprite* takePhoto(std::vector<eng::Node*> nodes, eng::Size size, bool fit, eng::Node* parent);
    void saveDone(bool ok);
    float getScale();
    void changeSkinWithScale(eng::Armature* armature, const std::string& boneName, eng::Node* node,
                             float scale);

    static GameHelper* _instance;

private:
    GameHelper() = default;
};
