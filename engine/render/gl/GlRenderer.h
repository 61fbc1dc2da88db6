#pragma once

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/Renderer.h"
#include "render/gl/GlContext.h"
#include "render/gl/GlProgram.h"

namespace eng {

// The renderer over OpenGL ES 3.0. Quads are batched while texture and blend stay the same.
// The frame is drawn into a framebuffer object of the frame's pixel size (depth 24, stencil 8),
// so headless runs and the window draw the same pixels; present() fits it into the window.
// Textures are uploaded from their pixels and again whenever their version changes.
// The frame's own draws are kept until the frame ends, so that what cannot be seen is skipped:
// quads that change no pixel, quads off the frame, and quads wholly under later opaque ones; and
// a run of draws that frames keep beginning with is drawn once and kept.
class GlRenderer final : public Renderer {
public:
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // The host calls this before it makes its window (SDL_WINDOW_OPENGL).
    static void prepareWindow();
    // A hidden window and a context of its own. False, with what was tried in `error`. Lazy: the
    // context is made when something is first drawn (a run that never draws never pays for GL);
    // a context that cannot be made then gives one log line and nothing is drawn.
    bool initHeadless(std::string& error, bool lazy = false);
    // A context on the host's window; present() shows the frame there.
    bool initWithWindow(SDL_Window* window, std::string& error);
    // Waits until every command sent so far has drawn (frame pacing, timings).
    void finish();
    // The GL implementation's name, for logs and benchmark labels.
    const std::string& getDeviceName() const { return _device; }
    // Off draws every quad (the same pixels, slower): for benchmarks and the tests that compare.
    void setSkipHidden(bool on) { _skipHidden = on; }
    bool getSkipHidden() const { return _skipHidden; }
    uint64_t getSkippedQuadCount() const { return _skippedQuads; }
    // What the frames' quads cover, in whole frames of pixels summed over the frames so far:
    // every quad of a frame, and those drawn after skipping (render targets are not counted).
    // A frame's shading cost follows it in software GL.
    double getCoverAll() const { return _coverAll; }
    double getCoverDrawn() const { return _coverDrawn; }
    // For a window: a frame that draws what the last one drew is not drawn again, and otherwise
    // only the area that changed is (the frame buffer keeps its content). Needs skipping on.
    void setIncremental(bool on) {
        _incremental = on;
        _lastValid = false;
    }
    // The window was uncovered: show the frame again even if it has not changed.
    void windowExposed() { _presentPending = true; }
    // Frames not drawn again since nothing changed, and frames drawn only in part.
    uint64_t getUnchangedFrameCount() const { return _unchangedFrames; }
    uint64_t getPartialFrameCount() const { return _partialFrames; }
    // Off: no frame starts from a kept base of draws (for tests that count what skipping draws).
    void setKeepBase(bool on) {
        _keepBase = on;
        _baseValid = false;
    }
    // Frames that started from a kept base of draws, and bases drawn.
    uint64_t getBaseFrameCount() const { return _baseFrames; }
    uint64_t getBaseSaveCount() const { return _baseSaves; }
    // Whether GL has started (a lazy renderer starts at its first draw).
    bool isStarted() const { return _ready; }

    const char* getName() const override { return "gl"; }
    void beginFrame(const Size& designSize, const Color4B& clear) override;
    void drawQuad(const DrawQuad& quad) override;
    void endFrame() override;
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height) override;
    void textureReleased(const Texture2D* texture) override;
    void present() override;

    bool beginTarget(Texture2D* target) override;
    void clearTarget(const Color4B& color) override;
    void endTarget() override;
    void settleDeferred() override;

    void beginClipMask(bool inverted, float alphaThreshold) override;
    void beginClipContent() override;
    void endClip() override;

    // A rectangle of a surface's pixels, GL's way up (a scissor).
    struct ScissorBox {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const ScissorBox& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    };

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct TextureEntry {
        unsigned id = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
        unsigned fbo = 0, depthStencil = 0;  // made when the texture is first a render target
    };
    struct ClipLevel {
        bool inverted = false;
        float threshold = 1;
        bool writing = true;
        int bit = -1;  // stencil bit; -1 past the eighth nesting level, which does not clip
    };
    struct Surface {
        unsigned fbo = 0;
        int width = 0, height = 0;
        Size design;
        Texture2D* target = nullptr;
        std::vector<ClipLevel> clips;
    };

