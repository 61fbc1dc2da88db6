#pragma once

#include "Specs.h"

struct SDL_Surface;

namespace assetgen {

class LabelRenderer;

// Turns a picture's description into 8-bit RGBA pixels.
class Painter final {
public:
    explicit Painter(const LabelRenderer& labels) : _labels(labels) {}

    // A new RGBA32 surface the caller frees; null only when SDL cannot allocate one.
    SDL_Surface* paint(const PictureSpec& wanted) const;

private:
    const LabelRenderer& _labels;
};

}  // namespace assetgen
