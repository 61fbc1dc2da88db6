// A GL renderer that starts at its first use keeps the render-target work asked of it before
// then, and makes it by GL once something needs those pixels.
#include <functional>
#include <string>
#include <vector>

#include "GlTestFixture.h"
#include "node/ClippingNode.h"
#include "node/Layer.h"
#include "node/Sprite.h"
#include "render/RenderTexture.h"

using namespace eng;

namespace {

class LazyGlTest : public testing_support::EngineFixture {};

Texture2D* gradient() {
    return gltest::makeTexture(32, 32, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), 90, (x + y) % 3 ? 255 : 128);
    });
}

// A target with one of each thing a render texture meets: a clear, a turned and enlarged
// picture, an inverted clip, and a nested render texture drawn back.
RenderTexture* drawTarget(Texture2D* picture) {
    auto* rt = RenderTexture::create(64, 64);
    rt->beginWithClear(0.1f, 0.2f, 0.3f, 0.4f);
    auto* sprite = Sprite::createWithTexture(picture);
    sprite->setPosition(30, 34);
    sprite->setRotation(20);
    sprite->setScale(1.7f);
    sprite->visit(RenderTexture::getCurrentRenderer(), AffineTransform::IDENTITY, 255);

    auto* hole = LayerColor::create(Color4B::WHITE, 20, 20);
    hole->setPosition(8, 8);
    auto* clip = ClippingNode::create(hole);
    clip->setInverted(true);
    clip->addChild(LayerColor::create(Color4B(0, 0, 0, 200), 40, 40));
    clip->visit(RenderTexture::getCurrentRenderer(), AffineTransform::IDENTITY, 255);

    auto* inner = RenderTexture::create(16, 16);
    inner->beginWithClear(1, 0, 0, 1);
    LayerColor::create(Color4B(0, 255, 0, 255), 8, 16)
        ->visit(RenderTexture::getCurrentRenderer(), AffineTransform::IDENTITY, 255);
    inner->end();
    inner->setPosition(52, 52);
    inner->visit(RenderTexture::getCurrentRenderer(), AffineTransform::IDENTITY, 255);
    rt->end();
    return rt;
}

std::vector<uint8_t> pixelsOf(const RenderTexture* rt) {
    const PixelBuffer& px = rt->getTexture()->getPixels();
    return std::vector<uint8_t>(px.begin(), px.end());
}

TEST_F(LazyGlTest, RenderTargetsWaitForGlAndGiveTheSamePixels) {
    if (gltest::sharedGlRendererMade()) GTEST_SKIP() << "needs a process without another GL context";
    struct Case {
        const char* what;
        std::function<void(GlRenderer&, Texture2D* picture, RenderTexture* target)> after;
        bool starts;  // GL starts for it, before the target's pixels are read
    };
    const std::vector<uint8_t> red(32 * 32 * 4, 255);
    const Case cases[] = {
        {"nothing", [](GlRenderer&, Texture2D*, RenderTexture*) {}, false},
        {"the target's sampling changes",
         [](GlRenderer&, Texture2D*, RenderTexture* rt) { rt->getTexture()->setAntiAliasTexParameters(); },
         false},
        {"the drawn picture's pixels change",
         [&](GlRenderer&, Texture2D* t, RenderTexture*) { t->updatePixels(red.data(), 32, 32); }, true},
        {"the drawn picture's sampling changes",
         [](GlRenderer&, Texture2D* t, RenderTexture*) { t->setAliasTexParameters(); }, true},
        {"a frame is drawn",
         [](GlRenderer& gl, Texture2D*, RenderTexture* rt) {
             gl.beginFrame(Size(64, 64), Color4B::TRANSPARENT);
             rt->getSprite()->visit(&gl, AffineTransform::IDENTITY, 255);
             gl.endFrame();
         },
         true},
    };
    Renderer* before = Director::getInstance()->getRenderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlRenderer gl;
        std::string error;
        ASSERT_TRUE(gl.initHeadless(error, true));
        gl.setFramePixelSize(64, 64);
        Director::getInstance()->setRenderer(&gl);
        Texture2D* picture = gradient();
        RenderTexture* deferred = drawTarget(picture);
        EXPECT_FALSE(gl.isStarted());
        c.after(gl, picture, deferred);
        EXPECT_EQ(gl.isStarted(), c.starts);
        const std::vector<uint8_t> got = pixelsOf(deferred);
        if (!gl.isStarted()) {
            Director::getInstance()->setRenderer(before);
            GTEST_SKIP() << "no OpenGL ES 3.0 context on this machine";
        }
        // The same draws with GL running.
        EXPECT_EQ(got, pixelsOf(drawTarget(gradient())));
        Director::getInstance()->setRenderer(before);
    }
}

TEST_F(LazyGlTest, TargetsRenderedAgainAndAgainStartGlInTheEnd) {
    if (gltest::sharedGlRendererMade()) GTEST_SKIP() << "needs a process without another GL context";
    std::string error;
    if (!GlRenderer().initHeadless(error)) GTEST_SKIP() << "no OpenGL ES 3.0 context: " << error;
    GlRenderer gl;
    ASSERT_TRUE(gl.initHeadless(error, true));
    Renderer* before = Director::getInstance()->getRenderer();
    Director::getInstance()->setRenderer(&gl);
    auto* rt = RenderTexture::create(8, 8);
    auto* dot = LayerColor::create(Color4B::WHITE, 2, 2);
    int renders = 0;
    for (; renders < 10000 && !gl.isStarted(); ++renders) {
        rt->beginWithClear(0, 0, 0, 0);
        dot->visit(RenderTexture::getCurrentRenderer(), AffineTransform::IDENTITY, 255);
        rt->end();
    }
    EXPECT_TRUE(gl.isStarted());
    EXPECT_GT(renders, 100);
    EXPECT_LT(renders, 10000);
    Director::getInstance()->setRenderer(before);
}

}  // namespace
