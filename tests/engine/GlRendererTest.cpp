
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GlTestFixture.h"
#include "base/AutoreleasePool.h"
#include "node/ClippingNode.h"
#include "node/Layer.h"
#include "node/Sprite.h"
#include "render/Image.h"
#include "render/RenderTexture.h"
#include "render/TextureCache.h"
#include "render/null/NullRenderer.h"
#include "render/soft/SoftRenderer.h"

using namespace eng;
using gltest::near;
using gltest::Picture;

namespace {

std::unique_ptr<GlRenderer> g_gl;
std::string g_glError;
// Kept apart from the pointer because a null pointer alone cannot tell "not tried yet" from "tried
// and failed".
bool g_glTried = false;

// Frees the shared renderer once the tests have run, while the director still exists, instead of
// leaving it to the destruction of globals at program exit.
class GlEnvironment final : public ::testing::Environment {
public:
    void TearDown() override {
        // The director holds a plain pointer, which would dangle after the reset below.
        if (Director::getInstance()->getRenderer() == g_gl.get())
            Director::getInstance()->setRenderer(nullptr);
        g_gl.reset();
    }
};

// Initialising this global registers the environment before the tests start. GoogleTest takes
// ownership of the object, so nothing here deletes it.
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

}  // namespace

// Only a renderer that initialised is kept; a failed one is destroyed at the end of the block.
// Later calls then return null at once with the stored reason, so a machine without GL pays for
// one attempt and not one per test.
GlRenderer* gltest::sharedGlRenderer(std::string& whyNot) {
    if (!g_glTried) {
        g_glTried = true;
        auto r = std::make_unique<GlRenderer>();
        if (r->initHeadless(g_glError)) g_gl = std::move(r);
    }
    whyNot = g_glError;
    return g_gl.get();
}

bool gltest::sharedGlRendererMade() {
    return g_glTried;
}

namespace {

// Used for both the design size and the pixel size of the frame, so one design point is one pixel
// and probes can use scene coordinates.
constexpr int kSide = 256;
const Color4B kTint(255, 128, 0, 255);
// Small enough that two of them add up without clamping: 200, 120, 40.
const Color4B kAdd(100, 60, 20, 255);
const Color4B kShade(0, 0, 0, 240);

// The position is the sprite's centre: an 8x8 sprite at (4, 252) fills the top-left corner of the
// 256-pixel frame. The parent keeps the sprite.
Sprite* place(Node* parent, Texture2D* t, float x, float y) {
    auto* s = Sprite::createWithTexture(t);
    s->setPosition(x, y);
    parent->addChild(s);
    return s;
}

// A small scene with one of each thing the game draws: a rotated, scaled, faded picture; a
// tinted one; two additive quads that overlap; a clipping node with an inverted stencil hole;
// a render texture drawn back; a marker in the top-left corner. Drawn on a transparent frame.
Picture drawGoldenScene(Renderer* r) {
    // The renderer stays installed after this function returns, so a caller that passes a local
    // one must replace it before that object dies.
    Director::getInstance()->setRenderer(r);
    r->setFramePixelSize(kSide, kSide);
    auto* root = Node::create();

    // The largest index is 63, and 63 * 4 = 252 still fits in a byte.
    auto* gradient = gltest::makeTexture(64, 64, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 128, 255);
    });
    // No analytic probe lands on this sprite; its rotated edges and its fading are checked only by
    // comparing whole pictures.
    auto* a = place(root, gradient, 56, 200);
    a->setRotation(30);
    a->setScale(1.1f, 0.9f);
    a->setOpacity(200);

    auto* tinted = place(root, gltest::solidTexture(40, 40, Color4B::WHITE), 190, 200);
    tinted->setColor(Color3B(kTint.r, kTint.g, kTint.b));

    // The quads are 60 wide, so they cover x from 10 to 70 and from 40 to 100. A probe at 20 sees
    // one of them and a probe at 55 sees both.
    for (float x : {40.0f, 70.0f}) {
        auto* s = place(root, gltest::solidTexture(60, 60, kAdd), x, 60);
        s->setBlendFunc(BlendFunc::ADDITIVE);
    }

    auto* circle = Sprite::createWithTexture(gltest::makeTexture(64, 64, [](int x, int y) {
        const float dx = x + 0.5f - 32, dy = y + 0.5f - 32;
        return Color4B(255, 255, 255, dx * dx + dy * dy <= 28 * 28 ? 255 : 0);
    }));
    circle->setPosition(190, 70);
    auto* clip = ClippingNode::create(circle);
    // The shade is drawn where the stencil is absent, so the circle becomes a hole in it.
    clip->setInverted(true);
    // Drops the circle texture's transparent corners from the stencil; otherwise the hole would be
    // the full 64x64 square.
    clip->setAlphaThreshold(0.1f);
    auto* shade = LayerColor::create(kShade, 120, 120);
    // A layer is placed by its lower-left corner, so the shade covers x from 130 to 250 and y from
    // 10 to 130, with the circle in the middle.
    shade->setPosition(130, 10);
    clip->addChild(shade);
    root->addChild(clip);

    auto* rt = RenderTexture::create(64, 64);
    rt->beginWithClear(0, 0, 0, 0);
    auto* top = LayerColor::create(Color4B(0, 0, 255, 255), 64, 32);
    top->setPosition(0, 32);
    auto* bottom = LayerColor::create(Color4B(255, 255, 0, 255), 64, 32);
    // These layers have no parent, so they are visited by hand between begin and end, with the
    // renderer that is current for the texture.
    top->visit(RenderTexture::getCurrentRenderer(), AffineTransform::IDENTITY, 255);
    bottom->visit(RenderTexture::getCurrentRenderer(), AffineTransform::IDENTITY, 255);
    rt->end();
    auto* back = Sprite::createWithTexture(rt->getTexture());
    // The flip puts blue in the upper half, y from 128 to 160; without it the two render texture
    // probes would find each other's colour.
    back->setFlippedY(true);
    back->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    back->setPosition(96, 128);
    root->addChild(back);

    place(root, gltest::solidTexture(8, 8, Color4B::WHITE), 4, kSide - 4);

    r->beginFrame(Size(kSide, kSide), Color4B::TRANSPARENT);
    root->visit(r, AffineTransform::IDENTITY, 255);
    r->endFrame();
    Picture p;
    // An ASSERT cannot be used in a function that returns a value. After a failed read the size
    // checks on the picture stop the probes.
    EXPECT_TRUE(r->readFrame(p.px, p.width, p.height));
    return p;
}

