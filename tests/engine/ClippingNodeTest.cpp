#include <string>
#include <vector>

#include "GlTestFixture.h"
#include "action/ActionInterval.h"
#include "node/ClippingNode.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "render/RenderTexture.h"

using namespace eng;
using gltest::near;

namespace {

class ClippingNodeTest : public testing_support::EngineFixture {};

TEST_F(ClippingNodeTest, StencilIsNoChildButLivesWithTheClippingNode) {
    auto* scene = Scene::create();
    runScene(scene);
    auto* stencil = Sprite::create();
    int ticks = 0;
    // The count goes up about every 0.05 s while the stencil's actions run, so ticks shows whether
    // the stencil is live.
    stencil->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.05), CallFunc::create([&] { ++ticks; }))));
    auto* clip = ClippingNode::create(stencil);
    clip->retain();  // across the frames before it joins the scene
    EXPECT_EQ(clip->getChildrenCount(), 0u);
    EXPECT_EQ(stencil->getParent(), nullptr);

    frames(10);
    EXPECT_EQ(ticks, 0) << "the stencil waits for the clipping node to enter";
    scene->addChild(clip);
    clip->release();
    EXPECT_TRUE(stencil->isRunning());
    frames(10);
    EXPECT_GT(ticks, 0) << "its actions run while the clipping node runs";

    // A new stencil enters in the old one's place.
    auto* next = Sprite::create();
    // The clip lets go of the old stencil on the swap, yet the test still reads it and puts it
    // back, so it needs a reference of its own.
    RefGuard keepStencil(stencil);
    clip->setStencil(next);
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_TRUE(next->isRunning());
    clip->setStencil(stencil);

    clip->removeFromParent();  // with cleanup
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_EQ(stencil->getNumberOfRunningActions(), 0u) << "cleanup reaches the stencil";
}

// A 32x32 red layer clipped by a 16x16 stencil at the centre: an opaque disc of radius 5 in a
// faint ring (alpha 20, under 0.1) out to radius 7.
struct ClipCase {
    const char* name;
    bool inverted;
    bool stencilVisible;
    // Alpha cut-off for the stencil: 20/255 is about 0.078, so the ring fails at 0.1 and passes at
    // 0.05. At 1 the ring passes as well, so 1 does not demand full opacity.
    float threshold;
    Color4B centre, ring, outside;
};

const Color4B kRed(255, 0, 0, 255), kNone(0, 0, 0, 0);

const ClipCase kCases[] = {
    {"inside", false, true, 1, kRed, kRed, kNone},
    {"inverted", true, true, 1, kNone, kNone, kRed},
    {"threshold drops the faint ring", false, true, 0.1f, kRed, kNone, kNone},
    {"inverted threshold", true, true, 0.1f, kNone, kRed, kRed},
    {"low threshold keeps the ring", false, true, 0.05f, kRed, kRed, kNone},
    {"hidden stencil, inverted: no hole", true, false, 0.1f, kRed, kRed, kRed},
    {"hidden stencil: nothing shows", false, false, 1, kNone, kNone, kNone},
};

Texture2D* discTexture() {
    return gltest::makeTexture(16, 16, [](int x, int y) {
        // Distances are taken from pixel centres. The ring probe at (22, 16) falls on texel x 14,
        // where dx is 6.5 and dy is half a pixel; d2 is then 42.5, between 25 and 49, so alpha is
        // 20.
        const float dx = x + 0.5f - 8, dy = y + 0.5f - 8, d2 = dx * dx + dy * dy;
        return Color4B(255, 255, 255, d2 <= 25 ? 255 : d2 <= 49 ? 20 : 0);
    });
}

void visit(Node* n) {
    n->visit(RenderTexture::getCurrentRenderer(), AffineTransform::IDENTITY, 255);
}

Color4B storedAt(const Texture2D* t, int x, int row) {
    // Assumes a 32-pixel-wide texture with four bytes per pixel: (22, 16) starts at byte (16 * 32
    // + 22) * 4 = 2136. Row 0 is the bottom, matching node y.
    const uint8_t* p = &t->getPixels()[(static_cast<size_t>(row) * 32 + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

class ClippingPixelsTest : public testing_support::BackendFixture {};

INSTANTIATE_TEST_SUITE_P(Backends, ClippingPixelsTest, testing_support::kBackends,
                         testing_support::backendName);

TEST_P(ClippingPixelsTest, MaskFollowsInversionThresholdAndVisibility) {
    for (const ClipCase& c : kCases) {
        auto* stencil = Sprite::createWithTexture(discTexture());
        // Centred here, the 16-pixel stencil covers 8 to 24 on both axes, so the probe at (2, 2)
        // lies outside it.
        stencil->setPosition(16, 16);
        stencil->setVisible(c.stencilVisible);
        auto* clip = ClippingNode::create(stencil);
        clip->setInverted(c.inverted);
        clip->setAlphaThreshold(c.threshold);
        clip->addChild(LayerColor::create(kRed, 32, 32));
        auto* rt = RenderTexture::create(32, 32);
        rt->begin();
        visit(clip);
        rt->end();
        const Texture2D* t = rt->getTexture();
        EXPECT_TRUE(near(storedAt(t, 16, 16), c.centre, 0)) << c.name << ": centre";
        EXPECT_TRUE(near(storedAt(t, 22, 16), c.ring, 0)) << c.name << ": ring";
        EXPECT_TRUE(near(storedAt(t, 2, 2), c.outside, 0)) << c.name << ": outside";
    }
}

TEST_P(ClippingPixelsTest, NestedClipsIntersectAndTheOuterHoldsAfterTheInner) {
    // Outer: the left half; inner: the top half. The inner content shows only top-left; content
    // drawn after the inner clip is clipped by the outer one alone.
    auto* left = LayerColor::create(Color4B::WHITE, 16, 32);
    auto* outer = ClippingNode::create(left);
    auto* top = LayerColor::create(Color4B::WHITE, 32, 16);
    top->setPosition(0, 16);
    auto* inner = ClippingNode::create(top);
    inner->addChild(LayerColor::create(kRed, 32, 32));
    outer->addChild(inner);
    // The strip crosses both halves, so (28, 2) would turn blue if the inner clip lost the outer
    // mask, and (4, 2) would stay empty if the inner mask lingered.
    auto* after = LayerColor::create(Color4B(0, 0, 255, 255), 32, 8);
    outer->addChild(after);  // the bottom strip, drawn after the inner clip

    auto* rt = RenderTexture::create(32, 32);
    rt->begin();
    visit(outer);
    rt->end();
    const Texture2D* t = rt->getTexture();
    EXPECT_TRUE(near(storedAt(t, 4, 28), kRed, 0)) << "top-left";
    EXPECT_TRUE(near(storedAt(t, 28, 28), kNone, 0)) << "top-right: outside the outer clip";
    EXPECT_TRUE(near(storedAt(t, 4, 12), kNone, 0)) << "bottom-left, above the strip: outside the inner clip";
    EXPECT_TRUE(near(storedAt(t, 4, 2), Color4B(0, 0, 255, 255), 0)) << "the strip inside the outer clip";
    EXPECT_TRUE(near(storedAt(t, 28, 2), kNone, 0)) << "the strip outside the outer clip";
}

}  // namespace