    // What the frame's draws are kept as until the frame ends.
    struct FrameCommand {
        enum class Kind { Quad, ClipMask, ClipContent, ClipEnd } kind = Kind::Quad;
        DrawQuad quad;
        bool inverted = false;
        float threshold = 1;
        int clipDepth = 0;  // clips open around it, itself included for clip commands
        uint64_t textureSerial = 0, textureVersion = 0;
        Rect box;  // on the frame, for quads
        bool sameAs(const FrameCommand& o) const;
    };

    // Render-target work asked for before a lazy start, kept (its textures held) until GL starts
    // or a texture it touches is read or changed; then made in the same order, by GL.
    struct DeferredStep {
        enum class Kind { Begin, Clear, Quad, ClipMask, ClipContent, ClipEnd, End } kind = Kind::Quad;
        const Texture2D* texture = nullptr;  // the target of Begin, the picture of Quad
        DrawQuad quad;
        Color4B color;
        bool inverted = false;
        float threshold = 1;
    };
    bool canDefer() const { return !_ready && _lazy && !_failed; }
    void defer(DeferredStep step);
    // Keeps the step for later when it goes into a target begun before GL started.
    bool deferred(DeferredStep::Kind kind, const DrawQuad& quad = {}, const Color4B& color = {},
                  bool inverted = false, float threshold = 1);
    void playDeferred();
    void dropDeferred(std::vector<DeferredStep>& steps);

    bool ensureStarted();
    bool start(std::string& error);
    bool recordingFrame() const;
    void replayFrame(bool frameEnds = false);
    void record(FrameCommand c);
    int diffWithLastFrame(const std::vector<FrameCommand>& now, std::vector<Rect>& boxes) const;
    std::vector<ScissorBox> changedAreas(const std::vector<Rect>& boxes) const;
    void clearFrame(const Color4B& color);
    // Plays commands[begin, end) of the kept frame, in the changed areas only if any (then each
    // area starts from the base when `begin` is past 0, else from the clear colour); gives the
    // draws' marks of what is hidden.
    std::vector<char> playCommands(const std::vector<FrameCommand>& commands, size_t begin, size_t end,
                                   const std::vector<ScissorBox>& areas);
    // A frame may start from its base: the first draws of the frames before it, drawn once into
    // a texture of their own. Gives how many of its draws the base holds (0: none), or in
    // `saveAt` how many to draw into a new base.
    size_t startFromBase(const std::vector<FrameCommand>& commands, size_t& saveAt);
    // The first draw of `a` that may leave other pixels than the same one of `b`: one not hidden
    // in `a` (as markHidden gives them) that differs, or, given `hiddenB`, one hidden in only one
    // of them. Two runs with none leave the same pixels.
    static size_t firstOtherDraw(std::span<const FrameCommand> a, const std::vector<char>& hiddenA,
                                 std::span<const FrameCommand> b, const std::vector<char>* hiddenB);
    // What the first `count` draws of a frame shade, in frames, with skipping.
    double drawnCover(const std::vector<FrameCommand>& commands, size_t count) const;
    // Draws the first `count` draws into the base texture (made at the frame's size) and keeps them.
    bool drawIntoBase(const std::vector<FrameCommand>& commands, size_t count);
    // Draws the base pixel for pixel, over the frame or the scissored area that is `share` of it.
    void drawBase(double share);
    // A quad over the whole of the current surface with a texture of GL's own, its first row at
    // the surface's foot.
    void drawWholeSurface(unsigned texture, const BlendFunc& blend, bool opaque);
    struct Marks {
        std::vector<char> hidden;        // 1: changes no pixel; 2: hides what lies under it
        std::vector<ScissorBox> covers;  // the pixels wholly inside what hides: the boxes of the
                                         // latter and the solid parts of pictures with soft edges
        std::vector<int> coversAbove;    // a quad's count of the covers drawn after it
    };
    Marks markHidden(std::span<const FrameCommand> commands) const;
    double coverOf(const DrawQuad& quad) const;
    // A rectangle of the design in the frame's pixels: every pixel it touches, or only those
    // wholly inside it (`inward`).
    ScissorBox framePixels(const Rect& r, bool inward) const;
    enum class Ink { Whole, Box, None };
    // Where in the frame's pixels a picture has ink: `Box` (set), nowhere, or not known.
    Ink inkOf(const DrawQuad& quad, ScissorBox& box) const;
    // The frame's pixels a quad of the kept frame is drawn in, as disjoint pieces each drawn on
    // its own: its box less the pixels the first `coverCount` covers hide, and for a picture only
    // where it has ink. Gives the share of its box's pixels drawn; no pieces: the whole quad.
    float quadPieces(const DrawQuad& quad, const std::vector<ScissorBox>& covers, int coverCount,
                     std::vector<ScissorBox>& pieces) const;
    // Draws a quad; `opaque`: nothing under it shows; `pieces`: only there. False: not drawn.
    bool emitQuad(const DrawQuad& quad, bool opaque = false, const std::vector<ScissorBox>* pieces = nullptr);
    void emitClipMask(bool inverted, float alphaThreshold);
    void emitClipContent();
    void emitClipEnd();
    void warmUp();
    TextureEntry* prepareTexture(const Texture2D* texture);
    bool upload(TextureEntry& entry, const Texture2D& texture);
    void drop(TextureEntry& entry);
    bool ensureFrameBuffer(int width, int height);
    Surface* current();
    void bindSurface(const Surface& s);
    void applyClipState(const Surface& s);
    void flush();

