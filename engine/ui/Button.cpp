#include "ui/Button.h"

#include <algorithm>

#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "ui/Text.h"

namespace eng::ui {

Button::Button() = default;

Button::~Button() {
    safeRelease(_normal);
    safeRelease(_pressed);
    safeRelease(_disabled);
    safeRelease(_title);
}

Button* Button::create() {
    return createAutoreleased<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    return createAutoreleased<Button>(normal, pressed, disabled);
}

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    if (!init()) return false;
    loadTextures(normal, pressed, disabled);
    return true;
}

void Button::loadTextureNormal(const std::string& file) {
    Texture2D* t = loadPicture(file);
    assignRetained(_normal, t);
    _normalMissing = !t && !file.empty();
    adaptSizeToContent();
}

void Button::loadTexturePressed(const std::string& file) {
    assignRetained(_pressed, loadPicture(file));
}

void Button::loadTextureDisabled(const std::string& file) {
    assignRetained(_disabled, loadPicture(file));
}

// An empty pressed or disabled name leaves that picture as it was, whereas the normal one is
// loaded whatever its name.
void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    if (!pressed.empty()) loadTexturePressed(pressed);
    if (!disabled.empty()) loadTextureDisabled(disabled);
}

// With auto size off, or with no normal picture, the present size stays.
void Button::adaptSizeToContent() {
    if (_autoSize && _normal) setContentSize(_normal->getContentSize());
}

void Button::drawEmptyBox(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) const {
    const float w = _contentSize.width, h = _contentSize.height;
    const float edge = std::min({2.0f, w / 2, h / 2});
    if (edge <= 0) return;
    // Four edges, each one quad: a frame with nothing inside.
    const Rect edges[] = {{0, 0, w, edge},
                          {0, h - edge, w, edge},
                          {0, edge, edge, h - 2 * edge},
                          {w - edge, edge, edge, h - 2 * edge}};
    for (const Rect& r : edges) {
        DrawQuad quad;
        quad.size = r.size;
        quad.transform = transform * AffineTransform::translation(r.origin.x, r.origin.y);
        // A dark grey that shows on light and dark backgrounds alike, tinted as the button is.
        const Color3B& c = getDisplayedColor();
        quad.color = Color4B(static_cast<uint8_t>(c.r * 2 / 5), static_cast<uint8_t>(c.g * 2 / 5),
                             static_cast<uint8_t>(c.b * 2 / 5), opacity);
        renderer->drawQuad(quad);
    }
}

Text* Button::ensureTitle() {
    if (!_title) {
        _title = Text::create();
        _title->retain();
    }
    return _title;
}

void Button::setTitleText(const std::string& text) {
    ensureTitle()->setString(text);
}

std::string Button::getTitleText() const {
    return _title ? _title->getString() : std::string();
}

void Button::setTitleFontSize(float size) {
    ensureTitle()->setFontSize(size);
}

void Button::setTitleColor(const Color4B& color) {
    ensureTitle()->setTextColor(color);
}

void Button::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    Texture2D* t = _normal;
    if (!_enabled && _disabled)
        t = _disabled;
    else if (_enabled && _highlighted && _pressed)
        t = _pressed;
    if (t)
        drawTexture(renderer, transform, opacity, t);
    else if (_normalMissing && renderer)
        drawEmptyBox(renderer, transform, opacity);
    if (_title && !_title->getString().empty()) {
        _title->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
        _title->draw(renderer, transform * _title->getNodeToParentTransform(), opacity);
    }
}

}  // namespace eng::ui
