#pragma once

#include <string>
#include <vector>

#include "base/Geometry.h"
#include "node/Layer.h"

namespace eng {
class Scene;
class SpriteFrame;
class Texture2D;
}  // namespace eng

// The animated splash: a background, the mascot and three short sheet animations in a cycle,
// replaced by the home scene after five seconds with a plain replace.
class DefaultScene : public eng::Layer {
public:
    static constexpr float kSplashSeconds = 5.0f;

    static eng::Scene* scene();
    static DefaultScene* create();
    ~DefaultScene() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Plays one sheet as a one-shot animation on a new sprite at `position`, then runs the
    // step `next` names (see DefaultScene.cpp).
    void playAnim(int rows, int cols, int frames, eng::Vec2 position, const std::string& sheet, int next,
                  float delay);

    // The frames of a sheet, row by row from its top edge, left to right; the last row holds
    // what is left of `frames`. Autoreleased frames; empty for a null texture or a bad grid.
    static std::vector<eng::SpriteFrame*> cutSheet(eng::Texture2D* sheet, int rows, int cols, int frames);

    struct SheetAnim;

private:
    void play(const SheetAnim& a);
    void buildOpening();
    void animationEnded(int next);
};
