// One frame, update and draw, of a full portrait scene through the GL renderer: 230 rotated,
// scaled, faded 128x128 sprites (50 additive, 30 tinted) under a shade with one stencil hole.
// The same load drawn by a bare GLES 3 program and by SDL's 2D renderer sets the floor and a
// yardstick; the run ends with the ratios between them.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>

#include <unistd.h>

#include "action/ActionInterval.h"
#include "base/AutoreleasePool.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/Trace.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "node/ClippingNode.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "render/Texture2D.h"
#include "render/gl/GlContext.h"
#include "render/gl/GlRenderer.h"

namespace {

// By index, sprites 0 to 49 are additive, 50 to 79 tinted and the other 150 plain.
constexpr int kSprites = 230, kAdditive = 50, kTinted = 30, kSide = 128;

constexpr float kWidth = 640, kHeight = 960;
constexpr float kSpinPerFrame = 90.0f / 2.0f / 60.0f;  // the scene's RotateBy(2 s, 90) at 60 fps
constexpr float kHoleScale = 2, kHoleThreshold = 0.1f;
constexpr uint8_t kShadeAlpha = 240;

// A sprite's place, drawn from eng::Random in the order the scene draws it.
struct Placed {
    float x, y, rotation, scale;
    uint8_t opacity;
};

Placed placeNext() {
    Placed p;
    p.x = static_cast<float>(eng::Random::nextInt(0, 640));
    p.y = static_cast<float>(eng::Random::nextInt(0, 960));
    p.rotation = static_cast<float>(eng::Random::nextInt(0, 359));
    p.scale = 0.5f + static_cast<float>(eng::Random::nextDouble());
    p.opacity = static_cast<uint8_t>(eng::Random::nextInt(120, 255));
    return p;
}

std::vector<Placed> placeAll() {
    eng::Random::seed(1);
    std::vector<Placed> all;
    for (int i = 0; i < kSprites; ++i) all.push_back(placeNext());
    return all;
}

bool tinted(int i) {
    return i >= kAdditive && i < kAdditive + kTinted;
}

std::vector<uint8_t> roundPixels(bool hard) {
    std::vector<uint8_t> px(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float dx = (x + 0.5f) / kSide - 0.5f, dy = (y + 0.5f) / kSide - 0.5f;
            const float d = std::sqrt(dx * dx + dy * dy) * 2;
            uint8_t* p = &px[(y * kSide + x) * 4];
            p[0] = static_cast<uint8_t>(x * 2);
            p[1] = static_cast<uint8_t>(y * 2);
            p[2] = 200;
            p[3] = hard ? (d <= 1 ? 255 : 0) : static_cast<uint8_t>(d >= 1 ? 0 : (1 - d) * 255);
        }
    return px;
}

eng::Texture2D* roundTexture(bool hard) {
    const std::vector<uint8_t> px = roundPixels(hard);
    auto* t = new eng::Texture2D();
    t->initWithData(px.data(), kSide, kSide);
    t->autorelease();
    return t;
}

eng::Scene* buildScene(bool still) {
    auto* scene = eng::Scene::create();
    eng::Texture2D* picture = roundTexture(false);
    for (int i = 0; i < kSprites; ++i) {
        auto* s = eng::Sprite::createWithTexture(picture);
        const Placed p = placeNext();
        s->setPosition(p.x, p.y);
        s->setRotation(p.rotation);
        s->setScale(p.scale);
        s->setOpacity(p.opacity);
        if (i < kAdditive) s->setBlendFunc(eng::BlendFunc::ADDITIVE);
        if (tinted(i)) s->setColor(eng::Color3B(255, 160, 60));
        if (!still) s->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0, 90)));
        scene->addChild(s);
    }
    auto* hole = eng::Sprite::createWithTexture(roundTexture(true));
    hole->setPosition(kWidth / 2, kHeight / 2);
    hole->setScale(kHoleScale);
    auto* clip = eng::ClippingNode::create(hole);
    clip->setInverted(true);
    clip->setAlphaThreshold(kHoleThreshold);
    clip->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, kShadeAlpha)));
    scene->addChild(clip);
    return scene;
}

std::string label(const std::string& device) {
    const char* threads = std::getenv("LP_NUM_THREADS");
    return std::string("LP_NUM_THREADS=") + (threads ? threads : "unset") + " on " + device;
}

