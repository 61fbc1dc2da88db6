#pragma once

#include <string>

namespace eng {

// One linked shader program of the quad renderer. Vertex attributes: 0 position (design
// points), 1 texel coordinate (0..1), 2 colour (normalised bytes).
class GlProgram final {
public:
    enum class Kind {
        Quad,  // texel times colour
        Mask,  // the same, discarding fragments at or below an alpha threshold
    };

    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False, with the compiler's or linker's message in `error`.
    bool build(Kind kind, std::string& error);
    void use() const;
    // Maps design points of a surface of this size to clip space.
    void setDesignSize(float width, float height) const;
    void setAlphaThreshold(float threshold) const;

private:
    unsigned _program = 0;
    int _projection = -1;
    int _texture = -1;
    int _threshold = -1;
};

}  // namespace eng
