#include "render/gl/GlRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "base/Log.h"
#include "render/Texture2D.h"
#include "render/soft/SoftRenderer.h"

namespace eng {

namespace {

constexpr size_t kMaxQuads = 16384;  // 4 vertices each, so 16-bit indices reach them all
// Kept render-target work holds its pictures: a run that renders into textures again and again
// without ever drawing starts GL past this many steps rather than hold them all.
constexpr size_t kMaxDeferredSteps = 4096;

// Rounds to the nearest byte after clamping: 0.5 gives 127.5 and so 128, and 1.7 gives 255.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Without mipmaps a mipmap filter leaves the texture incomplete (it samples black): use the
// filter of the base level instead.
GLint baseFilter(uint32_t f) {
    switch (f) {
        case GL_NEAREST:
        case GL_NEAREST_MIPMAP_NEAREST:
        case GL_NEAREST_MIPMAP_LINEAR:
            return GL_NEAREST;
        default:
            return GL_LINEAR;
    }
}

// With mipmaps the six GL filters pass through, and a value GL does not know becomes GL_LINEAR.
GLint minFilter(uint32_t f, bool mipmaps) {
    if (!mipmaps) return baseFilter(f);
    switch (f) {
        case GL_NEAREST:
        case GL_LINEAR:
        case GL_NEAREST_MIPMAP_NEAREST:
        case GL_LINEAR_MIPMAP_NEAREST:
        case GL_NEAREST_MIPMAP_LINEAR:
        case GL_LINEAR_MIPMAP_LINEAR:
            return static_cast<GLint>(f);
        default:
            return GL_LINEAR;
    }
}

// Only the two repeating modes pass; anything else clamps to the edge.
GLint wrapMode(uint32_t w) {
    return (w == GL_REPEAT || w == GL_MIRRORED_REPEAT) ? static_cast<GLint>(w) : GL_CLAMP_TO_EDGE;
}

// A framebuffer, bound, with a depth 24 / stencil 8 attachment; the caller attaches the colour.
void makeDepthStencilTarget(GLuint& fbo, GLuint& depthStencil, int width, int height) {
    // The framebuffer is still bound on return, and callers rely on that to attach the colour. The
    // 8 stencil bits are what limits clipping to 8 levels.
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
}

// Swaps row y with row height - 1 - y down to the middle. With 5 rows, 0 and 4 change places, then
// 1 and 3, and row 2 stays.
void flipRows(std::vector<uint8_t>& px, int width, int height) {
    const auto row = static_cast<std::ptrdiff_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(px.begin() + row * y, px.begin() + row * (y + 1),
                         px.begin() + row * (height - 1 - y));
}

}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    std::vector<DeferredStep> steps;
    steps.swap(_deferred);
    dropDeferred(steps);
    if (!_ready) return;
    for (auto& [texture, entry] : _textures) drop(entry);
    _textures.clear();
    GLuint buffers[] = {_vbo, _ibo};
    glDeleteBuffers(2, buffers);
    glDeleteTextures(1, &_white);
    GLuint fbos[] = {_frameFbo, _frameStencilFbo, _baseFbo};
    glDeleteFramebuffers(3, fbos);
    GLuint rbs[] = {_frameColor, _frameDepthStencil};
    glDeleteRenderbuffers(2, rbs);
    glDeleteTextures(1, &_baseTexture);
}

// The host calls this before it creates the window it will pass to initWithWindow().
void GlRenderer::prepareWindow() {
    GlContext::setAttributes();
}

bool GlRenderer::initHeadless(std::string& error, bool lazy) {
    if (lazy) {
        _lazy = true;
        return true;
    }
    if (!_context.createHeadless(error)) return false;
    return start(error);
}

bool GlRenderer::ensureStarted() {
    if (_ready) return true;
    if (!_lazy || _failed) return false;
    _lazy = false;
    _startedLazily = true;
    std::string error;
    const bool started = _context.createHeadless(error) && start(error);
    if (!started) {
        log("renderer \"gl\" cannot start (tried %s); nothing is drawn", error.c_str());
        _failed = true;
    }
    playDeferred();
    return started;
}

void GlRenderer::settleDeferred() {
    if (!_deferred.empty()) ensureStarted();
}

void GlRenderer::defer(DeferredStep step) {
    using Kind = DeferredStep::Kind;
    if (step.kind == Kind::Quad) step.texture = step.quad.texture;
    if (step.texture) {
        const_cast<Texture2D*>(step.texture)->retain();
        step.texture->holdForDeferredDraws(this, step.kind == Kind::Begin);
    }
    if (step.kind == Kind::Begin) ++_deferredOpen;
    if (step.kind == Kind::End) --_deferredOpen;
    _deferred.push_back(std::move(step));
    if (_deferredOpen == 0 && _deferred.size() >= kMaxDeferredSteps) ensureStarted();
}

bool GlRenderer::deferred(DeferredStep::Kind kind, const DrawQuad& quad, const Color4B& color, bool inverted,
                          float threshold) {
    if (_deferredOpen <= 0) return false;
    DeferredStep step;
    step.kind = kind;
    step.quad = quad;
    step.color = color;
    step.inverted = inverted;
    step.threshold = threshold;
    defer(step);
    return true;
}

void GlRenderer::dropDeferred(std::vector<DeferredStep>& steps) {
    for (DeferredStep& step : steps)
        if (step.texture) {
            step.texture->releaseDeferredDraws(step.kind == DeferredStep::Kind::Begin);
            const_cast<Texture2D*>(step.texture)->release();
        }
    steps.clear();
}

// Called once GL has started (or could not start): the kept work is made now, by GL, or on the
// CPU when GL cannot start, as a render texture would have been without it. A target still open
// goes on drawing straight into GL.
void GlRenderer::playDeferred() {
    using Kind = DeferredStep::Kind;
    if (_deferred.empty()) return;
    std::vector<DeferredStep> steps;
    steps.swap(_deferred);
    // Nothing it touches may ask for it again while it is made.
    for (const DeferredStep& step : steps)
        if (step.texture) step.texture->releaseDeferredDraws(step.kind == Kind::Begin);
    SoftRenderer soft;
    std::vector<Renderer*> open;  // where each open target draws
    for (const DeferredStep& step : steps) {
        Renderer* to = open.empty() ? nullptr : open.back();
        switch (step.kind) {
            case Kind::Begin: {
                auto* target = const_cast<Texture2D*>(step.texture);
                open.push_back(_ready && beginTarget(target) ? static_cast<Renderer*>(this) : &soft);
                if (open.back() == &soft && !soft.beginTarget(target)) open.back() = nullptr;
                break;
            }
            case Kind::Clear:
                if (to) to->clearTarget(step.color);
                break;
            case Kind::Quad:
                if (to == this)
                    emitQuad(step.quad);
                else if (to)
                    to->drawQuad(step.quad);
                break;
            case Kind::ClipMask:
                if (to) to->beginClipMask(step.inverted, step.threshold);
                break;
            case Kind::ClipContent:
                if (to) to->beginClipContent();
                break;
            case Kind::ClipEnd:
                if (to) to->endClip();
                break;
            case Kind::End:
                if (to) to->endTarget();
                if (!open.empty()) open.pop_back();
                break;
        }
    }
    // Targets left open on the CPU are finished there; the rest of their draws find no GL.
    for (; !open.empty(); open.pop_back())
        if (open.back() != this) {
            if (open.back()) open.back()->endTarget();
            ++_orphanedTargets;
        }
    _deferredOpen = 0;
    for (DeferredStep& step : steps)
        if (step.texture) const_cast<Texture2D*>(step.texture)->release();
}

bool GlRenderer::initWithWindow(SDL_Window* window, std::string& error) {
    if (!_context.createOnWindow(window, error)) return false;
    return start(error);
}

