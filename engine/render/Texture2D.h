#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "render/PixelBuffer.h"

namespace eng {

class Image;
class Renderer;

// A picture the renderer can draw, with its pixels (RGBA8, rows from the top). A picture read from
// a file may let its pixels go once a backend holds them (`dropPixels`), or be made from the
// file's size alone and decoded when first needed; reading them (`getPixels`) decodes the file
// then and keeps them from then on, since the game reads them.
class Texture2D : public Ref {
public:
    Texture2D();
    ~Texture2D() override;
    bool initWithImage(const Image* image);
    bool initWithData(const uint8_t* rgba, int width, int height);
    // Takes the decoded pixels over without a copy.
    bool initWithPixels(PixelBuffer&& rgba, int width, int height);
    // The picture of the file at `fullPath`, of the size its header gives, not decoded yet.
    bool initUndecoded(const std::string& fullPath, int width, int height);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    const PixelBuffer& getPixels() const;
    // The pixels for a backend to upload: decoded if need be, and still free to go afterwards.
    const PixelBuffer& pixelsToUpload() const;
    // Replaces the pixels (same or new size); backends re-upload.
    void updatePixels(const uint8_t* rgba, int width, int height);
    uint64_t getVersion() const { return _version; }
    // Unique for the process: tells a new texture from a freed one at the same address.
    uint64_t getSerial() const { return _serial; }
    // Every pixel's alpha is 255: a quad of it hides what lies beneath. Worked out once a version.
    bool isOpaque() const;
    // The smallest box (texels, rows from the top as stored) holding every texel that can change
    // a pixel: alpha above 0 (`byAlpha`, for a blend that weighs the texel by its alpha), or any
    // channel above 0 (for one that adds it as it is). Empty when there is none. Worked out once a
    // version.
    struct TexelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    TexelBox inkBox(bool byAlpha) const;
    // The largest box of texels of alpha 255: what a picture with soft or cut edges surely hides.
    TexelBox solidBox() const;

    struct TexParams {
        uint32_t minFilter = 0x2601;  // LINEAR
        uint32_t magFilter = 0x2601;
        uint32_t wrapS = 0x812F;  // CLAMP_TO_EDGE
        uint32_t wrapT = 0x812F;
    };
    void setTexParameters(const TexParams& p) {
        settleIfSampled();
        _params = p;
        ++_version;
    }
    const TexParams& getTexParameters() const { return _params; }
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    void generateMipmap() {
        settleIfSampled();
        _mipmaps = true;
        ++_version;
    }
    bool hasMipmaps() const { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    void setPremultipliedAlpha(bool on) {
        settleIfSampled();
        _premultiplied = on;
    }
    bool isPowerOfTwo() const;
    // Upside-down storage: render textures keep their rows bottom-up.
    void setFlippedStorage(bool on) { _flippedStorage = on; }
    bool isFlippedStorage() const { return _flippedStorage; }

    const std::string& getPath() const { return _path; }
    void setPath(const std::string& p) { _path = p; }
    // The pixels are those of the file at getPath(), unchanged: they can be let go and read again.
    void setReloadable(bool on) { _reloadable = on; }
    bool canDropPixels() const { return _reloadable && !_dropped && !_path.empty(); }
    // Lets the CPU copy go (a backend holds the picture); no effect unless canDropPixels().
    void dropPixels();
    bool hasPixelsInMemory() const { return !_dropped; }

    // A renderer keeps draws into (`asTarget`) or from this texture that it has not made yet.
    // Reading the pixels of a target, or changing what such draws would see, has them made first.
    void holdForDeferredDraws(Renderer* by, bool asTarget) const;
    void releaseDeferredDraws(bool asTarget) const;

    // Opaque slot for the renderer backend's own object.
    void* getBackendHandle() const { return _backendHandle; }
    void setBackendHandle(void* h) { _backendHandle = h; }

private:
    // Deferred draws read this texture: they are made before its sampling changes.
    void settleIfSampled() const {
        if (_deferredSources > 0) settleDeferred();
    }
    void settleIfDeferred() const {
        if (_deferredSources > 0 || _deferredTargets > 0) settleDeferred();
    }
    void settleDeferred() const;
    // Decodes the file again after its pixels went.
    void decodeAgain() const;
    void scanInk() const;

    mutable PixelBuffer _pixels;
    mutable bool _dropped = false;
    mutable bool _reloadable = false;
    int _width = 0, _height = 0;
    TexParams _params;
    bool _mipmaps = false;
    bool _premultiplied = false;
    bool _flippedStorage = false;
    uint64_t _version = 1;
    mutable uint64_t _opaqueVersion = 0;  // the version `_opaque` was worked out for
    mutable bool _opaque = false;
    mutable uint64_t _inkVersion = 0;
    mutable TexelBox _alphaInk, _anyInk, _solid;
    std::string _path;
    void* _backendHandle = nullptr;
    uint64_t _serial = 0;
    mutable Renderer* _deferredBy = nullptr;
    mutable int _deferredTargets = 0, _deferredSources = 0;
};

}  // namespace eng