// Values that follow from the scene's numbers, so a wrong renderer fails even when the golden
// picture is recorded again.
void expectAnalyticProbes(const Picture& p) {
    // The sizes come first because reading a pixel does no bounds check, and a failed ASSERT
    // leaves this function before the first read.
    ASSERT_EQ(p.width, kSide);
    ASSERT_EQ(p.height, kSide);
    EXPECT_TRUE(near(p.at(20, 60), kAdd)) << "one additive quad";
    EXPECT_TRUE(near(p.at(55, 60), Color4B(200, 120, 40, 255))) << "additive overlap adds";
    EXPECT_TRUE(near(p.at(190, 70), Color4B::TRANSPARENT, 0)) << "inside the stencil hole";
    // The alpha must arrive as 240 over the empty frame. Blending that multiplied alpha by itself
    // would leave about 240 * 240 / 255 = 226.
    EXPECT_TRUE(near(p.at(140, 20), kShade)) << "outside the hole, under the shade";
    EXPECT_TRUE(near(p.at(190, 200), kTint)) << "tinted white";
    EXPECT_TRUE(near(p.at(110, 150), Color4B(0, 0, 255, 255))) << "render texture, upper half";
    EXPECT_TRUE(near(p.at(110, 106), Color4B(255, 255, 0, 255))) << "render texture, lower half";
    // This row is counted from the top, so together with the next check it catches a frame that
    // was read back upside down.
    EXPECT_TRUE(near(p.atRow(2, 2), Color4B::WHITE)) << "the top-left marker is in the first rows";
    EXPECT_TRUE(near(p.atRow(2, kSide - 3), Color4B::TRANSPARENT, 0)) << "nothing at the bottom-left";
}

struct Difference {
    // Averaged over every byte, alpha included, on the 0 to 255 scale.
    double mean = 0;
    double farFraction = 0;  // pixels with a channel more than 8 away
};

