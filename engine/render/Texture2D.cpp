#include "render/Texture2D.h"

#include "base/Log.h"
#include "director/Director.h"
#include "render/Image.h"
#include "render/Renderer.h"

namespace eng {

namespace {
constexpr uint32_t kNearest = 0x2600, kLinear = 0x2601, kLinearMipmapLinear = 0x2703;

bool powerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}
}  // namespace

Texture2D::Texture2D() {
    static uint64_t next = 0;
    _serial = ++next;
}

Texture2D::~Texture2D() {
    if (Renderer* r = Director::getInstance()->getRenderer()) r->textureReleased(this);
}

bool Texture2D::initWithPixels(PixelBuffer&& rgba, int width, int height) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        log("Texture2D: pixel data of %dx%d ignored", width, height);
        return false;
    }
    _pixels = std::move(rgba);
    _width = width;
    _height = height;
    _dropped = _reloadable = false;
    ++_version;
    return true;
}

const PixelBuffer& Texture2D::getPixels() const {
    if (_dropped) {
        _dropped = false;
        _reloadable = false;  // read by the game: kept from now on
        Image image;
        if (image.initWithImageFile(_path) && image.getWidth() == _width && image.getHeight() == _height)
            _pixels = image.takeData();
        else
            log("Texture2D: cannot read \"%s\" again; its pixels are empty", _path.c_str());
    }
    return _pixels;
}

void Texture2D::dropPixels() {
    if (!canDropPixels()) return;
    isOpaque();  // worked out while the pixels are here
    PixelBuffer().swap(_pixels);
    _dropped = true;
}

bool Texture2D::initWithImage(const Image* image) {
    if (!image || !image->getData()) {
        log("Texture2D: no image to make a texture of");
        return false;
    }
    return initWithData(image->getData(), image->getWidth(), image->getHeight());
}

bool Texture2D::initWithData(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) {
        log("Texture2D: pixel data of %dx%d ignored", width, height);
        return false;
    }
    updatePixels(rgba, width, height);
    return true;
}

void Texture2D::updatePixels(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) {
        log("Texture2D: pixel update of %dx%d ignored", width, height);
        return;
    }
    _width = width;
    _height = height;
    _pixels.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    _dropped = _reloadable = false;
    ++_version;
}

void Texture2D::setAntiAliasTexParameters() {
    TexParams p = _params;
    p.minFilter = _mipmaps ? kLinearMipmapLinear : kLinear;
    p.magFilter = kLinear;
    setTexParameters(p);
}

void Texture2D::setAliasTexParameters() {
    TexParams p = _params;
    p.minFilter = kNearest;
    p.magFilter = kNearest;
    setTexParameters(p);
}

bool Texture2D::isOpaque() const {
    if (_opaqueVersion != _version) {
        _opaque = !_pixels.empty();
        for (size_t i = 3; _opaque && i < _pixels.size(); i += 4) _opaque = _pixels[i] == 255;
        _opaqueVersion = _version;
    }
    return _opaque;
}

bool Texture2D::isPowerOfTwo() const {
    return powerOfTwo(_width) && powerOfTwo(_height);
}

}  // namespace eng