    GlContext _context;  // first, so it goes last
    GlProgram _quadProgram, _maskProgram;
    bool _ready = false;
    bool _lazy = false;  // start at the first draw
    bool _startedLazily = false;
    bool _inFrame = false;
    bool _failed = false;  // a lazy start that failed: draw nothing
    bool _skipHidden = true;
    uint64_t _skippedQuads = 0;
    double _coverAll = 0, _coverDrawn = 0;
    std::vector<DeferredStep> _deferred;
    int _deferredOpen = 0;     // deferred targets begun and not yet ended
    int _orphanedTargets = 0;  // targets whose GL never started: their ends are expected
    std::vector<FrameCommand> _frameCommands;
    int _recordDepth = 0;
    bool _incremental = false;
    bool _clearPending = false;
    Color4B _frameClear;
    // The last frame drawn, for an incremental redraw.
    std::vector<FrameCommand> _lastCommands;
    Color4B _lastClear;
    bool _lastValid = false;
    // The base: the first draws of the last frames, drawn once (see startFromBase).
    std::vector<FrameCommand> _baseCommands;
    std::vector<char> _baseHidden;
    uint64_t _baseFrames = 0, _baseSaves = 0;
    Color4B _baseClear;
    Size _baseDesign;  // the same draws on another design size land elsewhere
    bool _baseValid = false;
    bool _keepBase = true;
    unsigned _baseFbo = 0, _baseTexture = 0;
    int _baseWidth = 0, _baseHeight = 0;
    bool _presentPending = true;
    int _presentedWidth = 0, _presentedHeight = 0;
    uint64_t _unchangedFrames = 0, _partialFrames = 0;
    std::string _device;
    int _maxTextureSize = 0;
    unsigned _vbo = 0, _ibo = 0, _white = 0;
    // The frame's colour, drawn through a buffer without stencil until the frame first clips: a
    // buffer with one costs every draw, and keeps the rasteriser from dropping work under opaque
    // draws.
    unsigned _frameFbo = 0, _frameStencilFbo = 0, _frameColor = 0, _frameDepthStencil = 0;
    int _frameFboWidth = 0, _frameFboHeight = 0;
    bool _hasFrame = false;
    Surface _frame;
    std::vector<Surface> _targets;
    std::unordered_map<const Texture2D*, TextureEntry> _textures;  // looked up only, never walked in order
    std::vector<Vertex> _vertices;
    unsigned _batchTexture = 0;
    BlendFunc _batchBlend;
    bool _batchOpaque = false;             // drawn without blending: nothing under it shows
    std::vector<ScissorBox> _batchPieces;  // drawn only there, each on its own; none: no scissor
    bool _frameScissored = false;          // a frame drawn only where it changed
    ScissorBox _frameScissor;
};

}  // namespace eng
