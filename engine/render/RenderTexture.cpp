#include "render/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/Log.h"
#include "director/Director.h"
#include "node/Sprite.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "render/soft/SoftRenderer.h"

namespace eng {

namespace {

// Beyond this a texture would hold more than a gigabyte; no caller needs that.
constexpr int kMaxSide = 16384;

// Holds plain pointers, added by begin() and taken out by end(). The destructor must therefore end
// an open drawing, or a dead object would stay in the list.
std::vector<RenderTexture*>& drawingStack() {
    static std::vector<RenderTexture*> stack;
    return stack;
}

// NaN is replaced first because clamp would let it through, and lround has no defined result for
// it. 0.5 gives 127.5, which rounds to 128; values outside 0..1 end at 0 or 255.
uint8_t unitToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

RenderTexture::RenderTexture() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

RenderTexture::~RenderTexture() {
    // Must run before the releases below, while the texture being drawn into still exists.
    if (_active) {
        log("RenderTexture: destroyed between begin() and end(); ended");
        end();
    }
    safeRelease(_sprite);
    safeRelease(_texture);
}

RenderTexture* RenderTexture::create(int width, int height) {
    return createAutoreleasedWith<RenderTexture>(&RenderTexture::initWithSize, width, height);
}

bool RenderTexture::initWithSize(int width, int height) {
    // The limit is checked before the buffer is sized: 16384 * 16384 * 4 bytes is exactly one
    // gibibyte.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        log("RenderTexture: size %dx%d is not valid", width, height);
        return false;
    }
    if (!Node::init()) return false;
    // New textures start fully transparent, so a picture drawn without a clear() has no stray
    // pixels. The cast to size_t comes before the multiplication, which keeps the product out of
    // int.
    std::vector<uint8_t> transparent(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    _texture = new (std::nothrow) Texture2D();
    if (!_texture || !_texture->initWithData(transparent.data(), width, height)) return false;
    _texture->setFlippedStorage(true);
    _texture->setPremultipliedAlpha(true);
    _sprite = Sprite::createWithTexture(_texture);
    if (!_sprite) return false;
    // Keeps the sprite for the life of this node; the destructor gives it back.
    _sprite->retain();
    _sprite->setFlippedY(true);
    _sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    return true;
}

Renderer* RenderTexture::getCurrentRenderer() {
    auto& stack = drawingStack();
    // When the inner of two nested textures ends, the outer one's renderer becomes the answer
    // again.
    return stack.empty() ? nullptr : stack.back()->_active;
}

void RenderTexture::begin() {
    if (_active) {
        log("RenderTexture::begin: already begun; ignored");
        return;
    }
    Renderer* frame = Director::getInstance()->getRenderer();
    if (frame && frame->beginTarget(_texture)) {
        _active = frame;
    } else {
        // Made at the first need and reused by later drawings into this texture.
        if (!_soft) _soft = std::make_unique<SoftRenderer>();
        // If this fails too, _active stays null and nothing is pushed, so isDrawing() tells the
        // caller whether begin() worked.
        if (!_soft->beginTarget(_texture)) return;
        _active = _soft.get();
    }
    drawingStack().push_back(this);
}

void RenderTexture::end() {
    if (!_active) {
        log("RenderTexture::end: not begun; ignored");
        return;
    }
    auto& stack = drawingStack();
    if (stack.empty() || stack.back() != this) log("RenderTexture::end: render textures ended out of order");
    // Removes this object wherever it stands, so ending out of order leaves the others in place:
    // with A and B open, ending A keeps B as the current one.
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    Renderer* r = _active;
    // Reset before endTarget(), so this object already counts as closed while the renderer
    // finishes.
    _active = nullptr;
    r->endTarget();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Remembers whether this call opened the texture, so a clear() inside a drawing does not end
    // it.
    const bool opened = !_active;
    if (opened) begin();
    if (!_active) return;
    _active->clearTarget(Color4B(unitToByte(r), unitToByte(g), unitToByte(b), unitToByte(a)));
    if (opened) end();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}

Image* RenderTexture::newImage() const {
    const int w = _texture->getPixelsWide(), h = _texture->getPixelsHigh();
    const PixelBuffer& stored = _texture->getPixels();
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> upright(stored.size());
    for (int y = 0; y < h; ++y)
        std::memcpy(&upright[row * static_cast<size_t>(y)], &stored[row * static_cast<size_t>(h - 1 - y)],
                    row);
    auto* image = new (std::nothrow) Image();
    if (image && !image->initWithRawData(upright.data(), w, h)) {
        image->release();
        return nullptr;
    }
    return image;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGB) const {
    auto* files = FileUtils::getInstance();
    // The writable path ends with '/', so the name can be appended directly.
    const std::string path = files->isAbsolutePath(fileName) ? fileName : files->getWritablePath() + fileName;
    Image* image = newImage();
    if (!image) return false;
    const bool ok = image->saveToFile(path, isRGB);
    image->release();
    return ok;
}

// Refuses only the renderer that is now drawing into this texture; a different one may still show
// the picture.
void RenderTexture::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    // Drawing a picture into itself has no defined result.
    if (_active == renderer && renderer) return;
    _sprite->draw(renderer, transform, opacity);
}

}  // namespace eng
