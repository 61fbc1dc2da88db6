#pragma once

#include <string>

#include "tool/OperateLogic.h"

namespace eng {
class Armature;
class Bone;
class Image;
}  // namespace eng

namespace studio {

class CreateDynamic;

// A logic over the picture of one bone: the area is the display's box in the world, and a point
// hits only where the display's own pixels are not transparent (a snapshot taken once, rows from
// the top). The end of a use reports "logic_done" with the bone's name.
class Logic_3 : public OperateLogic {
public:
    static CreateDynamic* Logic_3gd;
    static Logic_3* createRuntime();
    ~Logic_3() override;

    bool init() override;
    // The base step, then the area of the bean's bone at the bone's own (rest) scale.
    void dataRefresh() override;
    void touchEnd(const eng::Vec2& point) override;
    // Every result fades out in 0.3 s and goes; the list is emptied at once.
    void clearResults() override;

    // Inside the area and on a pixel of the snapshot with some alpha.
    bool isHitPixel(const eng::Vec2& worldPoint) const;
    const eng::Rect& getArea() const { return _area; }
    eng::Image* getSnapshot() const { return _snapshot; }
    int getPixelWidth() const { return _pixelWidth; }
    int getPixelHeight() const { return _pixelHeight; }

protected:
    // The area and snapshot of the bone's display (a sprite) at the given scale: the area from the
    // display's lower-left corner in the world, the display's size times the scale. False, leaving
    // no area, for a bone without a sprite display.
    bool buildPixelArea(eng::Bone* bone, const eng::Vec2& scale);

    eng::Armature* _armature = nullptr;  // not retained: the bean holds the model
    bool _created = false;
    eng::Rect _area;
    std::string _bubblePath;
    eng::Image* _snapshot = nullptr;  // retained
    int _pixelWidth = 0;
    int _pixelHeight = 0;
};

}  // namespace studio
