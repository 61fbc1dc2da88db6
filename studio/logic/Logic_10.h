#pragma once

#include <string>

#include "logic/Logic_MakeUp.h"

namespace eng {
class Armature;
}

namespace studio {

class CreateDynamic;
class ScribbleArmatureNode;

// Makeup painting: the bean's bone becomes (or already is) a painting canvas, and strokes uncover
// the colour picture "makeup/<targetPath>/<index>.png". A new index takes effect at the next touch
// down; the brush picture belongs to the canvas, this logic sets only the stroke type.
class Logic_10 : public Logic_MakeUp {
public:
    static CreateDynamic* Logic_10gd;
    static Logic_10* createRuntime();
    ~Logic_10() override;

    void dataRefresh() override;
    void touchDown(const eng::Vec2& point) override;
    void touchMove(const eng::Vec2& previous, const eng::Vec2& current) override;
    void updateIndex(long index) override;
    // The list is emptied; the paint fades out and darkens in 0.3 s, then the canvas is clear.
    void clearResults() override;

    ScribbleArmatureNode* getScribble() const { return _scribble; }
    const std::string& getTargetFile() const { return _target; }

protected:
    std::string targetFor(long index) const;

    eng::Armature* _armature = nullptr;         // not retained: the bean holds the model
    ScribbleArmatureNode* _scribble = nullptr;  // retained
    std::string _target;
};

}  // namespace studio