// skip: leave out what cannot be seen; incremental: redraw only what changed (the window's way);
// still: nothing moves, so every frame is the last one again.
void frame(benchmark::State& state, bool skip, bool incremental, bool still) {
    eng::setLogToStderr(false);
    eng::Trace::setSink(nullptr);
    eng::VirtualClock clock(1767225600000000LL);
    clock.install();
    eng::Random::seed(1);
    eng::GlRenderer renderer;
    std::string error;
    if (!renderer.initHeadless(error)) {
        state.SkipWithError(("no OpenGL ES 3.0 context: " + error).c_str());
        return;
    }
    renderer.setSkipHidden(skip);
    renderer.setIncremental(incremental);
    auto* director = eng::Director::getInstance();
    director->reset();
    director->setOpenGLView(eng::GLView::create(eng::Size(640, 960)));
    director->setRenderer(&renderer);
    director->setDrawEveryFrame(true);
    director->runWithScene(buildScene(still));
    // The first frames make the textures and any pipeline state the warm-up did not cover.
    for (int i = 0; i < 3; ++i) {
        clock.advance(1.0 / 60.0);
        director->mainLoop(1.0 / 60.0);
    }
    renderer.finish();

    for (auto _ : state) {
        clock.advance(1.0 / 60.0);
        director->mainLoop(1.0 / 60.0);
        renderer.finish();
    }
    state.SetLabel(label(renderer.getDeviceName()));
    state.counters["quads/frame"] =
        static_cast<double>(renderer.getQuadCount()) / static_cast<double>(renderer.getFrameCount());

    director->reset();
    director->setRenderer(nullptr);
    eng::AutoreleasePool::getInstance()->clear();
    eng::WallClock::setSource(nullptr);
}

void frameOfTheFullScene(benchmark::State& state) {
    frame(state, true, false, false);
}
void frameDrawingEverything(benchmark::State& state) {
    frame(state, false, false, false);
}
void stillFrameRedrawnWhole(benchmark::State& state) {
    frame(state, true, false, true);
}
void stillFrameInTheWindow(benchmark::State& state) {
    frame(state, true, true, true);
}