Difference compare(const Picture& a, const Picture& b) {
    Difference d;
    // Pictures that cannot be compared get the worst possible score, so they fail any limit; this
    // also keeps the loop in range and avoids dividing by zero.
    if (a.px.size() != b.px.size() || a.px.empty()) return {255, 1};
    size_t far = 0;
    double sum = 0;
    for (size_t i = 0; i < a.px.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c) {
            const int diff = std::abs(int(a.px[i + c]) - int(b.px[i + c]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        // A pixel counts once, by its worst channel, however many of its channels are off.
        if (worst > 8) ++far;
    }
    d.mean = sum / static_cast<double>(a.px.size());
    d.farFraction = static_cast<double>(far) / static_cast<double>(a.px.size() / 4);
    return d;
}

// Edges of rotated quads may land on the other side of a pixel centre; the rest must agree.
void expectAlike(const Picture& got, const Picture& want, const char* what) {
    const Difference d = compare(got, want);
    EXPECT_LT(d.mean, 1.0) << what;
    // For the 256x256 scene, 0.005 of 65536 pixels allows at most 327 to be far off.
    EXPECT_LT(d.farFraction, 0.005) << what;
}

std::string goldenPath() {
    return (std::filesystem::path(GLIM_SOURCE_DIR) / "tests" / "golden" / "render_scene.png").string();
}

class GlRendererTest : public gltest::GlFixture {};
// Uses the plain engine fixture, so these tests also run on machines where the GL tests are
// skipped.
class SoftRendererTest : public testing_support::EngineFixture {};

TEST_F(GlRendererTest, GoldenSceneMatchesThePictureAndTheProbes) {
    const Picture p = drawGoldenScene(gl);
    expectAnalyticProbes(p);

    const std::string path = goldenPath();
    // Only the presence of the variable matters, not its value. After recording, the test goes on
    // to load the new file and compare with it, which checks that saving and loading keep the
    // pixels.
    if (std::getenv("GLIM_RECORD_GOLDEN")) {
        Image out;
        ASSERT_TRUE(out.initWithRawData(p.px.data(), p.width, p.height));
        ASSERT_TRUE(out.saveToFile(path, false));
    }
    Image golden;
    ASSERT_TRUE(golden.initWithImageFile(path)) << "record it with GLIM_RECORD_GOLDEN=1: " << path;
    Picture want;
    want.width = golden.getWidth();
    want.height = golden.getHeight();
    want.px.assign(golden.getData(), golden.getData() + golden.getDataLen());
    expectAlike(p, want, "GL frame against the golden picture");
}

TEST_F(SoftRendererTest, GoldenSceneProbesHoldOnTheCpu) {
    SoftRenderer soft;
    expectAnalyticProbes(drawGoldenScene(&soft));
    // The compositor is a local, so the director has to let go of it before the scope ends.
    Director::getInstance()->setRenderer(nullptr);
}

// Each bad number must end in an untouched frame, not in a crash or stray pixels. The 3e38 case is
// finite but far beyond what an int pixel coordinate can hold.
TEST_F(SoftRendererTest, QuadsWithUnusableNumbersDrawNothing) {
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        AffineTransform transform;
        Rect texRect;
    } cases[] = {
        {"not a number", AffineTransform::scaling(nan, 1), Rect(0, 0, 4, 4)},
        {"far away", AffineTransform::translation(3e38f, -3e38f), Rect(0, 0, 4, 4)},
        {"flattened", AffineTransform::scaling(0, 1), Rect(0, 0, 4, 4)},
        {"texture rect not a number", AffineTransform::IDENTITY, Rect(nan, 0, 4, 4)},
    };
    SoftRenderer soft;
    soft.setFramePixelSize(8, 8);
    auto* t = gltest::solidTexture(4, 4, Color4B::WHITE);
    for (const Case& c : cases) {
        soft.beginFrame(Size(8, 8), Color4B::TRANSPARENT);
        DrawQuad q;
        q.texture = t;
        q.texRect = c.texRect;
        // With a usable transform this quad would fill the whole frame, so anything drawn by
        // mistake has room to show.
        q.size = Size(8, 8);
        q.transform = c.transform;
        soft.drawQuad(q);
        Picture p;
        ASSERT_TRUE(soft.readFrame(p.px, p.width, p.height));
        // An untouched transparent frame is 8 * 8 * 4 = 256 zero bytes, so the count covers alpha
        // as well as colour.
        EXPECT_EQ(std::count(p.px.begin(), p.px.end(), 0), 8 * 8 * 4) << c.name;
    }
}

TEST_F(GlRendererTest, CpuCompositorAgreesWithGl) {
    const Picture onGl = drawGoldenScene(gl);
    SoftRenderer soft;
    const Picture onCpu = drawGoldenScene(&soft);
    // Puts the shared GL renderer back before the local compositor is destroyed.
    Director::getInstance()->setRenderer(gl);
    expectAlike(onCpu, onGl, "CPU compositor against GL");
}

// A picture of one texture drawn under one transform, on a transparent frame.
Picture drawOne(Renderer* r, Texture2D* t, const AffineTransform& m, const Size& size, int side = 64) {
    r->setFramePixelSize(side, side);
    r->beginFrame(Size(static_cast<float>(side), static_cast<float>(side)), Color4B::TRANSPARENT);
    DrawQuad q;
    q.texture = t;
    // The whole texture is used, so the quad's size alone sets the scale: an 8x8 texture drawn at
    // 64x64 is enlarged eight times.
    q.texRect = Rect(Vec2::ZERO, t->getContentSize());
    q.size = size;
    q.transform = m;
    r->drawQuad(q);
    r->endFrame();
    Picture p;
    r->readFrame(p.px, p.width, p.height);
    return p;
}

TEST_F(GlRendererTest, ChangedPixelsAreUploadedAgain) {
    // The red draw makes the renderer upload the texture once. Without it the blue draw would be
    // the first upload and would not show that a change is noticed.
    auto* t = gltest::solidTexture(8, 8, Color4B(255, 0, 0, 255));
    EXPECT_TRUE(
        near(drawOne(gl, t, AffineTransform::IDENTITY, Size(64, 64)).at(32, 32), Color4B(255, 0, 0, 255)));
    std::vector<uint8_t> blue(8 * 8 * 4);
    // Sets the third and fourth byte of each pixel, blue and alpha; red and green stay at the
    // vector's zero.
    for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    t->updatePixels(blue.data(), 8, 8);
    EXPECT_TRUE(
        near(drawOne(gl, t, AffineTransform::IDENTITY, Size(64, 64)).at(32, 32), Color4B(0, 0, 255, 255)));
}

TEST_F(GlRendererTest, PicturesFromFilesLetTheirPixelsGoOnceUploaded) {
    auto* pixels = gltest::makeTexture(16, 16, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16), 200,
                       (x + y) % 2 ? 255 : 100);
    });
    const PixelBuffer& rgba = pixels->getPixels();
    Image image;
    ASSERT_TRUE(image.initWithRawData(rgba.data(), 16, 16));
    const std::string path = makeTempDir("upload") + "/picture.png";
    ASSERT_TRUE(image.saveToFile(path, false));
    const Picture want = drawOne(gl, pixels, AffineTransform::IDENTITY, Size(64, 64));
    auto* cache = TextureCache::getInstance();
    for (bool onFirstUse : {false, true}) {
        SCOPED_TRACE(onFirstUse ? "decoded on first use" : "decoded when added");
        cache->setDecodeOnFirstUse(onFirstUse);
        Texture2D* t = cache->addImage(path);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->hasPixelsInMemory(), !onFirstUse);
        EXPECT_EQ(drawOne(gl, t, AffineTransform::IDENTITY, Size(64, 64)).px, want.px);
        EXPECT_FALSE(t->hasPixelsInMemory()) << "GL holds the picture";
        // Read by the game: decoded again and kept, through later uploads too.
        EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), t->getPixels().begin(), t->getPixels().end()));
        t->setAntiAliasTexParameters();
        EXPECT_EQ(drawOne(gl, t, AffineTransform::IDENTITY, Size(64, 64)).px, want.px);
        EXPECT_TRUE(t->hasPixelsInMemory());
        cache->removeTexture(t);
    }
    cache->setDecodeOnFirstUse(false);
}

