#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GlTestFixture.h"
#include "base/AutoreleasePool.h"
#include "node/Layer.h"
#include "node/Sprite.h"
#include "node/SpriteFrame.h"
#include "render/Image.h"
#include "render/RenderTexture.h"

using namespace eng;
using gltest::near;

namespace {

// The same rules hold whether the director's renderer draws into the texture (GL) or the
// render texture composites on the CPU (the null renderer).
class RenderTextureTest : public testing_support::BackendFixture {};

INSTANTIATE_TEST_SUITE_P(Backends, RenderTextureTest, testing_support::kBackends,
                         testing_support::backendName);

// The position is the lower left corner with y up: box(kRed, 0, 256, 256, 256) covers the top left
// quarter of a 512 x 512 texture.
LayerColor* box(const Color4B& c, float x, float y, float w, float h) {
    auto* l = LayerColor::create(c, w, h);
    l->setPosition(x, y);
    return l;
}

// Call this only between begin and end, since no renderer is current after the outermost end. The
// identity transform and opacity 255 take the place of whatever the parents would pass down.
void visit(Node* n) {
    n->visit(RenderTexture::getCurrentRenderer(), AffineTransform::IDENTITY, 255);
}

// Red sits in the highest byte and alpha in the lowest; each cast drops the bits above its own
// channel, so 0xFF0000FF becomes opaque red.
Color4B pixel(const Image* image, int x, int rowFromTop) {
    const uint32_t p = image->getPixel(x, rowFromTop);
    return {static_cast<uint8_t>(p >> 24), static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
            static_cast<uint8_t>(p)};
}

// The stored pixel (x, storage row).
Color4B stored(const Texture2D* t, int x, int row) {
    // Four bytes per pixel, rows packed without padding: in a 16 wide texture, x 4 in row 15
    // starts at byte (15 * 16 + 4) * 4 = 976. Nothing checks the range, so x and row must lie
    // inside the texture.
    const uint8_t* p = &t->getPixels()[(static_cast<size_t>(row) * static_cast<size_t>(t->getPixelsWide()) +
                                        static_cast<size_t>(x)) *
                                       4];
    return {p[0], p[1], p[2], p[3]};
}

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255);

// A suite of its own, because GoogleTest does not let TEST_F and TEST_P share one fixture suite.
class RenderTextureSizeTest : public testing_support::EngineFixture {};

TEST_F(RenderTextureSizeTest, SizesThatAreNotPositiveGiveNullAndOneLine) {
    const int sizes[][2] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {0, 0}};
    for (const auto& s : sizes) {
        // Cleared for each size, so the count below belongs to this one call.
        logLines.clear();
        EXPECT_EQ(RenderTexture::create(s[0], s[1]), nullptr) << s[0] << "x" << s[1];
        EXPECT_EQ(countLogged("RenderTexture"), 1) << s[0] << "x" << s[1];
    }
}

TEST_P(RenderTextureTest, StartsTransparentAndClearFillsIt) {
    auto* rt = RenderTexture::create(16, 8);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getContentSize(), Size(16, 8));
    for (int row : {0, 7}) EXPECT_TRUE(near(stored(rt->getTexture(), 3, row), Color4B::TRANSPARENT, 0));
    rt->clear(1, 0, 0, 1);  // outside begin/end it opens and closes itself
    EXPECT_TRUE(near(stored(rt->getTexture(), 15, 7), kRed, 0));
    // Nothing is drawn between the two calls, so the clear alone has to wipe out the red.
    rt->beginWithClear(0, 0, 0, 0);
    rt->end();
    EXPECT_TRUE(near(stored(rt->getTexture(), 15, 7), Color4B::TRANSPARENT, 0));
}

