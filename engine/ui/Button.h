#pragma once

#include <string>

#include "ui/Widget.h"

namespace eng::ui {

class Text;

// A pressable picture: the normal one, the pressed one while a finger is on it, the disabled
// one while it is disabled (each falls back to the normal picture). It can carry a title.
// Touch-enabled from the start. A normal picture that cannot be loaded leaves the size as it
// was (the one a layout gave) and draws an empty box there, so the button can still be found
// and pressed.
class Button : public Widget {
public:
    Button();
    ~Button() override;
    // A missing picture gives one log line and an empty (but working) button.
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled);

    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled);
    Texture2D* getTextureNormal() const { return _normal; }
    // For a reader that found no file for the normal picture it names: the empty box shows.
    void setNormalPictureMissing() { _normalMissing = !_normal; }
    Texture2D* getTexturePressed() const { return _pressed; }
    Texture2D* getTextureDisabled() const { return _disabled; }

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontSize(float size);
    void setTitleColor(const Color4B& color);
    // Null until a title is set.
    Text* getTitleRenderer() const { return _title; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;

protected:
    void adaptSizeToContent() override;

private:
    Text* ensureTitle();
    void drawEmptyBox(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) const;

    Texture2D* _normal = nullptr;  // retained, each
    Texture2D* _pressed = nullptr;
    Texture2D* _disabled = nullptr;
    Text* _title = nullptr;       // retained; drawn by the button, not a child
    bool _normalMissing = false;  // a normal picture was asked for and could not be loaded
};

}  // namespace eng::ui
