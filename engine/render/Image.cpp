#include "render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <climits>
#include <cstring>

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace eng {

namespace {

bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

}  // namespace

void Image::clear() {
    _data.clear();
    _width = _height = 0;
}

bool Image::initWithImageFile(const std::string& path) {
    clear();
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        log("Image: cannot find \"%s\"", path.c_str());
        return false;
    }
    return initWithSurface(IMG_Load(full.c_str()), full);
}

bool Image::initWithEncodedData(const uint8_t* data, size_t size) {
    clear();
    if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
        log("Image: no encoded data to decode");
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    return initWithSurface(rw ? IMG_Load_RW(rw, 1) : nullptr, "encoded data");
}

bool Image::initWithSurface(SDL_Surface* surface, const std::string& what) {
    if (!surface) {
        log("Image: cannot decode \"%s\": %s", what.c_str(), IMG_GetError());
        return false;
    }
    // Straight into our own buffer when SDL can convert the format in one pass (one copy).
    if (surface->w > 0 && surface->h > 0 && !SDL_ISPIXELFORMAT_INDEXED(surface->format->format) &&
        !SDL_HasColorKey(surface)) {
        const int w = surface->w, h = surface->h;
        _data.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        SDL_LockSurface(surface);
        const int rc = SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch,
                                         SDL_PIXELFORMAT_RGBA32, _data.data(), w * 4);
        SDL_UnlockSurface(surface);
        if (rc == 0) {
            SDL_FreeSurface(surface);
            _width = w;
            _height = h;
            return true;
        }
        _data.clear();
    }
    // Conversion copies the pixels as they are (no blending), palette and colour key included.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba || rgba->w <= 0 || rgba->h <= 0) {
        log("Image: cannot convert \"%s\" to RGBA: %s", what.c_str(), SDL_GetError());
        if (rgba) SDL_FreeSurface(rgba);
        return false;
    }
    _width = rgba->w;
    _height = rgba->h;
    size_t row = static_cast<size_t>(_width) * 4;
    _data.resize(row * static_cast<size_t>(_height));
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < _height; ++y)
        std::memcpy(&_data[row * y], src + static_cast<size_t>(rgba->pitch) * y, row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height) {
    clear();
    if (!rgba || width <= 0 || height <= 0) {
        log("Image: raw data of %dx%d ignored", width, height);
        return false;
    }
    _width = width;
    _height = height;
    _data.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return true;
}

PixelBuffer Image::takeData() {
    PixelBuffer out;
    out.swap(_data);
    _width = _height = 0;
    return out;
}

uint32_t Image::getPixel(int x, int yFromTop) const {
    if (x < 0 || yFromTop < 0 || x >= _width || yFromTop >= _height) return 0;
    size_t i = (static_cast<size_t>(yFromTop) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4;
    if (i + 3 >= _data.size()) return 0;
    return (uint32_t(_data[i]) << 24) | (uint32_t(_data[i + 1]) << 16) | (uint32_t(_data[i + 2]) << 8) |
           uint32_t(_data[i + 3]);
}

bool Image::saveToFile(const std::string& fullPath, bool isToRGB) const {
    bool png = endsWith(fullPath, ".png");
    bool jpg = endsWith(fullPath, ".jpg") || endsWith(fullPath, ".jpeg");
    if (!png && !jpg) {
        log("Image: cannot save \"%s\": only .png and .jpg are written", fullPath.c_str());
        return false;
    }
    if (_data.empty()) {
        log("Image: cannot save \"%s\": the image is empty", fullPath.c_str());
        return false;
    }
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(_data.data()), _width, _height,
                                                          32, _width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* out = src;
    // JPEG has no alpha channel either way.
    if (src && (isToRGB || jpg)) {
        out = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(src);
    }
    int rc = -1;
    if (out) rc = png ? IMG_SavePNG(out, fullPath.c_str()) : IMG_SaveJPG(out, fullPath.c_str(), 90);
    if (rc != 0) log("Image: cannot save \"%s\": %s", fullPath.c_str(), SDL_GetError());
    if (out) SDL_FreeSurface(out);
    return rc == 0;
}

}  // namespace eng
