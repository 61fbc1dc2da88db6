/*
 * Draws a box with an optional cross and flips its state when a touch is released on it. The
 * background picture gives the size under auto size; the cross does not affect it, and draw lays
 * it over the same box.
 */
#include "ui/CheckBox.h"

#include "render/Texture2D.h"

namespace eng::ui {

CheckBox::CheckBox() = default;

CheckBox::~CheckBox() {
    safeRelease(_background);
    safeRelease(_cross);
    safeRelease(_backgroundDisabled);
    safeRelease(_crossDisabled);
}

CheckBox* CheckBox::create() {
    return createAutoreleased<CheckBox>();
}

CheckBox* CheckBox::create(const std::string& background, const std::string& cross) {
    return createAutoreleased<CheckBox>(background, cross);
}

bool CheckBox::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool CheckBox::init(const std::string& background, const std::string& cross) {
    if (!init()) return false;
    loadTextureBackground(background);
    loadTextureCross(cross);
    return true;
}

void CheckBox::loadTextureBackground(const std::string& file) {
    assignRetained(_background, loadPicture(file));
    adaptSizeToContent();
}

void CheckBox::loadTextureCross(const std::string& file) {
    assignRetained(_cross, loadPicture(file));
}

void CheckBox::loadTextureBackgroundDisabled(const std::string& file) {
    assignRetained(_backgroundDisabled, loadPicture(file));
}

void CheckBox::loadTextureCrossDisabled(const std::string& file) {
    assignRetained(_crossDisabled, loadPicture(file));
}

void CheckBox::adaptSizeToContent() {
    if (_autoSize && _background) setContentSize(_background->getContentSize());
}

// The guard keeps the box alive if a handler releases it. The state flips before the listener
// runs, so isSelected already gives the new value there.
void CheckBox::releaseUpEvent() {
    RefGuard self(this);
    Widget::releaseUpEvent();
    _selected = !_selected;
    if (!_callback) return;
    // Called through a copy, because the listener may replace _callback and would then destroy the
    // function being run.
    CheckBoxCallback callback = _callback;
    callback(this, _selected ? EventType::SELECTED : EventType::UNSELECTED);
}

// Each disabled picture falls back on its own to the enabled one.
void CheckBox::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    Texture2D* back = !_enabled && _backgroundDisabled ? _backgroundDisabled : _background;
    drawTexture(renderer, transform, opacity, back);
    if (_selected)
        drawTexture(renderer, transform, opacity, !_enabled && _crossDisabled ? _crossDisabled : _cross);
}

}  // namespace eng::ui
