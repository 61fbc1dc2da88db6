#pragma once

#include <map>
#include <string>

#include <SDL2/SDL_ttf.h>

#include "Specs.h"

struct SDL_Surface;

namespace assetgen {

// Draws a picture's short name onto it. Text only tints pixels the shape already covers:
// a picture's alpha, which the game reads for hits, masks and stencils, never changes.
class LabelRenderer final {
public:
    explicit LabelRenderer(const std::string& fontFile);
    ~LabelRenderer();
    LabelRenderer(const LabelRenderer&) = delete;
    LabelRenderer& operator=(const LabelRenderer&) = delete;

    bool available() const { return _available; }

    // Writes the text centred in the band, as large as fits up to `largest` points (split at "/"
    // when one line does not).
    void draw(SDL_Surface* target, const std::string& text, const Box& band, Rgba fill,
              int largest = 28) const;

private:
    TTF_Font* font(int size) const;

    std::string _fontFile;
    bool _available = false;
    mutable std::map<int, TTF_Font*> _fonts;
};

}  // namespace assetgen