bool GlRenderer::start(std::string& error) {
    const auto* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    _device = device ? device : "unknown";
    if (!_quadProgram.build(GlProgram::Kind::Quad, error) ||
        !_maskProgram.build(GlProgram::Kind::Mask, error))
        return false;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &_maxTextureSize);

    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    std::vector<uint16_t> indices(kMaxQuads * 6);
    for (size_t q = 0; q < kMaxQuads; ++q) {
        const auto v = static_cast<uint16_t>(q * 4);
        const uint16_t quad[6] = {v,
                                  static_cast<uint16_t>(v + 1),
                                  static_cast<uint16_t>(v + 2),
                                  static_cast<uint16_t>(v + 2),
                                  static_cast<uint16_t>(v + 1),
                                  static_cast<uint16_t>(v + 3)};
        std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    // One buffer pair and one attribute layout for the renderer's whole life.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    _vertices.reserve(1024);
    _ready = true;
    // A lazy start happens in the middle of a run: each state then compiles at its first use.
    if (!_startedLazily) warmUp();
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL ES set-up failed with error 0x" + std::to_string(e);
        _ready = false;
        return false;
    }
    return true;
}

// The first draw of each pipeline state compiles code in software drivers (tenths of a second
// cold); doing it here keeps that out of the game's first frames.
void GlRenderer::warmUp() {
    GLuint color = 0, fbo = 0, depthStencil = 0, mipmapped = 0;
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    makeDepthStencilTarget(fbo, depthStencil, 4, 4);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);

    std::vector<uint8_t> px(4 * 4 * 4, 255);
    glGenTextures(1, &mipmapped);
    glBindTexture(GL_TEXTURE_2D, mipmapped);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenerateMipmap(GL_TEXTURE_2D);

    Surface s;
    s.fbo = fbo;
    s.width = s.height = 4;
    s.design = Size(4, 4);
    _targets.push_back(s);
    bindSurface(s);
    applyClipState(s);

    auto quad = [&](unsigned texture, const BlendFunc& b, bool opaque = false) {
        drawWholeSurface(texture, b, opaque);
    };
    const BlendFunc blends[] = {BlendFunc::ALPHA_NON_PREMULTIPLIED,
                                BlendFunc::ALPHA_PREMULTIPLIED,
                                BlendFunc::ADDITIVE,
                                {blend::ONE, blend::ONE},
                                BlendFunc::DISABLE};
    for (const BlendFunc& b : blends) {
        quad(_white, b);
        quad(mipmapped, b);
    }
    quad(_white, BlendFunc::ALPHA_NON_PREMULTIPLIED, true);
    quad(mipmapped, BlendFunc::ALPHA_NON_PREMULTIPLIED, true);
    for (bool inverted : {false, true}) {
        for (float threshold : {1.0f, 0.1f}) {
            beginClipMask(inverted, threshold);
            quad(_white, BlendFunc::ALPHA_NON_PREMULTIPLIED);
            beginClipContent();
            quad(_white, BlendFunc::ALPHA_NON_PREMULTIPLIED);
            quad(_white, BlendFunc::ADDITIVE);
            endClip();
        }
    }
    glFinish();
    _targets.pop_back();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &depthStencil);
    GLuint textures[] = {color, mipmapped};
    glDeleteTextures(2, textures);
    _batchTexture = 0;
    _batchOpaque = false;
}

// Null outside a frame and without a target; callers then draw nothing. The pointer may refer into
// _targets, so do not keep it across a push or pop there.
GlRenderer::Surface* GlRenderer::current() {
    if (!_targets.empty()) return &_targets.back();
    return _hasFrame ? &_frame : nullptr;
}

void GlRenderer::bindSurface(const Surface& s) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glViewport(0, 0, s.width, s.height);
}