// The floor: what the load costs drawn by hand in GLES 3. One vertex buffer refilled each frame
// (the sprites turn as the scene's do), one draw per blend, the hole's stencil pass and the shade.
const char* const kRawVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texCoord;
layout(location = 2) in vec4 a_color;
out highp vec2 v_texCoord;
out lowp vec4 v_color;
void main() {
    gl_Position = vec4(a_position / vec2(320.0, 480.0) - 1.0, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";
// Without its version line: the mask's define goes between the two.
const char* const kRawFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform float u_discardAtOrBelow;
in highp vec2 v_texCoord;
in lowp vec4 v_color;
out vec4 o_color;
void main() {
    vec4 c = texture(u_texture, v_texCoord) * v_color;
#ifdef MASK
    if (c.a <= u_discardAtOrBelow) discard;
#endif
    o_color = c;
}
)";

GLuint rawProgram(bool mask) {
    auto shader = [](GLenum type, std::initializer_list<const char*> parts) {
        GLuint sh = glCreateShader(type);
        glShaderSource(sh, static_cast<GLsizei>(parts.size()), parts.begin(), nullptr);
        glCompileShader(sh);
        return sh;
    };
    GLuint vs = shader(GL_VERTEX_SHADER, {kRawVertex});
    GLuint fs = shader(GL_FRAGMENT_SHADER, {"#version 300 es\n", mask ? "#define MASK\n" : "", kRawFragment});
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

GLuint rawTexture(const uint8_t* rgba, int width, int height) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

struct RawVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// A w x h box centred at (x, y), turned clockwise by `degrees`, y up.
void addQuad(std::vector<RawVertex>& out, float x, float y, float w, float h, float degrees,
             const uint8_t rgba[4]) {
    const float rad = degrees * 3.14159265f / 180.0f, c = std::cos(rad), s = std::sin(rad), hw = w / 2,
                hh = h / 2;
    const float corners[4][4] = {{-hw, hh, 0, 0}, {-hw, -hh, 0, 1}, {hw, -hh, 1, 1}, {hw, hh, 1, 0}};
    for (const auto& k : corners)
        out.push_back({x + k[0] * c + k[1] * s, y - k[0] * s + k[1] * c, k[2], k[3], rgba[0], rgba[1],
                       rgba[2], rgba[3]});
}

void rawGlFloor(benchmark::State& state) {
    std::vector<Placed> sprites = placeAll();
    eng::GlContext context;
    std::string error;
    if (!context.createHeadless(error)) {
        state.SkipWithError(("no OpenGL ES 3.0 context: " + error).c_str());
        return;
    }
    const GLuint quadProgram = rawProgram(false), maskProgram = rawProgram(true);
    if (!quadProgram || !maskProgram) {
        state.SkipWithError("the bare programs do not build");
        return;
    }
    glUseProgram(maskProgram);
    glUniform1f(glGetUniformLocation(maskProgram, "u_discardAtOrBelow"), kHoleThreshold);
    const std::vector<uint8_t> soft = roundPixels(false), hard = roundPixels(true);
    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    const GLuint softTexture = rawTexture(soft.data(), kSide, kSide);
    const GLuint hardTexture = rawTexture(hard.data(), kSide, kSide);
    const GLuint whiteTexture = rawTexture(whitePixel, 1, 1);

    // The frame is drawn off screen at its pixel size, as the renderer draws it.
    GLuint fbo = 0, color = 0, depthStencil = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 640, 960);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 640, 960);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        state.SkipWithError("no 640x960 frame buffer with depth and stencil");
        return;
    }
    glViewport(0, 0, 640, 960);

    constexpr int kQuads = kSprites + 2;
    std::vector<uint16_t> indices;
    for (uint16_t q = 0; q < kQuads; ++q)
        for (uint16_t k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(q * 4 + k));
    GLuint vao = 0, buffers[2] = {};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawVertex), reinterpret_cast<void*>(16));
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);

    std::vector<RawVertex> vertices;
    auto drawQuads = [](int first, int count) {
        glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(first) * 6 * sizeof(uint16_t)));
    };
    auto drawFrame = [&] {
        vertices.clear();
        for (int i = 0; i < kSprites; ++i) {
            Placed& p = sprites[static_cast<size_t>(i)];
            p.rotation += kSpinPerFrame;
            const uint8_t rgba[4] = {255, static_cast<uint8_t>(tinted(i) ? 160 : 255),
                                     static_cast<uint8_t>(tinted(i) ? 60 : 255), p.opacity};
            addQuad(vertices, p.x, p.y, kSide * p.scale, kSide * p.scale, p.rotation, rgba);
        }
        const uint8_t white[4] = {255, 255, 255, 255}, shade[4] = {0, 0, 0, kShadeAlpha};
        addQuad(vertices, kWidth / 2, kHeight / 2, kSide * kHoleScale, kSide * kHoleScale, 0, white);
        addQuad(vertices, kWidth / 2, kHeight / 2, kWidth, kHeight, 0, shade);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(RawVertex)),
                     vertices.data(), GL_STREAM_DRAW);

        // The shade is drawn where the stencil still holds 1: everywhere but the hole. Depth is
        // cleared with it, since clearing stencil alone would keep depth and be a slower clear.
        glClearColor(0, 0, 0, 1);
        glStencilMask(0xFF);
        glClearStencil(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(quadProgram);
        glBindTexture(GL_TEXTURE_2D, softTexture);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        drawQuads(0, kAdditive);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        drawQuads(kAdditive, kSprites - kAdditive);

        glUseProgram(maskProgram);
        glBindTexture(GL_TEXTURE_2D, hardTexture);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, 1);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        drawQuads(kSprites, 1);

        glUseProgram(quadProgram);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0);
        glStencilFunc(GL_EQUAL, 1, 1);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        drawQuads(kSprites + 1, 1);
        glDisable(GL_STENCIL_TEST);
        glFinish();
    };
    for (int i = 0; i < 3; ++i) drawFrame();
    for (auto _ : state) drawFrame();
    state.SetLabel(label(reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    state.counters["quads/frame"] = kQuads;
    state.counters["draws/frame"] = 4;

    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(2, buffers);
    const GLuint textures[] = {softTexture, hardTexture, whiteTexture};
    glDeleteTextures(3, textures);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depthStencil);
    glDeleteFramebuffers(1, &fbo);
    glDeleteProgram(quadProgram);
    glDeleteProgram(maskProgram);
}

