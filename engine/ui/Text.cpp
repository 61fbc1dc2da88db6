#include "ui/Text.h"

#include <cmath>

#include "render/Renderer.h"
#include "render/Texture2D.h"

namespace eng::ui {

Text::Text() = default;

Text::~Text() { safeRelease(_texture); }

Text* Text::create() { return createAutoreleased<Text>(); }

Text* Text::create(const std::string& text, float fontSize) {
    Text* t = create();
    if (t) {
        t->setFontSize(fontSize);
        t->setString(text);
    }
    return t;
}

bool Text::init() {
    if (!Widget::init()) return false;
    renderText();
    return true;
}

void Text::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    renderText();
}

void Text::setFontSize(float size) {
    if (size <= 0 || size == _fontSize) return;
    _fontSize = size;
    renderText();
}

void Text::setFontName(const std::string& file) {
    if (file == _fontName) return;
    _fontName = file;
    renderText();
}

void Text::setTextColor(const Color4B& color) {
    if (color == _textColor) return;
    _textColor = color;
    renderText();
}

void Text::adaptSizeToContent() { setContentSize(_textSize); }

void Text::renderText() {
    // Measured from the font size until the engine's text renderer joins here: a glyph about
    // half an em wide, a line 1.2 em high.
    size_t glyphs = 0;
    for (unsigned char c : _text)
        if ((c & 0xC0) != 0x80) ++glyphs;
    _textSize = Size(std::ceil(0.55f * _fontSize * static_cast<float>(glyphs)), std::ceil(1.2f * _fontSize));
    if (_autoSize) setContentSize(_textSize);
}

void Text::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!_texture || !renderer) return;
    // Centred in the widget's area.
    Vec2 origin((_contentSize.width - _textSize.width) / 2, (_contentSize.height - _textSize.height) / 2);
    drawTexture(renderer, transform * AffineTransform::translation(origin.x, origin.y), opacity, _texture,
                _textSize);
}

}  // namespace eng::ui
