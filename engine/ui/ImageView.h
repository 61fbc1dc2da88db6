#pragma once

#include <string>

#include "ui/Widget.h"

namespace eng::ui {

// A picture as a widget, stretched over its size. Takes no touches unless told to.
class ImageView : public Widget {
public:
    ImageView();
    ~ImageView() override;
    static ImageView* create();
    // A missing picture gives one log line and an empty image view.
    static ImageView* create(const std::string& file);
    bool init() override;
    bool init(const std::string& file);

    // A picture that cannot be loaded leaves the view empty (one log line).
    void loadTexture(const std::string& file);
    Texture2D* getTexture() const { return _texture; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;

protected:
    void adaptSizeToContent() override;

private:
    Texture2D* _texture = nullptr;  // retained
};

}  // namespace eng::ui