TEST_P(RenderTextureTest, A512SceneReadsBackUprightAndSavesAsPng) {
    auto* rt = RenderTexture::create(512, 512);
    ASSERT_NE(rt, nullptr);
    // The visited nodes sit under a moved, scaled parent: only their own transforms count.
    auto* holder = Node::create();
    holder->setPosition(1000, -700);
    holder->setScale(3);
    auto* topLeft = box(kRed, 0, 256, 256, 256);
    auto* bottomRight = box(kBlue, 256, 0, 256, 256);
    auto* rotated = Sprite::createWithTexture(gltest::solidTexture(100, 100, kGreen));
    rotated->setPosition(384, 384);
    rotated->setRotation(45);
    auto* hidden = box(Color4B::WHITE, 0, 0, 256, 256);
    hidden->setVisible(false);
    for (Node* n : std::vector<Node*>{topLeft, bottomRight, rotated, hidden}) holder->addChild(n);

    rt->begin();
    // The hidden box is visited like the others, so it is the visit itself that has to skip it.
    for (Node* n : holder->getChildren()) visit(n);
    rt->end();

    // The caller owns the returned image and must release it, which happens once it has been
    // saved.
    Image* image = rt->newImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 512);
    EXPECT_EQ(image->getHeight(), 512);
    EXPECT_TRUE(near(pixel(image, 10, 10), kRed, 0)) << "upright: the top-left quarter is red";
    EXPECT_TRUE(near(pixel(image, 500, 500), kBlue, 0));
    // The sprite's centre is 384 up from the bottom, which is row 512 - 384 = 128 from the top.
    EXPECT_TRUE(near(pixel(image, 384, 128), kGreen, 0)) << "the rotated square's centre";
    // A 100 point square turned by 45 degrees is a diamond reaching 100 * 0.7071 = 70.7 from its
    // centre, and a point is inside while |dx| + |dy| stays below that. Here 60 + 40 = 100 is
    // outside, though an unrotated square would come within 10 points of it; 65 straight up is
    // inside, though beyond the unrotated edge at 50.
    EXPECT_TRUE(near(pixel(image, 384 + 60, 128 - 40), Color4B::TRANSPARENT, 0)) << "beside its corner";
    EXPECT_TRUE(near(pixel(image, 384, 128 - 65), kGreen, 0)) << "inside its upper corner";
    EXPECT_TRUE(near(pixel(image, 100, 400), Color4B::TRANSPARENT, 0)) << "the hidden node drew nothing";

    // Backend and process id are part of the name, so runs side by side do not overwrite each
    // other's file.
    const std::string path =
        ::testing::TempDir() + "rt512-" + GetParam() + "-" + std::to_string(::getpid()) + ".png";
    EXPECT_TRUE(image->saveToFile(path, true));
    image->release();
    Image loaded;
    ASSERT_TRUE(loaded.initWithImageFile(path));
    std::filesystem::remove(path);
    EXPECT_EQ(loaded.getWidth(), 512);
    EXPECT_TRUE(near(pixel(&loaded, 10, 10), kRed, 0));
    EXPECT_TRUE(near(pixel(&loaded, 500, 500), kBlue, 0));
    EXPECT_TRUE(near(pixel(&loaded, 100, 400), Color4B(0, 0, 0, 255), 0)) << "RGB: transparent becomes black";
}

TEST_P(RenderTextureTest, StorageIsBottomUpSoSpritesShowUprightOnlyFlipped) {
    auto* source = RenderTexture::create(16, 16);
    source->begin();
    // The box fills rows 8 to 15 counted from the bottom, the upper half of the picture.
    visit(box(kRed, 0, 8, 16, 8));
    source->end();
    Texture2D* t = source->getTexture();
    EXPECT_TRUE(t->isFlippedStorage());
    EXPECT_TRUE(near(stored(t, 4, 0), Color4B::TRANSPARENT, 0)) << "the first stored row is the bottom";
    EXPECT_TRUE(near(stored(t, 4, 15), kRed, 0));

    // Unflipped, the stored rows are taken as top row first, so the red half lands at the bottom
    // and row 2 from the top stays transparent.
    for (bool flipped : {true, false}) {
        auto* copy = RenderTexture::create(16, 16);
        auto* s = Sprite::createWithTexture(t);
        s->setFlippedY(flipped);
        // The source's colours are already multiplied by their alpha, which is what this blend
        // function expects.
        s->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
        s->setPosition(8, 8);
        copy->begin();
        visit(s);
        copy->end();
        Image* image = copy->newImage();
        EXPECT_TRUE(near(pixel(image, 4, 2), flipped ? kRed : Color4B::TRANSPARENT, 0))
            << "flipped " << flipped;
        image->release();
    }
}

TEST_P(RenderTextureTest, PictureShowsTheStateAtVisitTime) {
    auto* rt = RenderTexture::create(32, 32);
    auto* b = box(kRed, 0, 0, 8, 8);
    rt->begin();
    visit(b);
    // Both changes come after the visit but before end, so a renderer that defers its drawing must
    // have copied position and colour by now. Pixel (2, 2) lies in the old place and (22, 22) in
    // the new one.
    b->setPosition(20, 20);
    b->setColor(Color3B(0, 0, 255));
    rt->end();
    EXPECT_TRUE(near(stored(rt->getTexture(), 2, 2), kRed, 0));
    EXPECT_TRUE(near(stored(rt->getTexture(), 22, 22), Color4B::TRANSPARENT, 0));
}

