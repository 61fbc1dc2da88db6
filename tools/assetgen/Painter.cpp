#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <SDL2/SDL.h>

#include "LabelRenderer.h"

namespace assetgen {
namespace {

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Coverage of an ellipse filling the box at pixel centre (px, py), with a one-pixel soft edge.
double ellipseCover(const Box& b, double px, double py, double scale = 1.0) {
    const double rx = b.w * 0.5 * scale, ry = b.h * 0.5 * scale;
    if (rx <= 0.0 || ry <= 0.0) return 0.0;
    const double dx = (px - (b.x + b.w * 0.5)) / rx, dy = (py - (b.y + b.h * 0.5)) / ry;
    const double d = std::sqrt(dx * dx + dy * dy);
    // d is 1 on the rim, and multiplying by the smaller radius turns the gap to the rim into
    // pixels. With both radii 10, a centre 9.5 from the middle gets 1, one at 10 gets 0.5 and one
    // at 10.5 gets 0.
    return clamp01((1.0 - d) * std::min(rx, ry) + 0.5);
}

// Distance of p inside the edge a->b (orient +1 or -1 picks the inner side), one-pixel soft edge.
double edgeCover(double ax, double ay, double bx, double by, double px, double py, double orient) {
    const double ex = bx - ax, ey = by - ay, len = std::hypot(ex, ey);
    if (len == 0.0) return 0.0;
    // The cross product divided by the edge length is the signed distance to the line in pixels. A
    // point on the line gets 0.5.
    return clamp01(orient * (ex * (py - ay) - ey * (px - ax)) / len + 0.5);
}

// A triangle with its apex at the middle of one side of the rectangle and its base along the opposite side.
double triangleCover(double x0, double y0, double w, double h, Side apex, double px, double py) {
    double ax, ay, b1x, b1y, b2x, b2y;
    switch (apex) {
        case Side::Top:
            ax = x0 + w / 2, ay = y0, b1x = x0 + w, b1y = y0 + h, b2x = x0, b2y = y0 + h;
            break;
        case Side::Bottom:
            ax = x0 + w / 2, ay = y0 + h, b1x = x0, b1y = y0, b2x = x0 + w, b2y = y0;
            break;
        case Side::Left:
            ax = x0, ay = y0 + h / 2, b1x = x0 + w, b1y = y0 + h, b2x = x0 + w, b2y = y0;
            break;
        default:
            ax = x0 + w, ay = y0 + h / 2, b1x = x0, b1y = y0, b2x = x0, b2y = y0 + h;
            break;
    }
    // The corners do not wind the same way for each apex: in a 10 by 10 box Top gives +100 and
    // Left gives -100. Taking the sign here makes the inside positive for edgeCover, whichever
    // order a case lists its corners in.
    const double orient = (b1x - ax) * (b2y - ay) - (b1y - ay) * (b2x - ax) >= 0.0 ? 1.0 : -1.0;
    // A point is inside only when it is inside all three edges, so the smallest cover decides.
    return std::min({edgeCover(ax, ay, b1x, b1y, px, py, orient),
                     edgeCover(b1x, b1y, b2x, b2y, px, py, orient),
                     edgeCover(b2x, b2y, ax, ay, px, py, orient)});
}

// Half-open, so rectangles that share an edge never both claim a pixel.
double insideRect(double x0, double y0, double w, double h, double px, double py) {
    return (px >= x0 && px < x0 + w && py >= y0 && py < y0 + h) ? 1.0 : 0.0;
}

// An arrow: a shaft a third of the width and a head over the last 45% of the length.
double arrowCover(const Box& b, Side dir, double px, double py) {
    const bool vertical = dir == Side::Top || dir == Side::Bottom;
    const double len = vertical ? b.h : b.w, across = vertical ? b.w : b.h;
    // A downward arrow in a 30 by 100 box at the origin has a 45 pixel head starting at y = 55 and
    // a shaft 10 wide from x = 10 to 20. The shaft runs one pixel into the head, to y = 56, so
    // that the soft base of the triangle does not leave a pale line across the join.
    const double head = len * 0.45, shaft = across / 3.0;
    switch (dir) {
        case Side::Bottom:
            return std::max(insideRect(b.x + (across - shaft) / 2, b.y, shaft, len - head + 1, px, py),
                            triangleCover(b.x, b.y + len - head, across, head, Side::Bottom, px, py));
        case Side::Top:
            return std::max(
                insideRect(b.x + (across - shaft) / 2, b.y + head - 1, shaft, len - head + 1, px, py),
                triangleCover(b.x, b.y, across, head, Side::Top, px, py));
        case Side::Right:
            return std::max(insideRect(b.x, b.y + (across - shaft) / 2, len - head + 1, shaft, px, py),
                            triangleCover(b.x + len - head, b.y, head, across, Side::Right, px, py));
        default:
            return std::max(
                insideRect(b.x + head - 1, b.y + (across - shaft) / 2, len - head + 1, shaft, px, py),
                triangleCover(b.x, b.y, head, across, Side::Left, px, py));
    }
}

double coverAt(const PictureSpec& s, double px, double py) {
    const Box& b = s.box;
    if (px < b.x || py < b.y || px >= b.x + b.w || py >= b.y + b.h) return 0.0;
    switch (s.shape) {
        case Shape::Rect:
        case Shape::Sheet:
            return 1.0;
        case Shape::Ellipse:
            return ellipseCover(b, px, py);
        case Shape::Ring:
            // The inner ellipse is cut out of the outer one, and both rims stay soft. A 40 pixel
            // round box with inner 0.5 has radii 20 and 10, leaving a band 10 pixels wide.
            return std::min(ellipseCover(b, px, py), 1.0 - ellipseCover(b, px, py, s.inner));
        case Shape::Hole:
            // The opposite of an ellipse: the whole box is filled up to its corners, except for
            // the scaled ellipse in the middle.
            return 1.0 - ellipseCover(b, px, py, s.inner);
        case Shape::Frame: {
            const double t = s.thickness;
            return (px < b.x + t || py < b.y + t || px >= b.x + b.w - t || py >= b.y + b.h - t) ? 1.0 : 0.0;
        }
        case Shape::Soft: {
            const double dx = (px - (b.x + b.w * 0.5)) / (b.w * 0.5),
                         dy = (py - (b.y + b.h * 0.5)) / (b.h * 0.5);
            const double d2 = dx * dx + dy * dy;
            // Fades smoothly from 1 in the middle to 0 at the rim; halfway out d2 is 0.25 and the
            // cover 0.5625.
            return d2 >= 1.0 ? 0.0 : (1.0 - d2) * (1.0 - d2);
        }
        case Shape::Diamond: {
            const double dx = std::fabs(px - (b.x + b.w * 0.5)) / (b.w * 0.5);
            const double dy = std::fabs(py - (b.y + b.h * 0.5)) / (b.h * 0.5);
            // dx + dy is 1 along the slanted edges, so they get a cover of 0.5, as the rim of an
            // ellipse does.
            return clamp01((1.0 - dx - dy) * std::min(b.w, b.h) * 0.5 + 0.5);
        }
        case Shape::Triangle:
            return triangleCover(b.x, b.y, b.w, b.h, s.side, px, py);
        case Shape::Arrow:
            return arrowCover(b, s.side, px, py);
        case Shape::Clear:
            return 0.0;
    }
    return 0.0;
}

// The shape's colour laid over what the pixel holds (the backdrop), straight alpha.
void over(uint8_t* p, Rgba c, double cover) {
    const double a = c.a / 255.0 * cover, below = p[3] / 255.0 * (1.0 - a), out = a + below;
    if (out <= 0.0) return;
    const uint8_t src[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(std::lround((src[i] * a + p[i] * below) / out));
    p[3] = static_cast<uint8_t>(std::lround(out * 255.0));
}

Rgba darker(Rgba c) {
    return {static_cast<uint8_t>(c.r * 3 / 5), static_cast<uint8_t>(c.g * 3 / 5),
            static_cast<uint8_t>(c.b * 3 / 5), c.a};
}

void fillCell(uint8_t* pixels, int pitch, const Box& cell, Rgba color, int border) {
    const Rgba edge = darker(color);
    for (int y = cell.y; y < cell.y + cell.h; ++y) {
        for (int x = cell.x; x < cell.x + cell.w; ++x) {
            const bool onEdge = x < cell.x + border || y < cell.y + border || x >= cell.x + cell.w - border ||
                                y >= cell.y + cell.h - border;
            over(pixels + y * pitch + x * 4, onEdge ? edge : color, 1.0);
        }
    }
}

// The last frame has the full colour and the first 55% of it: four frames get the factors 0.55,
// 0.70, 0.85 and 1. A single frame keeps the base colour, which also avoids dividing by zero.
Rgba sheetColor(Rgba base, int index, int frames) {
    // Evenly spread brightness steps keep neighbouring frames apart on a screenshot.
    const double f = 0.55 + 0.45 * (frames > 1 ? double(index) / (frames - 1) : 1.0);
    auto scale = [f](uint8_t v) { return static_cast<uint8_t>(std::lround(std::min(255.0, v * f))); };
    return {scale(base.r), scale(base.g), scale(base.b), base.a};
}

// Where the name goes: the top band of a picture with a flat face, the middle of a rounded one.
Box labelBand(const PictureSpec& s, const Box& b) {
    const int pad = s.border + 2;
    Box band{b.x + pad, b.y + pad, b.w - 2 * pad, b.h - 2 * pad};
    switch (s.shape) {
        case Shape::Rect:
        case Shape::Sheet:
        case Shape::Frame:
        case Shape::Hole:
            // About two fifths of the height, but at least 9 pixels where the padded box has room.
            // A height of 100 with border 2 gives pad 4 and a band of 36; a height of 20 without
            // border would give 6 and is raised to 9.
            band.h = std::min(band.h, std::max(b.h * 2 / 5 - pad, 9));
            break;
        case Shape::Ring:
            // Stays in the upper part of the ring, above the opening. A height of 100 with inner
            // 0.5 leaves 25 pixels there, so the band is 24 high and starts one pixel down.
            band = {b.x + b.w / 4, b.y + 1, b.w / 2, static_cast<int>(b.h * (1.0 - s.inner) / 2.0) - 1};
            break;
        case Shape::Triangle:
        case Shape::Arrow:
            band = {b.x + b.w / 4, b.y + b.h / 3, b.w / 2, b.h / 3};
            break;
        default:
            band = {b.x + b.w / 7, b.y + b.h * 3 / 10, b.w * 5 / 7, b.h * 2 / 5};
            break;
    }
    return band;
}

constexpr int kLargestWord = 72;
constexpr int kSmallestNameLine = 10;

// Where a word and its file name go: most of a flat face (the top 70% of the box, so the lowest
// part keeps the flat colour), the middle of a rounded one.
Box wordBand(const PictureSpec& s, const Box& b) {
    const int pad = s.border + 2;
    switch (s.shape) {
        case Shape::Rect:
        case Shape::Frame:
        case Shape::Hole:
            return {b.x + pad, b.y + pad, b.w - 2 * pad, std::max(b.h * 7 / 10 - pad, 9)};
        case Shape::Ring:
        case Shape::Triangle:
        case Shape::Arrow:
            return labelBand(s, b);
        default:
            return {b.x + b.w / 6, b.y + b.h / 4, b.w * 2 / 3, b.h / 2};
    }
}

}  // namespace

SDL_Surface* Painter::paint(const PictureSpec& wanted) const {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, wanted.width, wanted.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_LockSurface(surface);
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    const int pitch = surface->pitch;
    const Rgba back = wanted.backdrop;
    for (int y = 0; y < wanted.height; ++y) {
        for (int x = 0; x < wanted.width; ++x) {
            uint8_t* p = pixels + y * pitch + x * 4;
            p[0] = back.r, p[1] = back.g, p[2] = back.b, p[3] = back.a;
        }
    }
    const Rgba c = wanted.color;

    if (wanted.shape == Shape::Rect) {
        fillCell(pixels, pitch, wanted.box, c, wanted.border);
    } else if (wanted.shape == Shape::Sheet) {
        const int cw = wanted.box.w / wanted.cols, ch = wanted.box.h / wanted.rows;
        for (int i = 0; i < wanted.frames; ++i) {
            const Box cell{wanted.box.x + (i % wanted.cols) * cw, wanted.box.y + (i / wanted.cols) * ch, cw,
                           ch};
            fillCell(pixels, pitch, cell, sheetColor(c, i, wanted.frames), wanted.border);
        }
    } else {
        for (int y = wanted.box.y; y < wanted.box.y + wanted.box.h; ++y) {
            for (int x = wanted.box.x; x < wanted.box.x + wanted.box.w; ++x) {
                const double cover = coverAt(wanted, x + 0.5, y + 0.5);
                if (cover <= 0.0) continue;
                over(pixels + y * pitch + x * 4, c, cover);
            }
        }
    }
    SDL_UnlockSurface(surface);

    if (wanted.shape == Shape::Sheet) {
        const int cw = wanted.box.w / wanted.cols, ch = wanted.box.h / wanted.rows;
        for (int i = 0; i < wanted.frames; ++i) {
            const Box cell{wanted.box.x + (i % wanted.cols) * cw, wanted.box.y + (i / wanted.cols) * ch, cw,
                           ch};
            const Box band{cell.x + 2, cell.y + ch / 4, cw - 4, ch / 2};
            _labels.draw(surface, std::to_string(i + 1), band, sheetColor(c, i, wanted.frames));
        }
    } else if (!wanted.word.empty() || wanted.wordless) {
        // The word as large as it fits, the file name small beneath it.
        const Box band = wordBand(wanted, wanted.box);
        // A line of the smallest readable text needs about 10 pixels; too small a band keeps the word only.
        const int nameHeight = band.h < 24 ? 0 : std::min(14, std::max(kSmallestNameLine, band.h / 4));
        const Box word{band.x, band.y, band.w, band.h - nameHeight};
        const Box name{band.x, band.y + band.h - nameHeight, band.w, nameHeight};
        _labels.draw(surface, wanted.word, word, c, kLargestWord);
        _labels.draw(surface, wanted.label, name, c, nameHeight);
    } else {
        _labels.draw(surface, wanted.label, labelBand(wanted, wanted.box), c);
    }
    return surface;
}

}  // namespace assetgen