// Sets colour mask and stencil from the clip stack. While the top level is writing its mask, draws
// change only that level's stencil bit and no colour. Otherwise draws need the bits of all
// finished levels to be set. Call it after any change to the stack or the surface.
void GlRenderer::applyClipState(const Surface& s) {
    if (!s.clips.empty() && s.clips.back().writing) {
        const ClipLevel& top = s.clips.back();
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        if (top.bit < 0) return;  // draws are skipped at this level
        const GLuint bit = 1u << top.bit;
        glEnable(GL_STENCIL_TEST);
        glStencilMask(bit);
        // GL_ALWAYS lets the mask cover pixels outside the enclosing clips too. That does no harm,
        // since the content is tested against the enclosing bits as well. An inverted mask writes
        // 0 into a bit that beginClipMask() set to 1.
        glStencilFunc(GL_ALWAYS, top.inverted ? 0 : static_cast<GLint>(bit), bit);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        return;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLuint bits = 0;
    for (const ClipLevel& c : s.clips)
        if (c.bit >= 0 && !c.writing) bits |= 1u << c.bit;
    // Content must not alter the masks it is tested against.
    glStencilMask(0);
    if (bits == 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    // With two clips open the bits are 1 and 2, so `bits` is 3 and a pixel is drawn only where
    // both are set in the stencil.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(bits), bits);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

bool GlRenderer::ensureFrameBuffer(int width, int height) {
    if (_frameFbo && width == _frameFboWidth && height == _frameFboHeight) return true;
    if (_frameFbo) {
        GLuint fbos[] = {_frameFbo, _frameStencilFbo};
        glDeleteFramebuffers(2, fbos);
        GLuint rbs[] = {_frameColor, _frameDepthStencil};
        glDeleteRenderbuffers(2, rbs);
        _frameFbo = _frameStencilFbo = _frameColor = _frameDepthStencil = 0;
    }
    makeDepthStencilTarget(_frameStencilFbo, _frameDepthStencil, width, height);
    glGenRenderbuffers(1, &_frameColor);
    glBindRenderbuffer(GL_RENDERBUFFER, _frameColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _frameColor);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenFramebuffers(1, &_frameFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _frameFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _frameColor);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        log("GlRenderer: cannot make a %dx%d frame buffer; nothing is drawn", width, height);
        return false;
    }
    _frameFboWidth = width;
    _frameFboHeight = height;
    _lastValid = false;  // a new buffer holds no last frame
    _baseValid = false;
    return true;
}

void GlRenderer::beginFrame(const Size& designSize, const Color4B& clear) {
    ++_frames;
    if (!ensureStarted()) return;
    replayFrame();  // a frame that was never ended
    flush();
    int w = 0, h = 0;
    framePixelSize(designSize, w, h);
    if (!(designSize.width > 0 && designSize.height > 0) || !ensureFrameBuffer(w, h)) {
        _hasFrame = false;
        return;
    }
    _frame = Surface();
    _frame.fbo = _frameFbo;
    _frame.width = w;
    _frame.height = h;
    _frame.design = designSize;
    _hasFrame = true;
    _inFrame = true;
    if (!_targets.empty()) return;  // drawing goes on into the open render target
    if (_skipHidden) {
        // Cleared when the frame's draws are played, which may leave most of it as it is.
        _clearPending = true;
        _frameClear = clear;
        _recordDepth = 0;
        return;
    }
    bindSurface(_frame);
    clearFrame(clear);
}

void GlRenderer::clearFrame(const Color4B& clear) {
    applyClipState(_frame);
    glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);  // the stencil is cleared by the frame's first clip
}

void GlRenderer::endFrame() {
    replayFrame(true);
    _inFrame = false;
    flush();
}

void GlRenderer::finish() {
    if (!_ready) return;
    replayFrame();
    flush();
    glFinish();
}

bool GlRenderer::recordingFrame() const {
    return _skipHidden && _inFrame && _targets.empty();
}

void GlRenderer::drawQuad(const DrawQuad& q) {
    ++_quads;
    if (deferred(DeferredStep::Kind::Quad, q)) return;
    if (!_ready) return;
    if (recordingFrame()) {
        FrameCommand c;
        c.quad = q;
        record(c);
        return;
    }
    if (_inFrame && _targets.empty()) {
        const double share = coverOf(q);
        _coverAll += share;
        _coverDrawn += share;
    }
    emitQuad(q);
}

void GlRenderer::record(FrameCommand c) {
    using Kind = FrameCommand::Kind;
    if (c.kind == Kind::ClipMask) ++_recordDepth;
    c.clipDepth = _recordDepth;
    if (c.kind == Kind::ClipEnd && _recordDepth > 0) --_recordDepth;
    if (c.kind == Kind::Quad) {
        if (c.quad.texture) {
            c.textureSerial = c.quad.texture->getSerial();
            c.textureVersion = c.quad.texture->getVersion();
        }
        c.box = c.quad.transform.apply(Rect(0, 0, c.quad.size.width, c.quad.size.height));
    }
    _frameCommands.push_back(std::move(c));
}

bool GlRenderer::FrameCommand::sameAs(const FrameCommand& o) const {
    if (kind != o.kind || clipDepth != o.clipDepth) return false;
    if (kind == Kind::ClipMask) return inverted == o.inverted && threshold == o.threshold;
    if (kind != Kind::Quad) return true;
    const DrawQuad &a = quad, &b = o.quad;
    const AffineTransform &m = a.transform, &n = b.transform;
    return textureSerial == o.textureSerial && textureVersion == o.textureVersion && a.texRect == b.texRect &&
           a.size.width == b.size.width && a.size.height == b.size.height && m.a == n.a && m.b == n.b &&
           m.c == n.c && m.d == n.d && m.tx == n.tx && m.ty == n.ty && a.color == b.color &&
           a.blend == b.blend && a.flipX == b.flipX && a.flipY == b.flipY;
}

// 0: the same draws as the last frame; 1: they differ inside `boxes` (on the frame); 2: a whole
// redraw is needed (a clip changed, or the changed draws sit inside a clip).
int GlRenderer::diffWithLastFrame(const std::vector<FrameCommand>& now, std::vector<Rect>& boxes) const {
    const std::vector<FrameCommand>& last = _lastCommands;
    size_t head = 0;
    while (head < now.size() && head < last.size() && now[head].sameAs(last[head])) ++head;
    if (head == now.size() && head == last.size()) return 0;
    size_t tail = 0;
    while (tail < now.size() - head && tail < last.size() - head &&
           now[now.size() - 1 - tail].sameAs(last[last.size() - 1 - tail]))
        ++tail;
    // Between the common head and tail, the draws both frames keep in the same order (their
    // longest common run) change no pixel: every pixel outside the boxes of the others is made by
    // the same draws in the same order. Past a size the table would cost, all of them count.
    const size_t n = now.size() - head - tail, m = last.size() - head - tail;
    std::vector<char> keptNow(n, 0), keptLast(m, 0);
    if (n > 0 && m > 0 && n * m <= 40000) {
        std::vector<uint16_t> run((n + 1) * (m + 1), 0);  // run[i][j]: of now[i..] and last[j..]
        auto at = [&](size_t i, size_t j) -> uint16_t& { return run[i * (m + 1) + j]; };
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                at(i, j) = now[head + i].sameAs(last[head + j]) ? static_cast<uint16_t>(at(i + 1, j + 1) + 1)
                                                                : std::max(at(i + 1, j), at(i, j + 1));
        for (size_t i = 0, j = 0; i < n && j < m;) {
            if (now[head + i].sameAs(last[head + j]) && at(i, j) == at(i + 1, j + 1) + 1) {
                keptNow[i++] = keptLast[j++] = 1;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    const Rect frame(0, 0, _frame.design.width, _frame.design.height);
    boxes.clear();
    auto add = [&](const std::vector<FrameCommand>& list, const std::vector<char>& kept) {
        for (size_t i = 0; i < kept.size(); ++i) {
            if (kept[i]) continue;
            const FrameCommand& c = list[head + i];
            if (c.kind != FrameCommand::Kind::Quad || c.clipDepth > 0) return false;
            const Rect& b = c.box;
            const float bx0 = std::max(b.getMinX(), 0.0f), by0 = std::max(b.getMinY(), 0.0f);
            const float bx1 = std::min(b.getMaxX(), frame.getMaxX()),
                        by1 = std::min(b.getMaxY(), frame.getMaxY());
            if (bx1 > bx0 && by1 > by0)
                boxes.emplace_back(bx0, by0, bx1 - bx0, by1 - by0);  // else off the frame
        }
        return true;
    };
    if (!add(now, keptNow) || !add(last, keptLast)) return 2;
    return boxes.empty() ? 0 : 1;  // 0: what changed lies off the frame
}

namespace {

// Whether `r` lies wholly inside the union of covers[from..]. Covers before `from` are known not
// to meet `r`. Bounded: a union too fragmented to settle quickly counts as not covering.
bool coveredBy(const Rect& r, const std::vector<Rect>& covers, size_t from, int& budget) {
    if (--budget < 0) return false;
    for (size_t i = from; i < covers.size(); ++i) {
        const Rect& c = covers[i];
        if (c.getMaxX() <= r.getMinX() || c.getMinX() >= r.getMaxX() || c.getMaxY() <= r.getMinY() ||
            c.getMinY() >= r.getMaxY())
            continue;
        if (c.getMinX() <= r.getMinX() && c.getMaxX() >= r.getMaxX() && c.getMinY() <= r.getMinY() &&
            c.getMaxY() >= r.getMaxY())
            return true;
        // What of `r` lies outside `c`: up to four pieces, each needing the later covers.
        const float y0 = std::max(r.getMinY(), c.getMinY()), y1 = std::min(r.getMaxY(), c.getMaxY());
        Rect pieces[4];
        int n = 0;
        if (r.getMaxY() > c.getMaxY())
            pieces[n++] = Rect(r.getMinX(), c.getMaxY(), r.size.width, r.getMaxY() - c.getMaxY());
        if (r.getMinY() < c.getMinY())
            pieces[n++] = Rect(r.getMinX(), r.getMinY(), r.size.width, c.getMinY() - r.getMinY());
        if (r.getMinX() < c.getMinX())
            pieces[n++] = Rect(r.getMinX(), y0, c.getMinX() - r.getMinX(), y1 - y0);
        if (r.getMaxX() > c.getMaxX())
            pieces[n++] = Rect(c.getMaxX(), y0, r.getMaxX() - c.getMaxX(), y1 - y0);
        for (int k = 0; k < n; ++k)
            if (!coveredBy(pieces[k], covers, i + 1, budget)) return false;
        return true;
    }
    return false;
}

// A draw of its own costs about as much as shading this share of a frame (llvmpipe, 640x960).
constexpr long kFramePixelsPerDraw = 75;
constexpr size_t kMostPieces = 32;
// Drawing the base costs about what drawing this much of a frame's pixels through pictures does.
constexpr double kBaseCover = 0.5;
// A pass over a changed area of the window costs about this share of a frame's pixels; a frame
// is redrawn in at most so many areas.
constexpr long kFramePixelsPerPass = 25;
constexpr size_t kMostAreas = 6;

// The quad leaves every pixel as it was: its source factor is zero for every texel.
bool changesNothing(const Color4F& c, const BlendFunc& b) {
    const bool keepsDestination = b.dst == blend::ONE || b.dst == blend::ONE_MINUS_SRC_ALPHA;
    if (!keepsDestination) return false;
    if (b.src == blend::ZERO) return true;
    if (b.src == blend::SRC_ALPHA) return c.a <= 0;
    if (b.src == blend::ONE) return c.a <= 0 && c.r <= 0 && c.g <= 0 && c.b <= 0;
    return false;
}

// Every pixel the quad covers where its texels have alpha 255 becomes the quad's own colour,
// whatever was there.
bool replaces(const DrawQuad& q, const Color4F& c, const BlendFunc& b) {
    if (q.transform.b != 0 || q.transform.c != 0) return false;  // only upright rectangles
    if (c.a < 1) return false;
    if (b.src != blend::ONE && b.src != blend::SRC_ALPHA) return false;
    return b.dst == blend::ZERO || b.dst == blend::ONE_MINUS_SRC_ALPHA;
}

// Every pixel the quad covers becomes the quad's own colour, whatever was there.
bool paintsOver(const DrawQuad& q, const Color4F& c, const BlendFunc& b) {
    return replaces(q, c, b) && (!q.texture || q.texture->isOpaque());
}

// Where a rectangle of an upright quad's texels lands on the frame, in design units.
Rect texelsOnFrame(const DrawQuad& q, float tx0, float ty0, float tx1, float ty1) {
    // The quad's first vertex shows the texture rectangle's bottom left.
    const Rect& r = q.texRect;
    const float w = q.size.width, h = q.size.height;
    float nx0 = (tx0 - r.getMinX()) / r.size.width * w, nx1 = (tx1 - r.getMinX()) / r.size.width * w;
    float ny0 = (r.getMaxY() - ty1) / r.size.height * h, ny1 = (r.getMaxY() - ty0) / r.size.height * h;
    if (q.flipX) std::tie(nx0, nx1) = std::make_pair(w - nx1, w - nx0);
    if (q.flipY) std::tie(ny0, ny1) = std::make_pair(h - ny1, h - ny0);
    const AffineTransform& m = q.transform;
    const float ax = m.a * nx0 + m.tx, bx = m.a * nx1 + m.tx, ay = m.d * ny0 + m.ty, by = m.d * ny1 + m.ty;
    return Rect(std::min(ax, bx), std::min(ay, by), std::abs(bx - ax), std::abs(by - ay));
}

// A picture whose ink and solid part are worth finding: from a file, sampled in its own texels.
bool inkKnown(const Texture2D& t) {
    if (t.getPath().empty() || t.hasMipmaps()) return false;
    const Texture2D::TexParams& p = t.getTexParameters();
    return wrapMode(p.wrapS) == GL_CLAMP_TO_EDGE && wrapMode(p.wrapT) == GL_CLAMP_TO_EDGE;
}

}  // namespace

GlRenderer::Marks GlRenderer::markHidden(std::span<const FrameCommand> commands) const {
    using Kind = FrameCommand::Kind;
    Marks marks;
    std::vector<char>& hidden = marks.hidden;
    std::vector<int>& coversAbove = marks.coversAbove;
    hidden.assign(commands.size(), 0);
    coversAbove.assign(commands.size(), 0);
    const Rect surface(0, 0, _frame.design.width, _frame.design.height);
    std::vector<Rect> covers;
    // Walking back, the open clips: true while inside a clip's mask part.
    std::vector<bool> clips;
    for (size_t i = commands.size(); i-- > 0;) {
        const FrameCommand& cmd = commands[i];
        switch (cmd.kind) {
            case Kind::ClipEnd:
                clips.push_back(false);
                continue;
            case Kind::ClipContent:
                if (!clips.empty()) clips.back() = true;
                continue;
            case Kind::ClipMask:
                if (!clips.empty()) clips.pop_back();
                continue;
            case Kind::Quad:
                break;
        }
        if (!clips.empty() && clips.back()) continue;  // mask quads write the stencil, seen or not
        const DrawQuad& q = cmd.quad;
        const float w = q.size.width, h = q.size.height;
        if (!(w > 0 && h > 0)) continue;
        Rect box = q.transform.apply(Rect(0, 0, w, h));
        const float x0 = std::max(box.getMinX(), surface.getMinX()),
                    x1 = std::min(box.getMaxX(), surface.getMaxX());
        const float y0 = std::max(box.getMinY(), surface.getMinY()),
                    y1 = std::min(box.getMaxY(), surface.getMaxY());
        if (!(x1 > x0 && y1 > y0)) {
            hidden[i] = 1;  // off the frame
            continue;
        }
        coversAbove[i] = static_cast<int>(covers.size());
        const BlendFunc b = checkedBlend(q.blend);
        const Color4F c = quadColor(q, q.texture && q.texture->hasPremultipliedAlpha());
        int budget = 256;
        if (changesNothing(c, b) || coveredBy(Rect(x0, y0, x1 - x0, y1 - y0), covers, 0, budget)) {
            hidden[i] = 1;
            continue;
        }
        // A picture GL cannot hold is not drawn, so it hides nothing.
        const bool drawable = !q.texture || (q.texture->getPixelsWide() <= _maxTextureSize &&
                                             q.texture->getPixelsHigh() <= _maxTextureSize);
        if (!clips.empty() || !drawable) continue;
        if (paintsOver(q, c, b)) {
            covers.push_back(box);
            hidden[i] = 2;
        } else if (q.texture && replaces(q, c, b) && inkKnown(*q.texture)) {
            // A picture with soft or cut edges hides what lies under its solid part, shrunk by
            // two texels for filtering.
            const Texture2D::TexelBox solid = q.texture->solidBox();
            const Rect& r = q.texRect;
            const float tx0 = std::max(r.getMinX(), solid.x0 + 2.0f),
                        ty0 = std::max(r.getMinY(), solid.y0 + 2.0f);
            const float tx1 = std::min(r.getMaxX(), solid.x1 - 2.0f),
                        ty1 = std::min(r.getMaxY(), solid.y1 - 2.0f);
            if (tx1 > tx0 && ty1 > ty0 && r.size.width > 0 && r.size.height > 0) {
                const Rect part = texelsOnFrame(q, tx0, ty0, tx1, ty1);
                // Too small to save a draw of what lies under it.
                if (part.size.width * part.size.height * kFramePixelsPerDraw >=
                    surface.size.width * surface.size.height)
                    covers.push_back(part);
            }
        }
    }
    // The pixels wholly inside each cover: those its rasterising is sure to reach.
    marks.covers.reserve(covers.size());
    for (const Rect& r : covers) marks.covers.push_back(framePixels(r, true));
    return marks;
}

double GlRenderer::coverOf(const DrawQuad& q) const {
    const float w = q.size.width, h = q.size.height;
    const float frame = _frame.design.width * _frame.design.height;
    if (!(w > 0 && h > 0 && frame > 0)) return 0;
    const Rect box = q.transform.apply(Rect(0, 0, w, h));
    const float bw = box.size.width, bh = box.size.height;
    const float x0 = std::max(box.getMinX(), 0.0f), x1 = std::min(box.getMaxX(), _frame.design.width);
    const float y0 = std::max(box.getMinY(), 0.0f), y1 = std::min(box.getMaxY(), _frame.design.height);
    if (!(x1 > x0 && y1 > y0 && bw > 0 && bh > 0)) return 0;
    // The quad's own area (a turned quad fills less than its box), in the share of its box that
    // lies on the frame.
    const AffineTransform& m = q.transform;
    const double area = std::abs(static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c) * w * h;
    return area * ((x1 - x0) * (y1 - y0)) / (static_cast<double>(bw) * bh) / frame;
}

void GlRenderer::replayFrame(bool frameEnds) {
    using Kind = FrameCommand::Kind;
    if (_frameCommands.empty() && !_clearPending) return;
    std::vector<FrameCommand> commands;
    commands.swap(_frameCommands);
    // A replay forced while a render target is open (a texture released mid-target) draws into
    // the frame and then goes back to the target.
    flush();
    std::vector<Surface> targets;
    targets.swap(_targets);
    if (!_hasFrame) {
        _targets.swap(targets);
        _clearPending = false;
        return;
    }
    // A frame that clips draws on the buffer with a stencil from its start: moving to it halfway
    // has the rasteriser finish the first half on its own.
    if (_frame.fbo == _frameFbo && std::any_of(commands.begin(), commands.end(), [](const FrameCommand& c) {
            return c.kind == Kind::ClipMask;
        }))
        _frame.fbo = _frameStencilFbo;
    bindSurface(_frame);
    applyClipState(_frame);

    std::vector<ScissorBox> areas;  // a frame drawn only where it changed: there, one after another
    size_t from = 0;                // the draws before it come from the base
    size_t saveBaseAt = 0;
    if (_clearPending) {
        _clearPending = false;
        const bool comparable = frameEnds && _incremental && _lastValid && _lastClear == _frameClear;
        std::vector<Rect> boxes;
        const int diff = comparable ? diffWithLastFrame(commands, boxes) : 2;
        if (diff == 0) {
            ++_unchangedFrames;  // the frame buffer holds this picture already
            if (!targets.empty()) {
                _targets.swap(targets);
                bindSurface(_targets.back());
                applyClipState(_targets.back());
            }
            return;
        }
        if (diff == 1) areas = changedAreas(boxes);
        if (frameEnds && _keepBase) from = startFromBase(commands, saveBaseAt);
        if (saveBaseAt > 0 && drawIntoBase(commands, saveBaseAt)) from = saveBaseAt;
        if (!areas.empty()) {
            ++_partialFrames;
        } else if (from > 0) {
            drawBase(1);
        } else {
            clearFrame(_frameClear);  // a whole redraw
        }
        _lastValid = frameEnds;  // a frame played in pieces cannot be compared with the next
    } else {
        _lastValid = false;
    }

    playCommands(commands, from, commands.size(), areas);
    if (!areas.empty()) glDisable(GL_SCISSOR_TEST);
    _frameScissored = false;
    _presentPending = true;
    if (frameEnds && _lastValid) {
        _lastCommands.swap(commands);
        _lastClear = _frameClear;
    }
    if (!targets.empty()) {
        _targets.swap(targets);
        bindSurface(_targets.back());
        applyClipState(_targets.back());
    }
}

size_t GlRenderer::firstOtherDraw(std::span<const FrameCommand> a, const std::vector<char>& hiddenA,
                                  std::span<const FrameCommand> b, const std::vector<char>* hiddenB) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].clipDepth != b[i].clipDepth) return i;
        if (hiddenA[i] == 1 && (!hiddenB || (*hiddenB)[i] == 1)) continue;
        if ((hiddenB && hiddenA[i] != (*hiddenB)[i]) || !a[i].sameAs(b[i])) return i;
    }
    return a.size();
}

