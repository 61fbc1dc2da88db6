/*
 * Compiles and links the shaders that draw quads. Both kinds share one vertex shader, which scales
 * design points to clip space, and differ in the fragment shader: the mask kind also discards by
 * alpha. The setters write uniforms of whichever program is current, so use() must come before
 * them.
 */
#include "render/gl/GlProgram.h"

#include <GLES3/gl3.h>

namespace eng {

namespace {

// u_projection holds the scale in xy and the offset in zw, which is enough because the quads
// arrive already transformed.
const char* const kVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texCoord;
layout(location = 2) in vec4 a_color;
uniform vec4 u_projection;
out highp vec2 v_texCoord;
out lowp vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

const char* const kQuadFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
in highp vec2 v_texCoord;
in lowp vec4 v_color;
out vec4 o_color;
void main() {
    o_color = texture(u_texture, v_texCoord) * v_color;
}
)";

// A discarded fragment does not touch the stencil buffer either, and that is what gives a clip
// mask the shape of its picture. The comparison includes equality, so a threshold of 0 drops fully
// transparent texels.
const char* const kMaskFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
uniform float u_threshold;
in highp vec2 v_texCoord;
in lowp vec4 v_color;
out vec4 o_color;
void main() {
    vec4 c = texture(u_texture, v_texCoord) * v_color;
    if (c.a <= u_threshold) discard;
    o_color = c;
}
)";

// Returns 0, which is never a valid shader name, after putting the log in `error`.
GLuint compile(GLenum type, const char* source, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (_program) glDeleteProgram(_program);
}

bool GlProgram::build(Kind kind, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertex, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, kind == Kind::Mask ? kMaskFragment : kQuadFragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    glLinkProgram(_program);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(_program, sizeof log, nullptr, log);
        error = std::string("shader program: ") + log;
        glDeleteProgram(_program);
        _program = 0;
        return false;
    }
    _projection = glGetUniformLocation(_program, "u_projection");
    _texture = glGetUniformLocation(_program, "u_texture");
    _threshold = glGetUniformLocation(_program, "u_threshold");
    glUseProgram(_program);
    // A sampler's unit is stored in the program, so setting it once is enough; the renderer binds
    // its textures to unit 0.
    glUniform1i(_texture, 0);
    return true;
}

void GlProgram::use() const {
    glUseProgram(_program);
}

// For a 480 x 320 surface the point (0, 0) goes to (-1, -1), (240, 160) to (0, 0) and (480, 320)
// to (1, 1), so y grows upwards.
void GlProgram::setDesignSize(float width, float height) const {
    glUniform4f(_projection, 2.0f / width, 2.0f / height, -1.0f, -1.0f);
}

void GlProgram::setAlphaThreshold(float threshold) const {
    // The quad shader has no such uniform; its location is -1 and the call does nothing.
    if (_threshold >= 0) glUniform1f(_threshold, threshold);
}

}  // namespace eng