TEST_F(GlRendererTest, MinifiedPicturesUseTheirMipmaps) {
    // One-pixel checks shrunk eightfold: the mipmaps average them to grey; a missing mipmap
    // chain would sample black (an incomplete texture) or alias to black and white.
    auto* checks = gltest::makeTexture(
        256, 256, [](int x, int y) { return ((x + y) % 2) ? Color4B::WHITE : Color4B(0, 0, 0, 255); });
    checks->generateMipmap();
    checks->setTexParameters({0x2703 /*LINEAR_MIPMAP_LINEAR*/, 0x2601, 0x812F, 0x812F});
    const Picture p = drawOne(gl, checks, AffineTransform::IDENTITY, Size(32, 32));
    // Half the checks are 255 and half are 0, so the average is 127.5. The tolerance of 12 leaves
    // room for rounding between levels yet still rejects black and white.
    for (float x : {4.0f, 16.0f, 28.0f})
        for (float y : {4.0f, 16.0f, 28.0f}) EXPECT_TRUE(near(p.at(x, y), Color4B(128, 128, 128, 255), 12));

    // A mipmap filter on a texture without mipmaps still draws its picture.
    auto* plain = gltest::solidTexture(64, 64, Color4B(0, 255, 0, 255));
    plain->setTexParameters({0x2703, 0x2601, 0x812F, 0x812F});
    EXPECT_TRUE(near(drawOne(gl, plain, AffineTransform::IDENTITY, Size(32, 32)).at(16, 16),
                     Color4B(0, 255, 0, 255)));
}

TEST_F(GlRendererTest, FrameHasThePixelSizeAndScalesTheDesign) {
    // Design 64x64 drawn into a 32x32 frame: a quad over the left half covers the left 16 pixels.
    auto* t = gltest::solidTexture(4, 4, Color4B::WHITE);
    // The size stays on the shared renderer after this test; the GL fixture sets it back to 0, 0
    // before the next one.
    gl->setFramePixelSize(32, 32);
    gl->beginFrame(Size(64, 64), Color4B::BLACK);
    DrawQuad q;
    q.texture = t;
    q.texRect = Rect(0, 0, 4, 4);
    q.size = Size(32, 64);
    gl->drawQuad(q);
    gl->endFrame();
    Picture p;
    ASSERT_TRUE(gl->readFrame(p.px, p.width, p.height));
    ASSERT_EQ(p.width, 32);
    ASSERT_EQ(p.height, 32);
    // The quad's edge falls at 32 * 32 / 64 = 16, exactly between two pixels. Column 15 must be
    // fully white and column 16 fully black, hence no tolerance.
    EXPECT_TRUE(near(p.atRow(15, 16), Color4B::WHITE, 0));
    EXPECT_TRUE(near(p.atRow(16, 16), Color4B::BLACK, 0));
}

class RendererFactoryTest : public testing_support::EngineFixture {};

TEST_F(RendererFactoryTest, MakesEachBackendAndFallsBackToNull) {
    EXPECT_STREQ(createRenderer("null")->getName(), "null");
    EXPECT_STREQ(createRenderer("soft")->getName(), "soft");
    // Clears the log so that the count below concerns only the unknown name.
    logLines.clear();
    // An unknown name still yields a usable renderer object, the null one, plus one log line that
    // names what was asked for.
    auto unknown = createRenderer("vulkan");
    EXPECT_STREQ(unknown->getName(), "null");
    EXPECT_EQ(countLogged("vulkan"), 1);
}

}  // namespace

namespace {

// A frame of quads and clips, drawn straight at the renderer.
struct Step {
    enum Kind { Quad, Mask, Content, End } kind = Quad;
    Texture2D* texture = nullptr;
    Rect box;
    Color4B color = Color4B::WHITE;
    BlendFunc blend;
    float rotation = 0;
    float threshold = 0.5f;  // a mask's alpha test
    Rect texRect;            // the whole texture when empty
    bool flipX = false, flipY = false;
};

Picture drawSteps(GlRenderer* r, const std::vector<Step>& steps) {
    r->beginFrame(Size(64, 64), Color4B(10, 20, 30, 255));
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::Mask:
                r->beginClipMask(false, s.threshold);
                continue;
            case Step::Content:
                r->beginClipContent();
                continue;
            case Step::End:
                r->endClip();
                continue;
            case Step::Quad:
                break;
        }
        DrawQuad q;
        q.texture = s.texture;
        if (s.texture)
            q.texRect = s.texRect.size.width > 0
                            ? s.texRect
                            : Rect(0, 0, s.texture->getPixelsWide(), s.texture->getPixelsHigh());
        q.flipX = s.flipX;
        q.flipY = s.flipY;
        q.size = s.box.size;
        q.transform = AffineTransform::translation(s.box.origin.x, s.box.origin.y) *
                      AffineTransform::rotationDegrees(s.rotation);
        q.color = s.color;
        q.blend = s.blend;
        r->drawQuad(q);
    }
    r->endFrame();
    Picture p;
    r->readFrame(p.px, p.width, p.height);
    return p;
}

