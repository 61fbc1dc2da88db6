#pragma once

#include <cstdint>
#include <string>

namespace assetgen {

struct Rgba {
    uint8_t r = 160, g = 160, b = 160, a = 255;
};

enum class Shape { Rect, Ellipse, Ring, Hole, Frame, Soft, Diamond, Triangle, Arrow, Clear, Sheet };
enum class Side { Top, Bottom, Left, Right };

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// One picture to write, after pattern expansion.
struct PictureSpec {
    std::string name;  // relative output path, "/"-separated
    int width = 0, height = 0;
    Rgba color;
    Shape shape = Shape::Rect;
    Box box;                             // where the shape is drawn
    Rgba backdrop{0, 0, 0, 0};           // what the canvas holds outside the shape
    int border = 0;                      // darker edge, in pixels
    double inner = 0.5;                  // ring and hole: inner size as a fraction of the box
    int thickness = 4;                   // frame
    Side side = Side::Top;               // triangle apex, arrow direction
    int rows = 1, cols = 1, frames = 1;  // sheet
    std::string label;                   // text drawn on the picture; empty for none
    std::string word;                    // a short human word drawn large, the label small beneath it
    bool wordless = false;  // no word on purpose: the label stays small, where it would stand beneath one
    bool jpeg = false;
    std::string key;  // canonical description: equal keys give equal files
};

// One short tone written as 16-bit PCM WAV data, whatever the name's extension.
struct SoundSpec {
    std::string name;
    int ms = 300;
    int hz = 440;
    std::string key;
};

}  // namespace assetgen
