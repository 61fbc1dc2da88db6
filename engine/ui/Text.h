#pragma once

#include <string>

#include "ui/Widget.h"

namespace eng {
class Label;
}

namespace eng::ui {

// A line of text with its own font size and colour. Its size is the size of the rendered
// text, unless a layout gave it a fixed area (the text is then centred in it).
class Text : public Widget {
public:
    Text();
    ~Text() override;
    static Text* create();
    static Text* create(const std::string& text, float fontSize);
    bool init() override;

    // Kept exactly as given: spacing matters to the callers.
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    // Kept for the layout's sake; every text is drawn in the engine's one face.
    void setFontName(const std::string& file);
    const std::string& getFontName() const { return _fontName; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // The size of the text itself, whatever area the widget has.
    const Size& getTextSize() const { return _textSize; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;

protected:
    void adaptSizeToContent() override;

private:
    // The one place text turns into a picture and a size.
    void renderText();

    std::string _text;
    std::string _fontName;
    float _fontSize = 20;
    Color4B _textColor = Color4B::WHITE;
    Size _textSize;
    Label* _label = nullptr;  // retained; drawn by this widget, not a child
};

}  // namespace eng::ui
