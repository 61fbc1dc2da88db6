#pragma once

#include <string>

#include "node/Node.h"

namespace eng {

class Texture2D;

// One or more lines of text, rendered once per change into a texture of its own (white glyphs,
// tinted by the node's colour). The content size is the rendered text's size, or the given
// dimensions when they are set; a width wraps the text at that many points. With no font the
// label stays empty and says so once in the log.
class Label : public Node {
public:
    enum class HAlignment { Left, Center, Right };

    Label();
    ~Label() override;
    static Label* create(const std::string& text, float fontSize, const Size& dimensions = Size::ZERO,
                         const Color3B& color = Color3B::WHITE);
    bool initWithText(const std::string& text, float fontSize, const Size& dimensions, const Color3B& color);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return _dimensions; }
    void setHorizontalAlignment(HAlignment alignment);
    HAlignment getHorizontalAlignment() const { return _alignment; }
    // Null while the label shows nothing.
    Texture2D* getTexture() const { return _texture; }

    // The font every label uses; DejaVu Sans from fonts-dejavu-core by default.
    static void setFontFile(const std::string& path);
    static const std::string& getFontFile();

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;

private:
    void render();

    std::string _text;
    float _fontSize = 24;
    Size _dimensions;
    HAlignment _alignment = HAlignment::Left;
    Texture2D* _texture = nullptr;  // retained
};

}  // namespace eng