size_t GlRenderer::startFromBase(const std::vector<FrameCommand>& commands, size_t& saveAt) {
    using Kind = FrameCommand::Kind;
    saveAt = 0;
    const size_t n = _baseCommands.size();
    if (_baseValid && n <= commands.size() && _baseClear == _frameClear && _baseWidth == _frame.width &&
        _baseHeight == _frame.height && _baseDesign.width == _frame.design.width &&
        _baseDesign.height == _frame.design.height) {
        const std::span<const FrameCommand> run(commands.data(), n);
        if (firstOtherDraw(run, markHidden(run).hidden, _baseCommands, &_baseHidden) == n) {
            for (size_t i = 0; i < n; ++i) {
                _coverAll += coverOf(commands[i].quad);
                ++_skippedQuads;
            }
            ++_baseFrames;
            return n;
        }
    }
    _baseValid = false;
    // The draws this frame begins with as the last one did (but for those they hide) are likely
    // to start the next one too. The last frame's pictures may be gone: only its serials are read.
    if (!_lastValid || !(_lastClear == _frameClear)) return 0;
    size_t k = 0;
    while (k < commands.size() && k < _lastCommands.size() && commands[k].kind == Kind::Quad &&
           commands[k].clipDepth == 0)
        ++k;
    for (int tries = 0; k > 0; ++tries) {
        const std::span<const FrameCommand> now(commands.data(), k);
        const size_t other = firstOtherDraw(now, markHidden(now).hidden, {_lastCommands.data(), k}, nullptr);
        if (other == k) break;
        k = tries < 4 ? other : 0;  // a shorter run hides less: checked again
    }
    if (k > 0 && drawnCover(commands, k) >= kBaseCover) saveAt = k;
    return 0;
}

