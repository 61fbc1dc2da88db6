#include "render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace eng {

namespace {

// Ignores case in s only, so the suffix must be given in lower case: "A.PNG" ends with ".png". The
// length test also keeps s.size() - n from wrapping below zero.
bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

uint32_t bigEndian(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

bool pngSize(std::FILE* f, int& width, int& height) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t head[24];
    if (std::fread(head, 1, sizeof head, f) != sizeof head || std::memcmp(head, kSignature, 8) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t w = bigEndian(head + 16, 4), h = bigEndian(head + 20, 4);
    if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Walks the segments up to the first start-of-frame, which holds the size.
bool jpegSize(std::FILE* f, int& width, int& height) {
    uint8_t b[2];
    if (std::fread(b, 1, 2, f) != 2 || b[0] != 0xFF || b[1] != 0xD8) return false;
    for (int segments = 0; segments < 1024; ++segments) {
        int marker = 0;
        do {
            marker = std::fgetc(f);
        } while (marker == 0xFF);
        if (marker == EOF || marker == 0xD9 || marker == 0xDA) return false;
        uint8_t len[2];
        if (std::fread(len, 1, 2, f) != 2) return false;
        const uint32_t length = bigEndian(len, 2);
        if (length < 2) return false;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            uint8_t sof[5];
            if (length < 7 || std::fread(sof, 1, 5, f) != 5) return false;
            height = static_cast<int>(bigEndian(sof + 1, 2));
            width = static_cast<int>(bigEndian(sof + 3, 2));
            return width > 0 && height > 0;
        }
        if (std::fseek(f, static_cast<long>(length) - 2, SEEK_CUR) != 0) return false;
    }
    return false;
}

}  // namespace

bool Image::readSize(const std::string& fullPath, int& width, int& height) {
    std::FILE* f = std::fopen(fullPath.c_str(), "rb");
    if (!f) return false;
    int w = 0, h = 0;
    // By content, as the decoder goes.
    bool ok = pngSize(f, w, h);
    if (!ok && std::fseek(f, 0, SEEK_SET) == 0) ok = jpegSize(f, w, h);
    std::fclose(f);
    if (ok) {
        width = w;
        height = h;
    }
    return ok;
}

void Image::clear() {
    _data.clear();
    _width = _height = 0;
}

// Only the lookup failure is handled here; a null surface from IMG_Load is passed on and logged by
// initWithSurface.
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
    // SDL takes the length as an int, so a larger size is refused before the cast.
    if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
        log("Image: no encoded data to decode");
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    // The 1 makes IMG_Load_RW close the stream whether or not decoding works. The stream reads
    // from the caller's bytes without copying them, so they need to stay valid only during this
    // call.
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

// The caller must supply width * height * 4 bytes, rows from the top. They are copied, so the
// source buffer can go away afterwards.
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
    // In a picture 10 wide, x = 1 and y = 2 give (2 * 10 + 1) * 4 = 84, the red byte; green, blue
    // and alpha follow.
    size_t i = (static_cast<size_t>(yFromTop) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4;
    if (i + 3 >= _data.size()) return 0;
    return (uint32_t(_data[i]) << 24) | (uint32_t(_data[i + 1]) << 16) | (uint32_t(_data[i + 2]) << 8) |
           uint32_t(_data[i + 3]);
}

// The format is chosen by the file ending, and an unknown one is refused before any surface is
// made. The path is used as given, without the search paths.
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
    // This surface borrows _data instead of copying it, so the buffer must not change before the
    // surface is freed. The const_cast is needed for SDL's signature; the pixels are only read.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(_data.data()), _width, _height,
                                                          32, _width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* out = src;
    // JPEG has no alpha channel either way.
    if (src && (isToRGB || jpg)) {
        out = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGB24, 0);
        // The converted surface has its own pixels, so src can go now. Without conversion out and
        // src are the same surface, freed once at the end.
        SDL_FreeSurface(src);
    }
    // Stays -1 when either surface could not be made, so that case is logged and returned as a
    // failure too.
    int rc = -1;
    if (out) rc = png ? IMG_SavePNG(out, fullPath.c_str()) : IMG_SaveJPG(out, fullPath.c_str(), 90);
    if (rc != 0) log("Image: cannot save \"%s\": %s", fullPath.c_str(), SDL_GetError());
    if (out) SDL_FreeSurface(out);
    return rc == 0;
}

}  // namespace eng
