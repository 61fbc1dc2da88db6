#include "LabelRenderer.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include <SDL2/SDL.h>

namespace assetgen {
namespace {

constexpr int kProbe = 28;
constexpr int kSmallest = 7;

std::vector<std::string> splitParts(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
    // getline drops the separators, so they are put back on all parts but the last: "ui/shop/buy"
    // becomes "ui/", "shop/" and "buy".
    for (size_t i = 0; i + 1 < parts.size(); ++i) parts[i] += "/";
    return parts;
}

}  // namespace

LabelRenderer::LabelRenderer(const std::string& fontFile) : _fontFile(fontFile) {
    if (TTF_Init() != 0) return;
    TTF_Font* probe = TTF_OpenFont(fontFile.c_str(), kProbe);
    if (!probe) {
        TTF_Quit();
        return;
    }
    _fonts[kProbe] = probe;
    _available = true;
}

LabelRenderer::~LabelRenderer() {
    // Fonts have to be closed while SDL_ttf is still initialised, so this comes before TTF_Quit.
    for (auto& [size, f] : _fonts) TTF_CloseFont(f);
    if (_available) TTF_Quit();
}

TTF_Font* LabelRenderer::font(int size) const {
    auto it = _fonts.find(size);
    if (it != _fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(_fontFile.c_str(), size);
    _fonts[size] = f;
    return f;
}

void LabelRenderer::draw(SDL_Surface* target, const std::string& text, const Box& band, Rgba fill,
                         int largest) const {
    if (!_available || text.empty() || band.w < 8 || band.h < kSmallest) return;

    // Prefer one line; fall back to one line per path part; then the last part alone.
    const std::vector<std::vector<std::string>> layouts = {
        {text}, splitParts(text), {splitParts(text).back()}};
    TTF_Font* chosen = nullptr;
    const std::vector<std::string>* lines = nullptr;
    for (int size = std::min(largest, band.h); size >= kSmallest && !chosen; --size) {
        TTF_Font* f = font(size);
        if (!f) return;
        for (const auto& layout : layouts) {
            int widest = 0, w = 0, h = 0;
            for (const auto& line : layout) {
                TTF_SizeUTF8(f, line.c_str(), &w, &h);
                widest = std::max(widest, w);
            }
            if (widest <= band.w && TTF_FontLineSkip(f) * static_cast<int>(layout.size()) <= band.h) {
                chosen = f;
                lines = &layout;
                break;
            }
        }
    }
    if (!chosen) return;

    // Dark text on light colours, light text on dark ones.
    const int luma = (fill.r * 299 + fill.g * 587 + fill.b * 114) / 1000;
    const SDL_Color ink = luma > 140 ? SDL_Color{25, 25, 25, 255} : SDL_Color{250, 250, 250, 255};
    const int skip = TTF_FontLineSkip(chosen);
    int y = band.y + (band.h - skip * static_cast<int>(lines->size())) / 2;
    SDL_LockSurface(target);
    auto* dst = static_cast<uint8_t*>(target->pixels);
    for (const auto& line : *lines) {
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(chosen, line.c_str(), ink);
        if (!rendered) continue;
        SDL_Surface* glyphs = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        if (!glyphs) continue;
        const int x0 = band.x + (band.w - glyphs->w) / 2;
        const auto* src = static_cast<const uint8_t*>(glyphs->pixels);
        for (int gy = 0; gy < glyphs->h; ++gy) {
            const int ty = y + gy;
            if (ty < band.y || ty >= band.y + band.h || ty >= target->h) continue;
            for (int gx = 0; gx < glyphs->w; ++gx) {
                const int tx = x0 + gx;
                if (tx < 0 || tx >= target->w) continue;
                const uint8_t* s = src + gy * glyphs->pitch + gx * 4;
                uint8_t* d = dst + ty * target->pitch + tx * 4;
                const int cover = s[3];
                if (cover == 0 || d[3] == 0) continue;
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<uint8_t>((d[c] * (255 - cover) + s[c] * cover) / 255);
            }
        }
        SDL_FreeSurface(glyphs);
        y += skip;
    }
    SDL_UnlockSurface(target);
}

}  // namespace assetgen