TEST_P(RenderTextureTest, ContentIsPremultipliedWithCoverageAlpha) {
    // Half-transparent white on a transparent texture: colour scaled by alpha, alpha kept once
    // (blending the alpha channel with the colour's factors would square it).
    auto* rt = RenderTexture::create(8, 8);
    rt->begin();
    visit(box(Color4B(255, 255, 255, 128), 0, 0, 8, 8));
    // Columns 0 to 3 get both boxes and columns 4 to 7 only the white one, hence the reads at x 1
    // and x 6. In bytes, red becomes 128 + 128 * 127 / 255 = 192 and green 0 + 64; the tolerance
    // of 1 leaves room for rounding.
    visit(box(Color4B(255, 0, 0, 128), 0, 0, 4, 8));
    rt->end();
    EXPECT_TRUE(near(stored(rt->getTexture(), 6, 3), Color4B(128, 128, 128, 128), 1));
    // Red over that: 0.5 red + 0.5 of the premultiplied grey; alpha 0.5 + 0.5 * 0.5.
    EXPECT_TRUE(near(stored(rt->getTexture(), 1, 3), Color4B(192, 64, 64, 192), 1));
}

TEST_P(RenderTextureTest, NestedTexturesKeepTheirOwnDrawing) {
    auto* outer = RenderTexture::create(8, 8);
    auto* inner = RenderTexture::create(8, 8);
    outer->begin();
    inner->begin();
    EXPECT_EQ(RenderTexture::getCurrentRenderer() != nullptr, true);
    visit(box(kBlue, 0, 0, 8, 8));
    inner->end();
    // Ending the inner texture must make the outer one current again, or this box would have
    // nowhere to go.
    visit(box(kRed, 0, 0, 4, 4));
    outer->end();
    EXPECT_EQ(RenderTexture::getCurrentRenderer(), nullptr);
    EXPECT_TRUE(near(stored(inner->getTexture(), 1, 1), kBlue, 0));
    EXPECT_TRUE(near(stored(outer->getTexture(), 1, 1), kRed, 0));
    EXPECT_TRUE(near(stored(outer->getTexture(), 6, 6), Color4B::TRANSPARENT, 0));
}

TEST_P(RenderTextureTest, TextureAndFramesOutliveTheRenderTexture) {
    SpriteFrame* frame = nullptr;
    {
        auto* rt = RenderTexture::create(4, 4);
        rt->clear(0, 1, 0, 1);
        frame = rt->getSprite()->getSpriteFrame();
        // This reference carries the frame over the pool clear below; the frame in turn has to
        // keep the texture alive.
        frame->retain();
        AutoreleasePool::getInstance()->clear();  // the render texture goes
    }
    auto* s = Sprite::createWithSpriteFrame(frame);
    // From here the sprite has to hold the texture by itself.
    frame->release();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(near(stored(s->getTexture(), 3, 3), kGreen, 0));
    auto* copy = RenderTexture::create(4, 4);
    // A sprite is placed by its centre, so (2, 2) covers the whole 4 x 4 copy. The picture is one
    // flat colour, so its missing flip does not matter.
    s->setPosition(2, 2);
    copy->begin();
    visit(s);
    copy->end();
    EXPECT_TRUE(near(stored(copy->getTexture(), 1, 1), kGreen, 0));
}

TEST_P(RenderTextureTest, ThePremultipliedBlendOnAPictureFromAFileLooksAsTheStraightOne) {
    // Pictures from files keep straight colours; the premultiplied blend must not add the colour
    // of a transparent texel, nor of a sprite faded out.
    auto* rt = RenderTexture::create(4, 4);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(0, 0, 0, 1);
    for (uint8_t opacity : {255, 0}) {
        auto* s = Sprite::createWithTexture(gltest::solidTexture(2, 4, Color4B(255, 255, 255, 128)));
        s->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(opacity ? 0 : 2, 0);
        s->setOpacity(opacity);
        visit(s);
    }
    rt->end();
    EXPECT_TRUE(near(stored(rt->getTexture(), 0, 1), Color4B(128, 128, 128, 255), 2))
        << "half of white over black";
    EXPECT_TRUE(near(stored(rt->getTexture(), 3, 1), Color4B(0, 0, 0, 255), 0))
        << "the faded sprite drew nothing";
}

}  // namespace