Step quad(Texture2D* t, const Rect& box, Color4B color = Color4B::WHITE, BlendFunc blend = BlendFunc(),
          float rotation = 0) {
    Step s;
    s.texture = t;
    s.box = box;
    s.color = color;
    s.blend = blend;
    s.rotation = rotation;
    return s;
}

Step clipStep(Step::Kind kind) {
    Step s;
    s.kind = kind;
    return s;
}

struct KeptBaseOff {
    explicit KeptBaseOff(GlRenderer* r) : gl(r) { gl->setKeepBase(false); }
    ~KeptBaseOff() { gl->setKeepBase(true); }
    GlRenderer* gl;
};

}  // namespace

// What cannot be seen is skipped, and the picture stays the same to the byte.
TEST_F(GlRendererTest, HiddenQuadsAreSkippedWithTheSamePixels) {
    const KeptBaseOff baseOff(gl);  // what skipping alone draws
    auto* opaque = gltest::solidTexture(8, 8, Color4B(200, 40, 40, 255));
    auto* holed = gltest::makeTexture(
        8, 8, [](int x, int) { return x < 4 ? Color4B(0, 200, 0, 255) : Color4B(0, 0, 0, 0); });
    auto* glass = gltest::solidTexture(8, 8, Color4B(0, 0, 255, 128));
    const Step under = quad(glass, Rect(10, 10, 20, 20));
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int skipped;
    };
    const Case cases[] = {
        {"under an opaque picture", {under, quad(opaque, Rect(0, 0, 64, 64))}, 1},
        {"under two opaque halves",
         {under, quad(opaque, Rect(0, 0, 64, 20)), quad(nullptr, Rect(0, 20, 64, 44), Color4B(9, 9, 9, 255))},
         1},
        {"at opacity 0", {quad(glass, Rect(5, 5, 40, 40), Color4B(255, 255, 255, 0))}, 1},
        {"off the frame", {quad(opaque, Rect(70, 10, 20, 20)), quad(opaque, Rect(-30, -30, 20, 20))}, 2},
        {"over a gap, seen", {under, quad(opaque, Rect(0, 0, 64, 15)), quad(opaque, Rect(0, 16, 64, 48))}, 0},
        {"under a picture with a hole, seen", {under, quad(holed, Rect(0, 0, 64, 64))}, 0},
        {"under a see-through tint, seen",
         {under, quad(opaque, Rect(0, 0, 64, 64), Color4B(255, 255, 255, 254))},
         0},
        {"under a turned picture, seen",
         {under, quad(opaque, Rect(32, -20, 100, 100), Color4B::WHITE, BlendFunc(), 45)},
         0},
        {"under additive light, seen",
         {under, quad(opaque, Rect(0, 0, 64, 64), Color4B::WHITE, BlendFunc::ADDITIVE)},
         0},
        {"a clip's mask at opacity 0 still clips",
         {clipStep(Step::Mask), quad(holed, Rect(0, 0, 64, 64), Color4B(255, 255, 255, 0)),
          clipStep(Step::Content), quad(opaque, Rect(0, 0, 64, 64)), clipStep(Step::End)},
         0},
        {"clipped content covers nothing",
         {under, clipStep(Step::Mask), quad(holed, Rect(0, 0, 64, 64)), clipStep(Step::Content),
          quad(opaque, Rect(0, 0, 64, 64)), clipStep(Step::End)},
         0},
        {"clipped content under an opaque picture",
         {clipStep(Step::Mask), quad(holed, Rect(0, 0, 64, 64)), clipStep(Step::Content), under,
          clipStep(Step::End), quad(opaque, Rect(0, 0, 64, 64))},
         1},
    };
    for (const Case& c : cases) {
        gl->setSkipHidden(false);
        const Picture all = drawSteps(gl, c.steps);
        gl->setSkipHidden(true);
        const uint64_t before = gl->getSkippedQuadCount();
        const Picture seen = drawSteps(gl, c.steps);
        EXPECT_EQ(static_cast<int>(gl->getSkippedQuadCount() - before), c.skipped) << c.what;
        EXPECT_TRUE(all.px == seen.px) << c.what << ": the pictures differ";
    }
}