double GlRenderer::drawnCover(const std::vector<FrameCommand>& commands, size_t count) const {
    const Marks marks = markHidden(commands);
    std::vector<ScissorBox> pieces;
    double cover = 0;
    for (size_t i = 0; i < count; ++i)
        if (marks.hidden[i] != 1)
            cover += coverOf(commands[i].quad) *
                     quadPieces(commands[i].quad, marks.covers, marks.coversAbove[i], pieces);
    return cover;
}

bool GlRenderer::drawIntoBase(const std::vector<FrameCommand>& commands, size_t count) {
    if (!_baseFbo || _baseWidth != _frame.width || _baseHeight != _frame.height) {
        if (!_baseFbo) {
            glGenFramebuffers(1, &_baseFbo);
            glGenTextures(1, &_baseTexture);
        }
        glBindTexture(GL_TEXTURE_2D, _baseTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _frame.width, _frame.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        // Drawn pixel for pixel: each pixel's centre samples its own texel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, _baseFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _baseTexture, 0);
        _baseWidth = _frame.width;
        _baseHeight = _frame.height;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log("GlRenderer: cannot make a %dx%d texture to keep a frame's first draws in; frames are drawn "
                "whole",
                _frame.width, _frame.height);
            _keepBase = false;
            bindSurface(_frame);
            return false;
        }
    }
    const unsigned frameFbo = _frame.fbo;
    _frame.fbo = _baseFbo;
    bindSurface(_frame);
    clearFrame(_frameClear);
    _baseHidden = playCommands(commands, 0, count, {});
    _frame.fbo = frameFbo;
    bindSurface(_frame);
    _baseCommands.assign(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(count));
    _baseClear = _frameClear;
    _baseDesign = _frame.design;
    _baseValid = true;
    ++_baseSaves;
    return true;
}

void GlRenderer::drawBase(double share) {
    drawWholeSurface(_baseTexture, BlendFunc(), true);
    _coverDrawn += share;  // each pixel a texel copied
}

void GlRenderer::drawWholeSurface(unsigned texture, const BlendFunc& b, bool opaque) {
    const Surface* s = current();
    if (!s) return;
    flush();
    const float w = s->design.width, h = s->design.height;
    _batchTexture = texture;
    _batchBlend = b;
    _batchOpaque = opaque;
    const Vertex v[4] = {{0, 0, 0, 0, 255, 255, 255, 255},
                         {w, 0, 1, 0, 255, 255, 255, 255},
                         {0, h, 0, 1, 255, 255, 255, 255},
                         {w, h, 1, 1, 255, 255, 255, 255}};
    _vertices.insert(_vertices.end(), v, v + 4);
    flush();
}