SDL_Texture* sdlTexture(SDL_Renderer* renderer, const uint8_t* rgba, int width, int height) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, rgba, width * 4);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

// The yardstick: SDL's own 2D renderer on GLES. It has no stencil, so the shade comes as a
// full-frame picture with the hole already cut out of it (a textured quad instead of a flat one).
void sdlRendererFrame(benchmark::State& state) {
    std::vector<Placed> sprites = placeAll();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError((std::string("no SDL video: ") + SDL_GetError()).c_str());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("render bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          640, 960, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        state.SkipWithError((std::string("no SDL renderer: ") + SDL_GetError()).c_str());
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    const std::vector<uint8_t> soft = roundPixels(false);
    std::vector<uint8_t> shade(640 * 960 * 4);
    const float radius = kSide * kHoleScale / 2;
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 640; ++x) {
            const float dx = x + 0.5f - kWidth / 2, dy = y + 0.5f - kHeight / 2;
            shade[static_cast<size_t>(y * 640 + x) * 4 + 3] =
                dx * dx + dy * dy <= radius * radius ? 0 : kShadeAlpha;
        }
    SDL_Texture* softTexture = sdlTexture(renderer, soft.data(), kSide, kSide);
    SDL_Texture* shadeTexture = sdlTexture(renderer, shade.data(), 640, 960);

    auto drawFrame = [&] {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < kSprites; ++i) {
            Placed& p = sprites[static_cast<size_t>(i)];
            p.rotation += kSpinPerFrame;
            SDL_SetTextureBlendMode(softTexture, i < kAdditive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(softTexture, 255, tinted(i) ? 160 : 255, tinted(i) ? 60 : 255);
            SDL_SetTextureAlphaMod(softTexture, p.opacity);
            const float side = kSide * p.scale;
            // SDL's y runs down and its angle turns clockwise on screen, as the scene's does.
            const SDL_FRect to{p.x - side / 2, kHeight - p.y - side / 2, side, side};
            SDL_RenderCopyExF(renderer, softTexture, nullptr, &to, p.rotation, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderCopy(renderer, shadeTexture, nullptr, nullptr);
        // Reading a pixel back waits until the whole frame has drawn.
        uint32_t pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
        benchmark::DoNotOptimize(pixel);
    };
    for (int i = 0; i < 3; ++i) drawFrame();
    for (auto _ : state) drawFrame();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    state.SetLabel(label(std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) + ", SDL " +
                         (info.name ? info.name : "?") + " " + std::to_string(w) + "x" + std::to_string(h)));
    state.counters["quads/frame"] = kSprites + 1;

    SDL_DestroyTexture(softTexture);
    SDL_DestroyTexture(shadeTexture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Prints the console table, then the ratios of the three ways of drawing the load.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, as the library's own table does, so a saved log stays plain.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string& name = r.run_name.function_name;
            // With repetitions the median stands for the case; a single run stands for itself.
            if (r.run_type == Run::RT_Aggregate ? r.aggregate_name == "median" : !_medians.count(name))
                _times[name] = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") _medians[name] = true;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const std::pair<const char*, const char*> ratios[] = {{"frameOfTheFullScene", "rawGlFloor"},
                                                              {"frameOfTheFullScene", "sdlRendererFrame"},
                                                              {"frameDrawingEverything", "rawGlFloor"},
                                                              {"sdlRendererFrame", "rawGlFloor"}};
        bool any = false;
        for (const auto& [a, b] : ratios) {
            if (!_times.count(a) || !_times.count(b) || _times[b] <= 0) continue;
            if (!any) std::printf("Ratios of the time per frame, this run:\n");
            any = true;
            std::printf("  %-24s / %-18s %6.3f\n", a, b, _times[a] / _times[b]);
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> _times;
    std::map<std::string, bool> _medians;
};

}  // namespace

// The frame's work is the GL driver's threads, not this one's CPU: iterations follow real time.
BENCHMARK(rawGlFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(sdlRendererFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(frameOfTheFullScene)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(frameDrawingEverything)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(stillFrameRedrawnWhole)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(stillFrameInTheWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv) {
    // The software rasteriser reads its thread count when it loads; fix it so the figure says
    // what it was measured with.
    if (!std::getenv("LP_NUM_THREADS"))
        setenv("LP_NUM_THREADS", std::to_string(std::max(1u, std::thread::hardware_concurrency())).c_str(),
               1);
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