// The cover is the frames of pixels the frame's quads fill, on the frame only, before and after
// skipping; with skipping off every quad is drawn.
TEST_F(GlRendererTest, CoverCountsTheFrameShareOfQuadsBeforeAndAfterSkipping) {
    const KeptBaseOff baseOff(gl);  // what skipping alone draws
    auto* opaque = gltest::solidTexture(8, 8, Color4B(200, 40, 40, 255));
    auto* glass = gltest::solidTexture(8, 8, Color4B(0, 0, 255, 128));
    struct Case {
        const char* what;
        std::vector<Step> steps;
        double all, drawn;
    };
    const Case cases[] = {
        {"half a frame under a whole opaque one",
         {quad(glass, Rect(0, 0, 64, 32)), quad(opaque, Rect(0, 0, 64, 64))},
         1.5,
         1.0},
        {"half of it off the frame", {quad(glass, Rect(32, 0, 64, 64))}, 0.5, 0.5},
        {"wholly off the frame", {quad(glass, Rect(70, 0, 10, 10))}, 0, 0},
        {"turned, its own area",
         {quad(glass, Rect(24, 24, 16, 16), Color4B::WHITE, BlendFunc(), 45)},
         0.0625,
         0.0625},
        {"clip mask and content",
         {clipStep(Step::Mask), quad(glass, Rect(0, 0, 32, 64)), clipStep(Step::Content),
          quad(glass, Rect(0, 0, 64, 64)), clipStep(Step::End)},
         1.5,
         1.5},
    };
    for (const Case& c : cases)
        for (bool skip : {true, false}) {
            gl->setSkipHidden(skip);
            const double all = gl->getCoverAll(), drawn = gl->getCoverDrawn();
            drawSteps(gl, c.steps);
            EXPECT_NEAR(gl->getCoverAll() - all, c.all, 1e-3) << c.what << (skip ? "" : ", skipping off");
            EXPECT_NEAR(gl->getCoverDrawn() - drawn, skip ? c.drawn : c.all, 1e-3)
                << c.what << (skip ? "" : ", skipping off");
        }
    gl->setSkipHidden(true);
}

// A picture is drawn only where it has ink and where no opaque quad drawn later hides it, with the
// same pixels: the cover drawn shows the part left out.
TEST_F(GlRendererTest, QuadsAreDrawnOnlyWhereTheyCanChangeAPixel) {
    const KeptBaseOff baseOff(gl);  // what skipping alone draws
    auto* back = gltest::solidTexture(8, 8, Color4B(30, 160, 90, 255));
    auto* opaque = gltest::solidTexture(8, 8, Color4B(200, 40, 40, 255));
    auto* glass = gltest::solidTexture(8, 8, Color4B(0, 0, 255, 128));
    // Ink in the rows from `from` down, a colour of its own in each texel; a colour without alpha above.
    auto inked = [](int size, int from) {
        Texture2D* t = gltest::makeTexture(size, size, [=](int x, int y) {
            return y >= from ? Color4B(40 + x * 3, 250 - y * 3, 90, 160 + x) : Color4B(250, 200, 10, 0);
        });
        t->setPath("ink.png");  // ink is looked for in pictures from files
        return t;
    };
    Texture2D* half = inked(64, 32);
    Texture2D* small = inked(8, 4);
    Texture2D* none = inked(8, 8);
    // Solid inside [from, to) in both directions, see-through around it.
    auto softEdged = [](int size, int from, int to) {
        Texture2D* t = gltest::makeTexture(size, size, [=](int x, int y) {
            const bool solid = x >= from && x < to && y >= from && y < to;
            return Color4B(200 - x * 2, 60 + y * 3, 120, solid ? 255 : 90 + x + y);
        });
        t->setPath("soft.png");
        return t;
    };
    Texture2D* soft = softEdged(64, 18, 46);      // the solid part less two texels: 24 square
    Texture2D* smallSoft = softEdged(16, 4, 12);  // 4 texels square less the filter's: 16 points
    const Step ground = quad(back, Rect(0, 0, 64, 64));
    Step flipped = quad(half, Rect(4, 2, 50, 58));
    flipped.texRect = Rect(8, 20, 40, 40);
    flipped.flipX = flipped.flipY = true;
    Step wholeMask = clipStep(Step::Mask);
    wholeMask.threshold = 1;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        double drawn;  // frames of pixels drawn: the ink grows by two texels for filtering
    };
    const Case cases[] = {
        {"inked in its lower half", {ground, quad(half, Rect(0, 0, 64, 64))}, 1.0 + 34.0 / 64},
        {"scaled up and filtered", {ground, quad(small, Rect(0, 0, 64, 64))}, 1.0 + 48.0 / 64},
        {"a flipped part of the picture", {ground, flipped}, 1.0 + 50 * 58 * 0.75 / 4096},
        {"added as it is, its colour without alpha counts",
         {ground, quad(half, Rect(0, 0, 64, 64), Color4B::WHITE, BlendFunc{blend::ONE, blend::ONE})},
         2.0},
        {"no ink at all", {ground, quad(none, Rect(0, 0, 64, 64))}, 1.0},
        {"around an opaque picture",
         {quad(glass, Rect(0, 0, 64, 64)), quad(opaque, Rect(16, 16, 32, 32))},
         1.0},
        {"around one off the pixel edges",
         {quad(glass, Rect(0, 0, 64, 64)), quad(opaque, Rect(16.57f, 16.57f, 31, 31))},
         1.0},
        {"a clip's mask, drawn whole without an alpha test",
         {ground, wholeMask, quad(none, Rect(0, 0, 32, 64)), clipStep(Step::Content),
          quad(glass, Rect(0, 0, 64, 64)), clipStep(Step::End)},
         2.5},
        {"under the solid part of a picture with soft edges",
         {quad(glass, Rect(0, 0, 64, 64)), quad(soft, Rect(0, 0, 64, 64))},
         (4096.0 - 24 * 24) / 4096 + 1.0},
        {"under the solid part of one scaled up and filtered",
         {quad(glass, Rect(0, 0, 64, 64)), quad(smallSoft, Rect(0, 0, 64, 64))},
         (4096.0 - 16 * 16) / 4096 + 1.0},
        {"under opaque pictures and with ink",
         {ground, quad(half, Rect(0, 0, 64, 64)), quad(opaque, Rect(0, 0, 64, 20))},
         (44.0 + 14 + 20) / 64},
    };
    for (const Case& c : cases) {
        gl->setSkipHidden(false);
        const Picture all = drawSteps(gl, c.steps);
        gl->setSkipHidden(true);
        const double before = gl->getCoverDrawn();
        const Picture seen = drawSteps(gl, c.steps);
        EXPECT_NEAR(gl->getCoverDrawn() - before, c.drawn, 0.02) << c.what;
        EXPECT_TRUE(all.px == seen.px) << c.what << ": the pictures differ";
    }
}

