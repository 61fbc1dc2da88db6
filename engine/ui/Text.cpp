/*
 * Draws a string through a privately held Label. Changes of text or font size go through
 * renderText, which measures the label again, while colour and centring are worked out afresh in
 * each draw.
 */
#include "ui/Text.h"

#include "node/Label.h"

namespace eng::ui {

Text::Text() = default;

Text::~Text() {
    safeRelease(_label);
}

Text* Text::create() {
    return createAutoreleased<Text>();
}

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
    _label = Label::create("", _fontSize);
    if (!_label) return false;
    _label->retain();
    renderText();
    return true;
}

void Text::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    renderText();
}

void Text::setFontSize(float size) {
    // A size of zero or less is ignored, so the last valid size stays.
    if (size <= 0 || size == _fontSize) return;
    _fontSize = size;
    renderText();
}

void Text::setFontName(const std::string& file) {
    _fontName = file;
}

void Text::setTextColor(const Color4B& color) {
    // No renderText here: the colour is multiplied in at draw time and does not change the
    // measured size.
    _textColor = color;
}

void Text::adaptSizeToContent() {
    setContentSize(_textSize);
}

void Text::renderText() {
    _label->setFontSize(_fontSize);
    _label->setString(_text);
    _textSize = _label->getContentSize();
    // Without auto size the widget keeps its area, and only _textSize follows the text.
    if (_autoSize) setContentSize(_textSize);
}

void Text::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!renderer || _text.empty()) return;
    // The glyphs are white: the text colour and this widget's own tint multiply.
    Color3B tint = getDisplayedColor();
    _label->setColor(Color3B(static_cast<uint8_t>(tint.r * _textColor.r / 255),
                             static_cast<uint8_t>(tint.g * _textColor.g / 255),
                             static_cast<uint8_t>(tint.b * _textColor.b / 255)));
    // Centred in the widget's area.
    Vec2 origin((_contentSize.width - _textSize.width) / 2, (_contentSize.height - _textSize.height) / 2);
    // The origin may be negative: text 60 wide in an area 40 wide starts at -10 and spills over
    // evenly on both sides.
    _label->draw(renderer, transform * AffineTransform::translation(origin.x, origin.y),
                 static_cast<uint8_t>(opacity * _textColor.a / 255));
}

}  // namespace eng::ui
