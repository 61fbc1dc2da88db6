#pragma once

#include <string>

#include "ui/Widget.h"

namespace eng::ui {

// A panel: a sized container with an optional flat background colour and background picture
// (stretched over it). With clipping on, children are cut to its box, for touches as for
// drawing. Anchor (0, 0); takes no touches unless told to.
class Layout : public Widget {
public:
    Layout();
    ~Layout() override;
    static Layout* create();
    bool init() override;

    void setBackgroundColor(const Color4B& color) { _backgroundColor = color; }
    const Color4B& getBackgroundColor() const { return _backgroundColor; }
    // A picture that cannot be loaded leaves no picture (one log line).
    void setBackgroundImage(const std::string& file);
    Texture2D* getBackgroundImage() const { return _backgroundImage; }

    virtual void setClippingEnabled(bool on) { _clipping = on; }
    bool isClippingEnabled() const { return _clipping; }
    bool isClippingChildren() const override { return _clipping; }

    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;

private:
    Color4B _backgroundColor = Color4B::TRANSPARENT;
    Texture2D* _backgroundImage = nullptr;  // retained
    bool _clipping = false;
};

}  // namespace eng::ui