// The first draws of frames that repeat them are drawn once, kept, and copied in: with the same
// pixels, and only while they leave the same pixels.
TEST_F(GlRendererTest, FramesStartFromTheDrawsTheyRepeat) {
    auto* opaque = gltest::solidTexture(8, 8, Color4B(200, 40, 40, 255));
    auto* glass = gltest::solidTexture(8, 8, Color4B(0, 0, 255, 128));
    auto* holed = gltest::makeTexture(
        8, 8, [](int x, int) { return x < 4 ? Color4B(0, 200, 0, 255) : Color4B(0, 0, 0, 0); });
    const Step ground = quad(glass, Rect(0, 0, 64, 64)), bar = quad(glass, Rect(0, 20, 64, 16));
    auto mover = [&](float x) { return quad(glass, Rect(x, 40, 12, 12), Color4B(255, 90, 90, 200)); };
    // Frames of a moving quad over the same two, then one that differs from them as the case says.
    auto moving = [&](std::vector<Step> first, size_t at) {
        std::vector<std::vector<Step>> frames(2, first);
        frames[1][at] = mover(4);
        return frames;
    };
    const std::vector<Step> start = {ground, bar, mover(0)};
    std::vector<Step> barMoved = start;
    barMoved[1].box.origin.y = 22;
    // Under an opaque band, a picture that moves and stays hidden, or comes out.
    const std::vector<Step> banded = {ground, quad(glass, Rect(10, 4, 12, 12)),
                                      quad(opaque, Rect(0, 0, 64, 24)), mover(0)};
    std::vector<Step> stillHidden = banded, cameOut = banded;
    stillHidden[1].box.origin.x = 30;
    stillHidden[3] = mover(8);
    cameOut[1].box.origin.y = 30;
    const std::vector<Step> clipped = {ground,
                                       bar,
                                       clipStep(Step::Mask),
                                       quad(holed, Rect(0, 0, 64, 64)),
                                       clipStep(Step::Content),
                                       mover(20),
                                       clipStep(Step::End)};
    struct Case {
        const char* what;
        std::vector<std::vector<Step>> frames;
        std::vector<Step> last;
        int fromBase;         // whether the last frame started from the kept draws
        bool window = false;  // drawn as the window draws: where it changed
    };
    const Case cases[] = {
        {"the quad after them moved again", moving(start, 2), {ground, bar, mover(8)}, 1},
        {"one of them moved", moving(start, 2), barMoved, 0},
        {"a frame shorter than they are", moving(start, 2), {ground}, 0},
        {"one hidden among them moved and is still hidden", moving(banded, 3), stillHidden, 1},
        {"one hidden among them came out", moving(banded, 3), cameOut, 0},
        {"a clip after them", moving(start, 2), clipped, 1},
        {"the same frame again and again", {start, start}, start, 1},
        {"too few pixels to be worth keeping", moving({bar, mover(0)}, 1), {bar, mover(8)}, 0},
        {"in the window, where the quad after them moved",
         moving(start, 2),
         {ground, bar, mover(8)},
         1,
         true},
    };
    for (const Case& c : cases) {
        gl->setSkipHidden(false);
        const Picture whole = drawSteps(gl, c.last);
        gl->setSkipHidden(true);
        gl->setIncremental(c.window);
        drawSteps(gl, {mover(50)});  // nothing kept from the case before
        for (const std::vector<Step>& frame : c.frames) drawSteps(gl, frame);
        const uint64_t fromBase = gl->getBaseFrameCount(), partial = gl->getPartialFrameCount();
        const Picture drawn = drawSteps(gl, c.last);
        EXPECT_EQ(static_cast<int>(gl->getBaseFrameCount() - fromBase), c.fromBase) << c.what;
        EXPECT_EQ(gl->getPartialFrameCount() - partial, c.window ? 1u : 0u) << c.what;
        EXPECT_TRUE(whole.px == drawn.px) << c.what << ": the pictures differ";
    }
    gl->setIncremental(false);
}