std::vector<char> GlRenderer::playCommands(const std::vector<FrameCommand>& commands, size_t begin,
                                           size_t end, const std::vector<ScissorBox>& areas) {
    using Kind = FrameCommand::Kind;
    const std::span<const FrameCommand> run(commands.data() + begin, end - begin);
    Marks marks = markHidden(run);
    const std::vector<char>& hidden = marks.hidden;
    const float fsx = _frame.width / _frame.design.width, fsy = _frame.height / _frame.design.height;
    std::vector<ScissorBox> pieces;
    // One pass a changed area (or one over the whole frame): the draws that reach it, scissored.
    const size_t passes = std::max<size_t>(1, areas.size());
    for (size_t pass = 0; pass < passes; ++pass) {
        const bool first = pass == 0;
        Rect area;
        if (!areas.empty()) {
            const ScissorBox& a = areas[pass];
            glEnable(GL_SCISSOR_TEST);
            glScissor(a.x, a.y, a.w, a.h);
            _frameScissored = true;
            _frameScissor = a;
            if (begin > 0)
                drawBase(static_cast<double>(a.w) * a.h /
                         (static_cast<double>(_frame.width) * _frame.height));
            else
                clearFrame(_frameClear);
            // Draws wholly outside the area leave the kept pixels as they are.
            area = Rect(a.x / fsx, a.y / fsy, a.w / fsx, a.h / fsy);
        }
        for (size_t i = 0; i < run.size(); ++i) {
            const FrameCommand& c = run[i];
            switch (c.kind) {
                case Kind::Quad: {
                    const double share = coverOf(c.quad);
                    if (first) _coverAll += share;
                    if (hidden[i] == 1) {
                        if (first) ++_skippedQuads;
                    } else if (areas.empty() || c.clipDepth > 0 || c.box.intersectsRect(area)) {
                        const float kept = quadPieces(c.quad, marks.covers, marks.coversAbove[i], pieces);
                        if (kept <= 0) {
                            if (first) ++_skippedQuads;
                        } else {
                            emitQuad(c.quad, hidden[i] == 2, pieces.empty() ? nullptr : &pieces);
                        }
                        _coverDrawn += share * kept;
                    }
                    break;
                }
                case Kind::ClipMask:
                    emitClipMask(c.inverted, c.threshold);
                    break;
                case Kind::ClipContent:
                    emitClipContent();
                    break;
                case Kind::ClipEnd:
                    emitClipEnd();
                    break;
            }
        }
        flush();
    }
    return std::move(marks.hidden);
}

namespace {

using Box = GlRenderer::ScissorBox;

long areaOf(const Box& b) {
    return static_cast<long>(b.w) * b.h;
}

Box meet(const Box& a, const Box& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// `pieces` less `cut`, still disjoint; false when that would take more than `most` pieces.
bool cutAway(std::vector<Box>& pieces, const Box& cut, size_t most) {
    if (areaOf(cut) == 0) return true;
    std::vector<Box> out;
    for (const Box& p : pieces) {
        const Box m = meet(p, cut);
        if (areaOf(m) == 0) {
            out.push_back(p);
            continue;
        }
        if (m.y > p.y) out.push_back({p.x, p.y, p.w, m.y - p.y});
        if (m.y + m.h < p.y + p.h) out.push_back({p.x, m.y + m.h, p.w, p.y + p.h - m.y - m.h});
        if (m.x > p.x) out.push_back({p.x, m.y, m.x - p.x, m.h});
        if (m.x + m.w < p.x + p.w) out.push_back({m.x + m.w, m.y, p.x + p.w - m.x - m.w, m.h});
    }
    if (out.size() > most) return false;
    pieces.swap(out);
    return true;
}

}  // namespace

// The changed boxes as disjoint areas of the frame's pixels, each redrawn in a pass of its own;
// boxes that cost little more drawn as one are joined first. None: redraw the frame whole, as
// when the areas cover most of it (scissored, nearly all of it costs more than a whole redraw).
std::vector<GlRenderer::ScissorBox> GlRenderer::changedAreas(const std::vector<Rect>& boxes) const {
    const Box surface{0, 0, _frame.width, _frame.height};
    std::vector<Box> in;
    for (const Rect& r : boxes) {
        const Box b = meet(framePixels(r, false), surface);
        if (areaOf(b) > 0) in.push_back(b);
    }
    const long frame = static_cast<long>(_frame.width) * _frame.height;
    const long perPass = frame / kFramePixelsPerPass;
    auto join = [](const Box& a, const Box& b) {
        const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        return Box{x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
    };
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < in.size() && !joined; ++i)
            for (size_t j = i + 1; j < in.size() && !joined; ++j) {
                const Box both = join(in[i], in[j]);
                const long apart = areaOf(in[i]) + areaOf(in[j]) - areaOf(meet(in[i], in[j]));
                if (areaOf(both) - apart <= perPass) {
                    in[i] = both;
                    in.erase(in.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
    }
    std::vector<Box> out;
    for (const Box& b : in) {
        std::vector<Box> parts{b};
        for (const Box& o : out)
            if (!cutAway(parts, o, kMostPieces)) return {};
        out.insert(out.end(), parts.begin(), parts.end());
    }
    if (out.size() > kMostAreas) {
        Box all = out.front();
        for (const Box& b : out) all = join(all, b);
        out.assign(1, all);
    }
    long total = 0;
    for (const Box& b : out) total += areaOf(b);
    if (total * 100 > frame * 85) return {};
    return out;
}

float GlRenderer::quadPieces(const DrawQuad& q, const std::vector<ScissorBox>& covers, int coverCount,
                             std::vector<ScissorBox>& pieces) const {
    pieces.clear();
    const Surface& s = _frame;
    // A clip's mask writes the stencil wherever it is drawn, ink or not, seen or not.
    if (!s.clips.empty() && s.clips.back().writing) return 1;
    Box whole = meet(framePixels(q.transform.apply(Rect(0, 0, q.size.width, q.size.height)), false),
                     {0, 0, s.width, s.height});
    const long full = areaOf(whole);  // the shares given are of its box on the frame
    if (_frameScissored) whole = meet(whole, _frameScissor);
    if (areaOf(whole) == 0) return 0;  // nothing of it in the area drawn
    Box start = whole;
    switch (inkOf(q, start)) {
        case Ink::None:
            return 0;
        case Ink::Box:
            // Texel-exact ink through the quad's transform, grown by a pixel against rounding.
            start = meet(whole, {start.x - 1, start.y - 1, start.w + 2, start.h + 2});
            break;
        case Ink::Whole:
            break;
    }
    pieces.push_back(start);
    for (int i = 0; i < coverCount && !pieces.empty(); ++i)
        if (!cutAway(pieces, covers[static_cast<size_t>(i)], kMostPieces)) {
            pieces.assign(1, start);
            break;
        }
    long kept = 0;
    for (const Box& p : pieces) kept += areaOf(p);
    if (kept == 0) {
        pieces.clear();
        return 0;
    }
    const long all = areaOf(whole);
    const long perDraw = static_cast<long>(s.width) * s.height / kFramePixelsPerDraw;
    if (all - kept < perDraw * static_cast<long>(pieces.size())) {
        pieces.clear();  // not worth draws of their own
        kept = all;
    }
    return static_cast<float>(kept) / static_cast<float>(full);
}

GlRenderer::Ink GlRenderer::inkOf(const DrawQuad& q, ScissorBox& box) const {
    const Texture2D* t = q.texture;
    // Pictures only: a canvas changes every frame, and finding its ink would cost more than it saves.
    if (!t || !inkKnown(*t)) return Ink::Whole;
    const AffineTransform& m = q.transform;
    if (m.b != 0 || m.c != 0 || m.a == 0 || m.d == 0) return Ink::Whole;
    // Blends under which a texel of no ink leaves the pixel as it was.
    const BlendFunc b = quadBlend(q);
    if (b.dst != blend::ONE && b.dst != blend::ONE_MINUS_SRC_ALPHA) return Ink::Whole;
    if (b.src != blend::SRC_ALPHA && b.src != blend::ONE) return Ink::Whole;
    const Texture2D::TexelBox ink = t->inkBox(b.src == blend::SRC_ALPHA);
    if (ink.empty()) return Ink::None;
    // Grown by two texels for filtering; an inked edge texel is repeated beyond the edge by clamping.
    const Rect& r = q.texRect;
    if (!(r.size.width > 0 && r.size.height > 0)) return Ink::Whole;
    const float tx0 = ink.x0 <= 2 ? r.getMinX() : std::max(r.getMinX(), ink.x0 - 2.0f);
    const float ty0 = ink.y0 <= 2 ? r.getMinY() : std::max(r.getMinY(), ink.y0 - 2.0f);
    const float tx1 = ink.x1 + 2 >= t->getPixelsWide() ? r.getMaxX() : std::min(r.getMaxX(), ink.x1 + 2.0f);
    const float ty1 = ink.y1 + 2 >= t->getPixelsHigh() ? r.getMaxY() : std::min(r.getMaxY(), ink.y1 + 2.0f);
    if (!(tx1 > tx0 && ty1 > ty0)) return Ink::None;
    box = framePixels(texelsOnFrame(q, tx0, ty0, tx1, ty1), false);
    return Ink::Box;
}

GlRenderer::ScissorBox GlRenderer::framePixels(const Rect& r, bool inward) const {
    const float sx = _frame.width / _frame.design.width, sy = _frame.height / _frame.design.height;
    auto low = [inward](float v) { return static_cast<int>(inward ? std::ceil(v) : std::floor(v)); };
    auto high = [inward](float v) { return static_cast<int>(inward ? std::floor(v) : std::ceil(v)); };
    const int x0 = low(r.getMinX() * sx), y0 = low(r.getMinY() * sy);
    const int x1 = high(r.getMaxX() * sx), y1 = high(r.getMaxY() * sy);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool GlRenderer::emitQuad(const DrawQuad& q, bool opaque, const std::vector<ScissorBox>* pieces) {
    const float w = q.size.width, h = q.size.height;
    Surface* s = current();
    if (!s || !(w > 0 && h > 0)) return false;
    if (!s->clips.empty() && s->clips.back().writing && s->clips.back().bit < 0) return false;

    unsigned texture = _white;
    float u0 = 0, u1 = 1, vTop = 0, vBottom = 1;
    bool premultiplied = false;
    if (q.texture) {
        TextureEntry* e = prepareTexture(q.texture);
        if (!e) return false;
        texture = e->id;
        premultiplied = q.texture->hasPremultipliedAlpha();
        const Rect& r = q.texRect;
        const auto tw = static_cast<float>(e->width), th = static_cast<float>(e->height);
        u0 = r.getMinX() / tw;
        u1 = r.getMaxX() / tw;
        vTop = r.getMinY() / th;
        vBottom = r.getMaxY() / th;
    }
    if (q.flipX) std::swap(u0, u1);
    if (q.flipY) std::swap(vTop, vBottom);

    const BlendFunc b = quadBlend(q);
    // A quad drawn in pieces is a batch of its own: one upload, a draw a piece.
    if (texture != _batchTexture || b != _batchBlend || opaque != _batchOpaque || pieces ||
        !_batchPieces.empty() || _vertices.size() + 4 > kMaxQuads * 4) {
        flush();
        _batchTexture = texture;
        _batchBlend = b;
        _batchOpaque = opaque;
        if (pieces) _batchPieces = *pieces;
    }
    const Color4F c = quadColor(q, premultiplied);
    const uint8_t cr = toByte(c.r), cg = toByte(c.g), cb = toByte(c.b), ca = toByte(c.a);
    const AffineTransform& m = q.transform;
    const Vec2 p0 = m.apply(Vec2(0, 0)), p1 = m.apply(Vec2(w, 0)), p2 = m.apply(Vec2(0, h)),
               p3 = m.apply(Vec2(w, h));
    _vertices.push_back({p0.x, p0.y, u0, vBottom, cr, cg, cb, ca});
    _vertices.push_back({p1.x, p1.y, u1, vBottom, cr, cg, cb, ca});
    _vertices.push_back({p2.x, p2.y, u0, vTop, cr, cg, cb, ca});
    _vertices.push_back({p3.x, p3.y, u1, vTop, cr, cg, cb, ca});
    return true;
}

void GlRenderer::flush() {
    if (_vertices.empty()) return;
    Surface* s = current();
    if (!s) {
        _vertices.clear();
        _batchPieces.clear();
        return;
    }
    const ClipLevel* writing = (!s->clips.empty() && s->clips.back().writing) ? &s->clips.back() : nullptr;
    const bool alphaTest = writing && writing->threshold < 1;
    const GlProgram& program = alphaTest ? _maskProgram : _quadProgram;
    program.use();
    program.setDesignSize(s->design.width, s->design.height);
    if (alphaTest) program.setAlphaThreshold(writing->threshold);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _batchTexture);
    const BlendFunc a = alphaBlendFor(_batchBlend);
    glBlendFuncSeparate(_batchBlend.src, _batchBlend.dst, a.src, a.dst);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)),
                 _vertices.data(), GL_STREAM_DRAW);
    // Blending a pixel of alpha 1 gives the pixel itself, so an opaque draw leaves blending off:
    // the rasteriser can then drop the work under it.
    if (_batchOpaque) glDisable(GL_BLEND);
    const auto indices = static_cast<GLsizei>(_vertices.size() / 4 * 6);
    if (_batchPieces.empty()) {
        glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, nullptr);
    } else {
        glEnable(GL_SCISSOR_TEST);
        for (const ScissorBox& p : _batchPieces) {
            glScissor(p.x, p.y, p.w, p.h);
            glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, nullptr);
        }
        if (_frameScissored)
            glScissor(_frameScissor.x, _frameScissor.y, _frameScissor.w, _frameScissor.h);
        else
            glDisable(GL_SCISSOR_TEST);
        _batchPieces.clear();
    }
    if (_batchOpaque) glEnable(GL_BLEND);
    _vertices.clear();
}

