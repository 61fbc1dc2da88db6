#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "render/PixelBuffer.h"

struct SDL_Surface;

namespace eng {

// Decoded picture: always 8-bit RGBA, rows from the top, one pixel per point.
class Image : public Ref {
public:
    Image() = default;
    // Through the search paths; PNG and JPEG. False (and one log line) when it cannot be read.
    bool initWithImageFile(const std::string& path);
    bool initWithRawData(const uint8_t* rgba, int width, int height);
    bool initWithEncodedData(const uint8_t* data, size_t size);

    const uint8_t* getData() const { return _data.empty() ? nullptr : _data.data(); }
    size_t getDataLen() const { return _data.size(); }
    // Hands the pixels over (no copy); the image is empty afterwards.
    PixelBuffer takeData();
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    bool hasAlpha() const { return true; }
    // 0xRRGGBBAA; bounds-checked: transparent black (0) outside the picture.
    uint32_t getPixel(int x, int yFromTop) const;

    // The size a PNG or JPEG file says it has, read from its header alone (no decoding); false
    // for another format or a header that cannot be read.
    static bool readSize(const std::string& fullPath, int& width, int& height);

    // PNG (".png") or JPEG (".jpg"/".jpeg"); isToRGB drops the alpha channel.
    bool saveToFile(const std::string& fullPath, bool isToRGB = true) const;

private:
    // Takes any decoded surface (consumed) and keeps it as RGBA8; false for an empty one.
    bool initWithSurface(SDL_Surface* surface, const std::string& what);
    void clear();

    PixelBuffer _data;
    int _width = 0, _height = 0;
};

}  // namespace eng
