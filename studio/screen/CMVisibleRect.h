#pragma once

#include "base/Geometry.h"

namespace eng {
class Node;
}

namespace studio {

// Placement flags, one per axis.
enum BorderType {
    kBorderNone = 0,      // the value as it stands
    kBorderCenter = 1,    // a design point of the centred canvas: the design offset is added
    kBorderLeft = 2,      // x: gap from the screen's left edge to the node's left edge
    kBorderRight = 4,     // x: gap from the screen's right edge to the node's right edge
    kBorderTop = 8,       // y: gap from the screen's top edge to the node's top edge
    kBorderBottom = 0x10  // y: gap from the screen's bottom edge to the node's bottom edge
};

// The design canvas fitted to the screen. The visible area is the frame divided by the smaller
// of frame width / design width and frame height / design height: at least the design size,
// larger in one direction; the canvas sits centred in it.
class CMVisibleRect {
public:
    static void setupVisibleRect(float designWidth, float designHeight);
    static eng::Size getVisibleSize();
    static eng::Size getDesignSize();
    // Half the extra visible size: where the design canvas's origin lies.
    static eng::Vec2 getDesignOffset();
    static eng::Vec2 getDesignCenter();
    // Design points per frame pixel.
    static float getRealDesignScale();

    static void setPosition(eng::Node* node, float x, float y, int xFlags = kBorderCenter,
                            int yFlags = kBorderCenter);
    static void setPosition(eng::Node* node, const eng::Vec2& p, int xFlags = kBorderCenter,
                            int yFlags = kBorderCenter);
    // The point a design point lands on, as setPosition would place an anchor-less point.
    static eng::Vec2 getPosition(float x, float y, int xFlags = kBorderCenter, int yFlags = kBorderCenter);
    static eng::Vec2 getPosition(const eng::Vec2& p, int xFlags = kBorderCenter, int yFlags = kBorderCenter);
};

}  // namespace studio
