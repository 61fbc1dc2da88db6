#pragma once

#include <functional>
#include <string>

#include "ui/Widget.h"

namespace eng::ui {

// A box with a cross shown while selected. A tap (a release inside) toggles the state and
// then reports it; setSelected by code reports nothing. Touch-enabled from the start.
class CheckBox : public Widget {
public:
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };
    using CheckBoxCallback = std::function<void(Ref* sender, EventType type)>;

    CheckBox();
    ~CheckBox() override;
    static CheckBox* create();
    // A missing picture gives one log line and an empty (but working) box.
    static CheckBox* create(const std::string& background, const std::string& cross);
    bool init() override;
    bool init(const std::string& background, const std::string& cross);

    void loadTextureBackground(const std::string& file);
    void loadTextureCross(const std::string& file);
    void loadTextureBackgroundDisabled(const std::string& file);
    void loadTextureCrossDisabled(const std::string& file);
    Texture2D* getTextureBackground() const { return _background; }
    Texture2D* getTextureCross() const { return _cross; }

    void setSelected(bool selected) { _selected = selected; }
    bool isSelected() const { return _selected; }
    // One listener: a new one replaces the previous.
    void addEventListener(const CheckBoxCallback& callback) { _callback = callback; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;

protected:
    void releaseUpEvent() override;
    void adaptSizeToContent() override;

private:
    Texture2D* _background = nullptr;  // retained, each
    Texture2D* _cross = nullptr;
    Texture2D* _backgroundDisabled = nullptr;
    Texture2D* _crossDisabled = nullptr;
    bool _selected = false;
    CheckBoxCallback _callback;
};

}  // namespace eng::ui