// Returns the texture's entry with its current pixels in GL, or null when they cannot be uploaded.
// An entry whose version matches costs only the lookup.
GlRenderer::TextureEntry* GlRenderer::prepareTexture(const Texture2D* texture) {
    auto it = _textures.find(texture);
    // A texture this renderer never saw may sit where a forgotten one was: the handle tells.
    if (it != _textures.end() && texture->getBackendHandle() != &it->second) {
        // Queued quads still refer to this GL texture, so they are drawn before it is deleted.
        if (it->second.id == _batchTexture) flush();
        drop(it->second);
        _textures.erase(it);
        it = _textures.end();
    }
    if (it == _textures.end()) {
        it = _textures.emplace(texture, TextureEntry()).first;
        // The handle is the address of the entry itself, so the map must not move its elements
        // when it grows.
        const_cast<Texture2D*>(texture)->setBackendHandle(&it->second);
    }
    TextureEntry& e = it->second;
    if (e.id && e.version == texture->getVersion()) return &e;
    // Quads queued earlier must show the old pixels, so they are drawn before the new ones replace
    // them.
    if (e.id && e.id == _batchTexture) flush();
    return upload(e, *texture) ? &e : nullptr;
}

bool GlRenderer::upload(TextureEntry& e, const Texture2D& t) {
    const int w = t.getPixelsWide(), h = t.getPixelsHigh();
    const PixelBuffer& pixels = t.pixelsToUpload();
    if (w <= 0 || h <= 0 || pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return false;
    if (w > _maxTextureSize || h > _maxTextureSize) {
        if (e.version != t.getVersion())
            log("GlRenderer: a %dx%d texture is larger than this GL's %d; it is not drawn", w, h,
                _maxTextureSize);
        e.version = t.getVersion();
        return false;
    }
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    if (w == e.width && h == e.height) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (e.fbo) {
            // The depth and stencil of a render target follow its size; remade on its next use.
            glDeleteFramebuffers(1, &e.fbo);
            glDeleteRenderbuffers(1, &e.depthStencil);
            e.fbo = e.depthStencil = 0;
        }
    }
    const Texture2D::TexParams& p = t.getTexParameters();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter(p.minFilter, t.hasMipmaps()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, baseFilter(p.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode(p.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode(p.wrapT));
    if (t.hasMipmaps()) glGenerateMipmap(GL_TEXTURE_2D);
    e.width = w;
    e.height = h;
    e.version = t.getVersion();
    // GL holds the picture now; a picture from a file can be read again if the game asks.
    if (t.canDropPixels()) const_cast<Texture2D&>(t).dropPixels();
    return true;
}

// Needs the context. The entry is blank afterwards, so dropping it twice deletes nothing twice.
void GlRenderer::drop(TextureEntry& e) {
    if (e.fbo) glDeleteFramebuffers(1, &e.fbo);
    if (e.depthStencil) glDeleteRenderbuffers(1, &e.depthStencil);
    if (e.id) glDeleteTextures(1, &e.id);
    e = TextureEntry();
}

void GlRenderer::textureReleased(const Texture2D* texture) {
    for (const FrameCommand& c : _frameCommands)
        if (c.quad.texture == texture) {
            replayFrame();  // kept draws must not outlive their picture
            break;
        }
    auto it = _textures.find(texture);
    if (it == _textures.end() || !_ready) return;
    if (it->second.id == _batchTexture) {
        flush();
        _batchTexture = 0;
    }
    drop(it->second);
    _textures.erase(it);
}

bool GlRenderer::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!_ready || !_hasFrame) return false;
    replayFrame();
    flush();
    width = _frame.width;
    height = _frame.height;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _frame.fbo);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (Surface* s = current()) bindSurface(*s);
    flipRows(rgba, width, height);  // GL reads the bottom row first
    return true;
}

