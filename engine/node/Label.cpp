#include "node/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"

namespace eng {

namespace {

// A function-local static is built on first use, so the path is ready even when asked for during
// static initialization.
std::string& fontFile() {
    static std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return path;
}

// Opened fonts by file and pixel size; a font that cannot be opened is remembered as null, so
// it is reported once.
class FontCache {
public:
    // Fonts must be closed while the library is still running, so TTF_Quit() comes last, and only
    // if the start succeeded.
    ~FontCache() {
        for (auto& [key, font] : _fonts)
            if (font) TTF_CloseFont(font);
        if (_started) TTF_Quit();
    }

    TTF_Font* get(const std::string& path, int size) {
        auto key = std::make_pair(path, size);
        if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
        TTF_Font* font = nullptr;
        // The start is tried once. After a failure, each new key just stores null, with no further
        // attempt or message.
        if (!_started && !_failedToStart) {
            if (TTF_Init() == 0)
                _started = true;
            else
                _failedToStart = true;
            if (_failedToStart)
                log("Label: the font library cannot start (%s); labels stay empty", TTF_GetError());
        }
        if (_started) {
            font = TTF_OpenFont(path.c_str(), size);
            if (!font)
                log("Label: cannot open the font \"%s\" (%s); labels stay empty", path.c_str(),
                    TTF_GetError());
        }
        // A null stays for the life of the cache: a font file put in place later is not tried
        // again at this path and size.
        _fonts[key] = font;
        return font;
    }

private:
    std::map<std::pair<std::string, int>, TTF_Font*> _fonts;
    bool _started = false;
    bool _failedToStart = false;
};

FontCache& fonts() {
    static FontCache cache;
    return cache;
}

}  // namespace

Label::Label() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Label::~Label() {
    safeRelease(_texture);
}

Label* Label::create(const std::string& text, float fontSize, const Size& dimensions, const Color3B& color) {
    return createAutoreleasedWith<Label>(&Label::initWithText, text, fontSize, dimensions, color);
}

bool Label::initWithText(const std::string& text, float fontSize, const Size& dimensions,
                         const Color3B& color) {
    if (!Node::init()) return false;
    _text = text;
    _fontSize = fontSize;
    _dimensions = dimensions;
    setColor(color);
    // Needed for empty text too, since this also sets the content size.
    render();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    render();
}

void Label::setFontSize(float size) {
    if (size == _fontSize) return;
    _fontSize = size;
    render();
}

void Label::setDimensions(const Size& dimensions) {
    if (dimensions == _dimensions) return;
    _dimensions = dimensions;
    render();
}

void Label::setHorizontalAlignment(HAlignment alignment) {
    if (alignment == _alignment) return;
    _alignment = alignment;
    render();
}

void Label::setFontFile(const std::string& path) {
    // Labels already rendered keep their old look, and setting the same string again returns early
    // without picking up the new font.
    fontFile() = path;
}

const std::string& Label::getFontFile() {
    return fontFile();
}

void Label::render() {
    // Negative and NaN widths also fail the test and become 0, which means no wrapping.
    const float wrapWidth = _dimensions.width > 0 ? _dimensions.width : 0;
    SDL_Surface* rendered = nullptr;
    // Keeps NaN, infinity and sizes below 1 away from the rounding. The size is then rounded to
    // whole pixels: 24.4 shares the cached font of 24, while 24.5 uses 25.
    if (!_text.empty() && std::isfinite(_fontSize) && _fontSize >= 1) {
        if (TTF_Font* font = fonts().get(fontFile(), static_cast<int>(std::lround(_fontSize)))) {
            // The cached font is shared between labels, so the alignment left by another label
            // must be replaced before each rendering.
            TTF_SetFontWrappedAlign(font, _alignment == HAlignment::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                          : _alignment == HAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                            : TTF_WRAPPED_ALIGN_LEFT);
            // A wrap length of 0 breaks at newlines only.
            rendered = TTF_RenderUTF8_Blended_Wrapped(font, _text.c_str(), SDL_Color{255, 255, 255, 255},
                                                      static_cast<Uint32>(std::lround(wrapWidth)));
            if (!rendered) log("Label: cannot render \"%s\" (%s)", _text.c_str(), TTF_GetError());
        }
    }
    // Converts to four bytes per pixel in R, G, B, A order, which the row copy below counts on.
    SDL_Surface* rgba = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (rendered) SDL_FreeSurface(rendered);

    Size textSize;
    if (rgba && rgba->w > 0 && rgba->h > 0) {
        const size_t row = static_cast<size_t>(rgba->w) * 4;
        std::vector<uint8_t> px(row * static_cast<size_t>(rgba->h));
        SDL_LockSurface(rgba);
        // Surface rows may be padded to a larger pitch, so they are copied one by one into a
        // tightly packed buffer: a row 3 pixels wide takes 12 bytes there, whatever the pitch.
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(&px[row * static_cast<size_t>(y)],
                        static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(rgba->pitch) * y,
                        row);
        SDL_UnlockSurface(rgba);
        // The texture object is reused by later renderings and replaced only after the label has
        // been empty.
        if (!_texture) _texture = new (std::nothrow) Texture2D();
        if (_texture) _texture->updatePixels(px.data(), rgba->w, rgba->h);
        textSize = Size(static_cast<float>(rgba->w), static_cast<float>(rgba->h));
    } else {
        // Empty text, an unusable size, a missing font and a failed rendering all end here, so no
        // stale text remains on screen.
        safeRelease(_texture);
    }
    if (rgba) SDL_FreeSurface(rgba);
    // Each side is chosen on its own: dimensions of 200x0 with text of 150x30 give 200x30.
    setContentSize(Size(_dimensions.width > 0 ? _dimensions.width : textSize.width,
                        _dimensions.height > 0 ? _dimensions.height : textSize.height));
}

void Label::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!renderer || !_texture) return;
    const Size t = _texture->getContentSize();
    // Inside larger dimensions the text sits at the top, aligned as asked.
    float x = 0;
    // For text 150 wide in a box of 200, centering starts at 25 and right alignment at 50. Text
    // wider than the box gives a negative start and sticks out.
    if (_alignment == HAlignment::Center) x = (_contentSize.width - t.width) / 2;
    if (_alignment == HAlignment::Right) x = _contentSize.width - t.width;
    DrawQuad quad;
    quad.texture = _texture;
    quad.texRect = Rect(Vec2::ZERO, t);
    quad.size = t;
    // With y up, the offset lifts the text to the top edge: text 30 high in a box of 100 has its
    // bottom at 70.
    quad.transform = transform * AffineTransform::translation(x, _contentSize.height - t.height);
    quad.color = Color4B(getDisplayedColor(), opacity);
    renderer->drawQuad(quad);
}

}  // namespace eng
