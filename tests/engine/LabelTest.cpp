/*
 * Checks how a text label turns its string into a texture and a size: the size follows the text
 * unless fixed dimensions are given, the glyphs take the label's colour, and a font that cannot be
 * opened leaves an empty label. The font file is a class-wide setting, so the fixture reads it
 * when constructed and puts it back after each test.
 */
#include <string>

#include "GlTestFixture.h"
#include "node/Label.h"
#include "render/RenderTexture.h"

using namespace eng;

namespace {

class LabelTest : public testing_support::EngineFixture {
protected:
    void TearDown() override {
        Label::setFontFile(kFont);
        EngineFixture::TearDown();
    }
    const std::string kFont = Label::getFontFile();
};

TEST_F(LabelTest, ContentSizeIsTheRenderedTextAndFollowsEachChange) {
    auto* label = Label::create("Hi", 24);
    ASSERT_NE(label, nullptr);
    const Size small = label->getContentSize();
    EXPECT_GT(small.width, 10);
    EXPECT_GE(small.height, 24);
    EXPECT_LT(small.height, 48);
    ASSERT_NE(label->getTexture(), nullptr);
    EXPECT_EQ(label->getTexture()->getContentSize(), small);

    // The version is compared and not the pointer, because a repeated render could reuse the same
    // texture object.
    const uint64_t version = label->getTexture()->getVersion();
    label->setString("Hi");
    EXPECT_EQ(label->getTexture()->getVersion(), version) << "the same text is not rendered again";
    label->setString("Hello, world");
    EXPECT_EQ(label->getString(), "Hello, world");
    EXPECT_GT(label->getContentSize().width, small.width * 2);
    EXPECT_EQ(label->getContentSize().height, small.height);

    label->setString("one\ntwo");
    EXPECT_GT(label->getContentSize().height, small.height * 1.5f) << "a newline starts a second line";
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
    EXPECT_EQ(label->getTexture(), nullptr);
}

TEST_F(LabelTest, DimensionsSetTheSizeAndWrapTheText) {
    const std::string text = "a few words that do not fit on one short line";
    auto* label = Label::create(text, 20, Size(120, 200));
    EXPECT_EQ(label->getContentSize(), Size(120, 200));
    ASSERT_NE(label->getTexture(), nullptr);
    // The content size is the given box, so wrapping is read from the texture instead: more than
    // 60 pixels high at font size 20 means several lines.
    EXPECT_LE(label->getTexture()->getPixelsWide(), 120);
    EXPECT_GT(label->getTexture()->getPixelsHigh(), 3 * 20) << "wrapped onto several lines";
}

TEST_F(LabelTest, GlyphsAreWhiteTintedByTheColour) {
    auto* label = Label::create("MMMM", 32, Size::ZERO, Color3B(255, 0, 0));
    const Size s = label->getContentSize();
    // A label anchored at its centre then covers, from the origin, a target of its own size.
    label->setPosition(s.width / 2, s.height / 2);
    auto* rt = RenderTexture::create(static_cast<int>(s.width), static_cast<int>(s.height));
    rt->begin();
    label->visit(RenderTexture::getCurrentRenderer(), AffineTransform::IDENTITY, 255);
    rt->end();
    int solid = 0, other = 0;
    const auto& px = rt->getTexture()->getPixels();
    for (size_t i = 0; i < px.size(); i += 4) {
        if (px[i + 3] == 255 && px[i] == 255) ++solid;
        // Partly covered edge pixels fall in neither count as long as they hold no green or blue.
        if (px[i + 1] != 0 || px[i + 2] != 0) ++other;
    }
    EXPECT_GT(solid, 50) << "the strokes are opaque red";
    EXPECT_EQ(other, 0) << "nothing but red";
}

TEST_F(LabelTest, MissingFontGivesAnEmptyLabelAndOneLine) {
    Label::setFontFile("/nonexistent/font.ttf");
    auto* a = Label::create("text", 24);
    auto* b = Label::create("more", 24);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getContentSize(), Size::ZERO);
    EXPECT_EQ(a->getTexture(), nullptr);
    // Two labels ask for the same font, so the failure is logged once and must not be repeated for
    // the second.
    EXPECT_EQ(countLogged("/nonexistent/font.ttf"), 1);
}

}  // namespace