// A window redraws only what changed: the kept frame plus the changed area gives the picture a
// whole redraw gives, to the byte; an unchanged frame is not drawn at all.
TEST_F(GlRendererTest, IncrementalFramesMatchWholeRedraws) {
    const KeptBaseOff baseOff(gl);  // the areas' own draws
    auto* opaque = gltest::solidTexture(8, 8, Color4B(200, 40, 40, 255));
    auto* glass = gltest::solidTexture(8, 8, Color4B(0, 0, 255, 128));
    auto* holed = gltest::makeTexture(
        8, 8, [](int x, int) { return x < 4 ? Color4B(0, 200, 0, 255) : Color4B(0, 0, 0, 0); });
    const std::vector<Step> base = {quad(opaque, Rect(0, 0, 64, 32)), quad(glass, Rect(10, 10, 20, 20)),
                                    quad(glass, Rect(40, 40, 10, 10))};
    std::vector<Step> moved = base;
    moved[1].box.origin = Rect(13, 11, 20, 20).origin;
    std::vector<Step> added = base;
    added.insert(added.begin() + 2, quad(glass, Rect(30, 5, 9, 9), Color4B(255, 0, 0, 200)));
    std::vector<Step> clipped = base;
    clipped.insert(clipped.begin(),
                   {clipStep(Step::Mask), quad(holed, Rect(0, 0, 64, 64)), clipStep(Step::Content),
                    quad(opaque, Rect(5, 5, 50, 50)), clipStep(Step::End)});
    std::vector<Step> clipMoved = clipped;
    clipMoved[3].box.origin = Rect(7, 5, 50, 50).origin;
    // A picture drawn in pieces, where it has ink and around an opaque one, inside the changed area.
    Texture2D* inked = gltest::makeTexture(
        64, 64, [](int x, int y) { return y >= 24 ? Color4B(90, 30 + x, 200, 150) : Color4B(0, 0, 0, 0); });
    inked->setPath("ink.png");
    const std::vector<Step> layered = {quad(inked, Rect(0, 0, 64, 64)), quad(opaque, Rect(20, 10, 24, 24)),
                                       quad(glass, Rect(40, 30, 10, 10))};
    std::vector<Step> layeredMoved = layered;
    layeredMoved[2].box.origin = Rect(30, 26, 10, 10).origin;
    // Quads apart on a ground, one off the frame, a see-through bar over two of them: some of
    // them change, or the ground does.
    const Color4B tint(255, 120, 120, 255);
    const std::vector<Step> apart = {quad(opaque, Rect(0, 0, 64, 64)),  quad(glass, Rect(0, 0, 16, 16)),
                                     quad(glass, Rect(24, 24, 16, 16)), quad(glass, Rect(48, 0, 16, 16)),
                                     quad(glass, Rect(70, 40, 10, 10)), quad(glass, Rect(0, 4, 64, 8))};
    // Two see-through bars crossing in an L: their boxes meet in a corner, far from one box.
    const std::vector<Step> crossing = {quad(opaque, Rect(0, 0, 64, 64)), quad(glass, Rect(0, 0, 40, 10)),
                                        quad(glass, Rect(30, 0, 10, 40))};
    std::vector<Step> crossingTinted = crossing;
    crossingTinted[1].color = crossingTinted[2].color = tint;
    std::vector<Step> outerTinted = apart, tintedAndOffMoved = apart, groundTinted = apart;
    outerTinted[1].color = outerTinted[3].color = tint;
    tintedAndOffMoved[1].color = tint;
    tintedAndOffMoved[4].box.origin.x = 90;
    groundTinted[0].color = Color4B(200, 255, 200, 255);
    struct Case {
        const char* what;
        const std::vector<Step>& before;
        const std::vector<Step>& after;
        int unchanged, partial;
        double drawn = -1;  // frames of pixels drawn, when checked
    };
    const Case cases[] = {
        {"the same frame again", base, base, 1, 0},
        {"a quad moved", base, moved, 0, 1},
        {"a quad added", base, added, 0, 1},
        {"a quad removed", added, base, 0, 1},
        {"clipped content moved: a whole redraw", clipped, clipMoved, 0, 0},
        {"a quad moved over a picture drawn in pieces", layered, layeredMoved, 0, 1},
        {"two changed around one that did not: their boxes alone", apart, outerTinted, 0, 1, 5 * 0.0625},
        {"one changed, one moved off the frame: the first alone", apart, tintedAndOffMoved, 0, 1,
         2.5 * 0.0625},
        {"most of the frame changed: a whole redraw", apart, groundTinted, 0, 0},
        {"two changed whose boxes meet: drawn once where they do", crossing, crossingTinted, 0, 1,
         (700.0 + 400 + 400) / 4096},
    };
    for (const Case& c : cases) {
        gl->setIncremental(false);
        const Picture whole = drawSteps(gl, c.after);
        gl->setIncremental(true);
        drawSteps(gl, c.before);
        const uint64_t unchanged = gl->getUnchangedFrameCount(), partial = gl->getPartialFrameCount();
        const double drawn = gl->getCoverDrawn();
        const Picture kept = drawSteps(gl, c.after);
        if (c.drawn >= 0) {
            EXPECT_NEAR(gl->getCoverDrawn() - drawn, c.drawn, 1e-3) << c.what;
        }
        EXPECT_EQ(static_cast<int>(gl->getUnchangedFrameCount() - unchanged), c.unchanged) << c.what;
        EXPECT_EQ(static_cast<int>(gl->getPartialFrameCount() - partial), c.partial) << c.what;
        EXPECT_TRUE(whole.px == kept.px) << c.what << ": the pictures differ";
    }
    gl->setIncremental(false);
}
