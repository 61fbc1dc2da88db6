#include "render/Texture2D.h"

#include <algorithm>

#include "base/Log.h"
#include "director/Director.h"
#include "render/Image.h"
#include "render/Renderer.h"

namespace eng {

namespace {
constexpr uint32_t kNearest = 0x2600, kLinear = 0x2601, kLinearMipmapLinear = 0x2703;

// A power of two has one bit set: 64 & 63 is 0, but 96 & 95 is 64.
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
    settleIfDeferred();
    _pixels = std::move(rgba);
    _width = width;
    _height = height;
    _dropped = _reloadable = false;
    ++_version;
    return true;
}

void Texture2D::holdForDeferredDraws(Renderer* by, bool asTarget) const {
    _deferredBy = by;
    if (asTarget) {
        ++_deferredTargets;
        ++const_cast<Texture2D*>(this)->_version;  // its content is changing
    } else {
        ++_deferredSources;
    }
}

void Texture2D::releaseDeferredDraws(bool asTarget) const {
    int& count = asTarget ? _deferredTargets : _deferredSources;
    if (count > 0) --count;
    if (_deferredTargets == 0 && _deferredSources == 0) _deferredBy = nullptr;
}

void Texture2D::settleDeferred() const {
    if (_deferredBy) _deferredBy->settleDeferred();
}

bool Texture2D::initUndecoded(const std::string& fullPath, int width, int height) {
    if (fullPath.empty() || width <= 0 || height <= 0) return false;
    settleIfDeferred();
    PixelBuffer().swap(_pixels);
    _width = width;
    _height = height;
    _path = fullPath;
    _reloadable = _dropped = true;
    ++_version;
    return true;
}

void Texture2D::decodeAgain() const {
    _dropped = false;
    Image image;
    if (image.initWithImageFile(_path) && image.getWidth() == _width && image.getHeight() == _height)
        _pixels = image.takeData();
    else
        log("Texture2D: cannot read \"%s\" again; its pixels are empty", _path.c_str());
}

const PixelBuffer& Texture2D::getPixels() const {
    if (_deferredTargets > 0) settleDeferred();
    if (_dropped) {
        _reloadable = false;  // read by the game: kept from now on
        decodeAgain();
    }
    return _pixels;
}

const PixelBuffer& Texture2D::pixelsToUpload() const {
    if (_deferredTargets > 0) settleDeferred();
    if (_dropped) decodeAgain();
    return _pixels;
}

void Texture2D::dropPixels() {
    if (!canDropPixels()) return;
    isOpaque();  // worked out while the pixels are here
    scanInk();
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
    settleIfDeferred();
    _width = width;
    _height = height;
    _pixels.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    _dropped = _reloadable = false;
    ++_version;
}

void Texture2D::setAntiAliasTexParameters() {
    TexParams p = _params;
    // _mipmaps is read at this moment; a later generateMipmap() does not change the filter chosen
    // here.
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
    if (_deferredTargets > 0) settleDeferred();
    if (_opaqueVersion != _version) {
        if (_dropped) decodeAgain();  // not decoded yet: it is about to be drawn
        _opaque = !_pixels.empty();
        for (size_t i = 3; _opaque && i < _pixels.size(); i += 4) _opaque = _pixels[i] == 255;
        _opaqueVersion = _version;
    }
    return _opaque;
}

Texture2D::TexelBox Texture2D::inkBox(bool byAlpha) const {
    scanInk();
    return byAlpha ? _alphaInk : _anyInk;
}

Texture2D::TexelBox Texture2D::solidBox() const {
    scanInk();
    return _solid;
}

void Texture2D::scanInk() const {
    if (_deferredTargets > 0) settleDeferred();
    if (_inkVersion == _version) return;
    if (_dropped) decodeAgain();
    _inkVersion = _version;
    const bool whole = _pixels.size() >= static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4;
    if (!whole) {  // nothing to go by: every texel may count, none is sure to hide
        _alphaInk = _anyInk = {0, 0, _width, _height};
        _solid = {};
        return;
    }
    TexelBox a{_width, _height, 0, 0}, any = a, solid;
    // The solid box: the largest rectangle over the columns of alpha 255 ending at each row.
    std::vector<int> height(static_cast<size_t>(_width) + 1, 0);
    std::vector<int> stack;
    for (int y = 0; y < _height; ++y) {
        const uint8_t* row = _pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(_width) * 4;
        for (int x = 0; x < _width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            height[static_cast<size_t>(x)] = p[3] == 255 ? height[static_cast<size_t>(x)] + 1 : 0;
            if ((p[0] | p[1] | p[2] | p[3]) == 0) continue;
            any = {std::min(any.x0, x), std::min(any.y0, y), std::max(any.x1, x + 1),
                   std::max(any.y1, y + 1)};
            if (p[3] != 0)
                a = {std::min(a.x0, x), std::min(a.y0, y), std::max(a.x1, x + 1), std::max(a.y1, y + 1)};
        }
        stack.clear();
        for (int x = 0; x <= _width; ++x) {  // height[_width] stays 0 and empties the stack
            while (!stack.empty() &&
                   height[static_cast<size_t>(stack.back())] >= height[static_cast<size_t>(x)]) {
                const int hgt = height[static_cast<size_t>(stack.back())];
                stack.pop_back();
                const int from = stack.empty() ? 0 : stack.back() + 1;
                if (static_cast<long>(hgt) * (x - from) >
                    static_cast<long>(solid.x1 - solid.x0) * (solid.y1 - solid.y0))
                    solid = {from, y + 1 - hgt, x, y + 1};
            }
            stack.push_back(x);
        }
    }
    _alphaInk = a;
    _anyInk = any;
    _solid = solid;
}

bool Texture2D::isPowerOfTwo() const {
    return powerOfTwo(_width) && powerOfTwo(_height);
}

}  // namespace eng