void GlRenderer::present() {
    if (!_ready || !_hasFrame || !_context.hasHostWindow()) return;
    replayFrame();
    flush();
    int dw = 0, dh = 0;
    _context.drawableSize(dw, dh);
    if (dw <= 0 || dh <= 0) return;
    // The window shows this very frame already.
    if (!_presentPending && dw == _presentedWidth && dh == _presentedHeight) return;
    _presentPending = false;
    _presentedWidth = dw;
    _presentedHeight = dh;
    const float scale =
        std::min(static_cast<float>(dw) / _frame.width, static_cast<float>(dh) / _frame.height);
    const int rw = static_cast<int>(std::lround(_frame.width * scale));
    const int rh = static_cast<int>(std::lround(_frame.height * scale));
    const int x = (dw - rw) / 2, y = (dh - rh) / 2;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _frame.fbo);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlitFramebuffer(0, 0, _frame.width, _frame.height, x, y, x + rw, y + rh, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    _context.swap();
    if (Surface* s = current()) {
        bindSurface(*s);
        applyClipState(*s);
    }
}

bool GlRenderer::beginTarget(Texture2D* target) {
    if (target && canDefer()) {
        // Most headless runs never draw: GL starts only when these pixels are needed.
        DeferredStep step;
        step.kind = DeferredStep::Kind::Begin;
        step.texture = target;
        defer(step);
        return true;
    }
    if (!target || !ensureStarted()) return false;
    flush();
    TextureEntry* e = prepareTexture(target);
    if (!e) return false;
    if (!e->fbo) {
        makeDepthStencilTarget(e->fbo, e->depthStencil, e->width, e->height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e->id, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log("GlRenderer: a %dx%d texture cannot be a render target", e->width, e->height);
            glDeleteFramebuffers(1, &e->fbo);
            glDeleteRenderbuffers(1, &e->depthStencil);
            e->fbo = e->depthStencil = 0;
            if (Surface* s = current()) bindSurface(*s);
            return false;
        }
    }
    Surface s;
    s.fbo = e->fbo;
    s.width = e->width;
    s.height = e->height;
    s.design = Size(static_cast<float>(e->width), static_cast<float>(e->height));
    s.target = target;
    _targets.push_back(s);
    bindSurface(s);
    applyClipState(s);  // its stencil is cleared by its first clip
    return true;
}

void GlRenderer::clearTarget(const Color4B& c) {
    if (deferred(DeferredStep::Kind::Clear, {}, c)) return;
    Surface* s = current();
    if (!_ready || !s) return;
    flush();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    applyClipState(*s);
}

void GlRenderer::endTarget() {
    if (deferred(DeferredStep::Kind::End)) return;
    if (_targets.empty() && _orphanedTargets > 0) {
        --_orphanedTargets;
        return;
    }
    if (_targets.empty()) {
        log("GlRenderer: endTarget without beginTarget ignored");
        return;
    }
    flush();
    Surface s = _targets.back();
    _targets.pop_back();
    // Read back at once: the texture holds the picture as soon as the render texture ends.
    std::vector<uint8_t> px(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    s.target->updatePixels(px.data(), s.width, s.height);
    if (auto it = _textures.find(s.target); it != _textures.end()) {
        it->second.version = s.target->getVersion();  // GL already holds these pixels
        if (s.target->hasMipmaps()) {
            glBindTexture(GL_TEXTURE_2D, it->second.id);
            glGenerateMipmap(GL_TEXTURE_2D);
        }
    }
    if (Surface* next = current()) {
        bindSurface(*next);
        applyClipState(*next);
    }
}

void GlRenderer::beginClipMask(bool inverted, float alphaThreshold) {
    if (deferred(DeferredStep::Kind::ClipMask, {}, {}, inverted, alphaThreshold)) return;
    if (recordingFrame()) {
        FrameCommand c;
        c.kind = FrameCommand::Kind::ClipMask;
        c.inverted = inverted;
        c.threshold = alphaThreshold;
        record(c);
        return;
    }
    emitClipMask(inverted, alphaThreshold);
}

void GlRenderer::emitClipMask(bool inverted, float alphaThreshold) {
    Surface* s = current();
    if (!_ready || !s) return;
    flush();
    int used = 0;
    for (const ClipLevel& c : s->clips)
        if (c.bit >= 0) ++used;
    ClipLevel level;
    level.inverted = inverted;
    level.threshold = alphaThreshold;
    level.bit = used < 8 ? used : -1;
    if (level.bit < 0) {
        static bool logged = false;
        if (!logged) log("GlRenderer: clipping nests deeper than 8 levels; the inner levels do not clip");
        logged = true;
    }
    s->clips.push_back(level);
    if (s == &_frame && s->fbo == _frameFbo) {
        // The first clip of the frame: on to the buffer with a stencil, the same colour.
        s->fbo = _frameStencilFbo;
        bindSurface(*s);
    }
    if (level.bit >= 0) {
        // The first level owns the whole stencil: cleared at once, with the depth beside it, as
        // one plain fill rather than a masked one.
        const bool first = used == 0;
        glStencilMask(first ? 0xFFu : 1u << level.bit);
        glClearStencil(inverted ? 0xFF : 0);
        glClear(first ? GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_STENCIL_BUFFER_BIT);
    }
    applyClipState(*s);
}

void GlRenderer::beginClipContent() {
    if (deferred(DeferredStep::Kind::ClipContent)) return;
    if (recordingFrame()) {
        FrameCommand c;
        c.kind = FrameCommand::Kind::ClipContent;
        record(c);
        return;
    }
    emitClipContent();
}

void GlRenderer::emitClipContent() {
    Surface* s = current();
    if (!_ready || !s || s->clips.empty()) return;
    flush();
    s->clips.back().writing = false;
    applyClipState(*s);
}

void GlRenderer::endClip() {
    if (deferred(DeferredStep::Kind::ClipEnd)) return;
    if (recordingFrame()) {
        FrameCommand c;
        c.kind = FrameCommand::Kind::ClipEnd;
        record(c);
        return;
    }
    emitClipEnd();
}

void GlRenderer::emitClipEnd() {
    Surface* s = current();
    if (!_ready || !s || s->clips.empty()) return;
    flush();
    s->clips.pop_back();
    applyClipState(*s);
}

}  // namespace eng
