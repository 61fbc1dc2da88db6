/*
 * Draws one retained picture over the widget's box; loading a picture replaces the old one and,
 * under auto size, takes over its size.
 */
#include "ui/ImageView.h"

#include "render/Texture2D.h"

namespace eng::ui {

ImageView::ImageView() = default;

ImageView::~ImageView() {
    safeRelease(_texture);
}

ImageView* ImageView::create() {
    return createAutoreleased<ImageView>();
}

ImageView* ImageView::create(const std::string& file) {
    return createAutoreleased<ImageView>(file);
}

bool ImageView::init() {
    return Widget::init();
}

bool ImageView::init(const std::string& file) {
    if (!init()) return false;
    loadTexture(file);
    return true;
}

void ImageView::loadTexture(const std::string& file) {
    assignRetained(_texture, loadPicture(file));
    adaptSizeToContent();
}

// When loading yields no picture, or auto size is off, the size set before stays, so an empty view
// keeps its box.
void ImageView::adaptSizeToContent() {
    if (_autoSize && _texture) setContentSize(_texture->getContentSize());
}

void ImageView::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    drawTexture(renderer, transform, opacity, _texture);
}

}  // namespace eng::ui
