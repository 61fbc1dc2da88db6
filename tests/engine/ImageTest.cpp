#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "node/Sprite.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "support/EngineFixture.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Colours are packed as 0xRRGGBBAA, the form getPixel is compared in, so HALF_GREEN is red 0,
// green 255, blue 0 and alpha 128.
constexpr uint32_t RED = 0xFF0000FF, BLUE = 0x0000FFFF, HALF_GREEN = 0x00FF0080;

// 4x3, rows from the top: red with a transparent hole at (1,1), blue at the top-right corner,
// half-transparent green at the bottom-left one. Distinct corners catch flipped rows and
// swapped channels.
std::vector<uint8_t> holedPicture() {
    std::vector<uint8_t> px;
    // Rows go from y = 0 at the top and x runs fastest, so pixel (x, y) starts at byte (y * 4 + x)
    // * 4; the hole at (1,1) is at byte 20.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            uint32_t c = RED;
            if (x == 1 && y == 1) c = 0;
            if (x == 3 && y == 0) c = BLUE;
            if (x == 0 && y == 2) c = HALF_GREEN;
            for (int shift = 24; shift >= 0; shift -= 8) px.push_back(static_cast<uint8_t>(c >> shift));
        }
    return px;
}

// Top half red, bottom half blue, large enough blocks for JPEG to keep their colours.
std::vector<uint8_t> twoBands(int w, int h) {
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool top = y < h / 2;
            px.insert(px.end(), {uint8_t(top ? 255 : 0), 0, uint8_t(top ? 0 : 255), 255});
        }
    return px;
}

class ImageTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = fs::path(testing::TempDir()) / ("image_test_" + std::to_string(::getpid()));
        fs::create_directories(dir / "sub");
        // The asset root belongs to a shared instance and outlives the test, so it is saved here
        // for TearDown to put back.
        oldRoot = FileUtils::getInstance()->getAssetRoot();
        FileUtils::getInstance()->setAssetRoot(dir.string());
        writeWithSdl(holedPicture(), 4, 3, "holed.png");
        writeWithSdl(twoBands(16, 16), 16, 16, "bands.jpg");
        writeWithSdl(twoBands(8, 4), 8, 4, "sub/pic.png");
        std::string png = read("holed.png");
        write("truncated.png", png.substr(0, png.size() / 2));
        std::string jpg = read("bands.jpg");
        write("truncated.jpg", jpg.substr(0, jpg.size() / 2));
        write("notapicture.png", "just some text, not a picture");
    }
    void TearDown() override {
        FileUtils::getInstance()->setAssetRoot(oldRoot);
        EngineFixture::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Fixtures are written by SDL itself, independently of the code under test.
    void writeWithSdl(const std::vector<uint8_t>& rgba, int w, int h, const std::string& name) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        // Rows are copied one at a time because the surface's pitch may be larger than w * 4.
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, &rgba[size_t(y * w * 4)],
                        size_t(w * 4));
        std::string path = (dir / name).string();
        int rc = name.ends_with(".png") ? IMG_SavePNG(s, path.c_str()) : IMG_SaveJPG(s, path.c_str(), 95);
        // The surface is freed before the check, since a failed ASSERT returns at once. It leaves
        // only this helper, so SetUp would carry on with the next file.
        SDL_FreeSurface(s);
        ASSERT_EQ(rc, 0) << SDL_GetError();
    }
    std::string read(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }

    fs::path dir;
    std::string oldRoot;
};

// Compares channel by channel, because one step of red moves the packed value by 0x01000000 and a
// tolerance on the whole number would mean nothing.
void expectNear(uint32_t got, uint32_t want, int tolerance) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        int g = int((got >> shift) & 0xFF), w = int((want >> shift) & 0xFF);
        EXPECT_NEAR(g, w, tolerance) << std::hex << "got 0x" << got << " want 0x" << want;
    }
}

TEST_F(ImageTest, PngDecodesToExactRgbaRowsFromTheTop) {
    Image image;
    ASSERT_TRUE(image.initWithImageFile("holed.png"));
    EXPECT_EQ(image.getWidth(), 4);
    EXPECT_EQ(image.getHeight(), 3);
    ASSERT_EQ(image.getDataLen(), 4u * 3u * 4u);
    EXPECT_EQ(image.getPixel(1, 1), 0u);
    EXPECT_EQ(image.getPixel(3, 0), BLUE);
    EXPECT_EQ(image.getPixel(0, 2), HALF_GREEN);
    EXPECT_EQ(image.getPixel(2, 2), RED);
    const uint8_t* d = image.getData();
    EXPECT_EQ(std::vector<uint8_t>(d, d + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    // Bytes 12 to 15 are the fourth pixel of the top row, the blue corner.
    EXPECT_EQ(std::vector<uint8_t>(d + 12, d + 16), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST_F(ImageTest, JpegDecodesOpaqueWithItsBandsInPlace) {
    Image image;
    ASSERT_TRUE(image.initWithImageFile("bands.jpg"));
    EXPECT_EQ(image.getWidth(), 16);
    EXPECT_EQ(image.getHeight(), 16);
    // Rows 2 and 13 lie well away from the seam at row 8, where JPEG blurs the colours; 12 per
    // channel absorbs the rest of its loss.
    expectNear(image.getPixel(8, 2), RED, 12);
    expectNear(image.getPixel(8, 13), BLUE, 12);
}

TEST_F(ImageTest, UnreadablePicturesGiveNothingAndOneLogLine) {
    for (const char* name : {"missing.png", "truncated.png", "truncated.jpg", "notapicture.png"}) {
        SCOPED_TRACE(name);
        size_t before = logLines.size();
        Image image;
        // Valid pixels go in first, so the empty result below shows that the failed load cleared
        // them, not that nothing was there.
        EXPECT_TRUE(image.initWithRawData(holedPicture().data(), 4, 3));
        EXPECT_FALSE(image.initWithImageFile(name));
        EXPECT_EQ(image.getData(), nullptr);  // a failed load drops earlier data too
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_EQ(logLines.size(), before + 1);

        EXPECT_EQ(Sprite::create(name), nullptr);
        EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr);
        EXPECT_EQ(logLines.size(), before + 3);
    }
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
}

TEST_F(ImageTest, SizesAreReadFromTheHeaderAlone) {
    struct Case {
        const char* name;
        bool known;
        int w, h;
    };
    const Case cases[] = {{"holed.png", true, 4, 3},        {"bands.jpg", true, 16, 16},
                          {"truncated.png", true, 4, 3},    {"truncated.jpg", true, 16, 16},
                          {"notapicture.png", false, 0, 0}, {"missing.png", false, 0, 0}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(Image::readSize((dir / c.name).string(), w, h), c.known) << c.name;
        EXPECT_EQ(w, c.w) << c.name;
        EXPECT_EQ(h, c.h) << c.name;
    }
}

TEST_F(ImageTest, PicturesDecodedOnFirstUseHaveTheirSizeAtOnceAndTheSamePixelsLater) {
    auto* cache = TextureCache::getInstance();
    cache->setDecodeOnFirstUse(true);
    for (const char* name : {"holed.png", "bands.jpg"}) {
        SCOPED_TRACE(name);
        Image decoded;
        ASSERT_TRUE(decoded.initWithImageFile(name));
        Texture2D* t = cache->addImage(name);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->hasPixelsInMemory());
        EXPECT_EQ(t->getPixelsWide(), decoded.getWidth());
        EXPECT_EQ(t->getPixelsHigh(), decoded.getHeight());
        const PixelBuffer& px = t->getPixels();
        EXPECT_TRUE(
            std::equal(px.begin(), px.end(), decoded.getData(), decoded.getData() + decoded.getDataLen()));
        EXPECT_EQ(px.size(), decoded.getDataLen());
        t->dropPixels();  // read by the game: kept
        EXPECT_TRUE(t->hasPixelsInMemory());
    }
    EXPECT_FALSE(cache->getTextureForKey("holed.png")->isOpaque());
    EXPECT_TRUE(cache->getTextureForKey("bands.jpg")->isOpaque());

    // A body that cannot be decoded shows when the picture is first needed: a log line, no pixels.
    size_t before = logLines.size();
    Texture2D* cut = cache->addImage("truncated.png");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getContentSize(), Size(4, 3));
    EXPECT_EQ(logLines.size(), before);
    EXPECT_TRUE(cut->getPixels().empty());
    EXPECT_FALSE(cut->isOpaque());
    EXPECT_EQ(logLines.size(), before + 2);  // the decoder's line and the texture's
    EXPECT_EQ(cache->addImage("notapicture.png"), nullptr);
    cache->setDecodeOnFirstUse(false);
}

// The boxes a renderer trims a picture to and hides under it: its ink, by alpha or by any
// channel, and its largest solid rectangle.
TEST_F(ImageTest, InkAndSolidBoxesOfAPicture) {
    using Box = Texture2D::TexelBox;
    struct Case {
        const char* what;
        int w, h;
        std::function<Color4B(int, int)> texel;
        Box alpha, any, solid;
    };
    const Case cases[] = {
        {"all solid",
         4,
         3,
         [](int, int) { return Color4B(9, 9, 9, 255); },
         {0, 0, 4, 3},
         {0, 0, 4, 3},
         {0, 0, 4, 3}},
        {"a solid middle in a soft ring",
         6,
         6,
         [](int x, int y) { return Color4B(50, 50, 50, x >= 1 && x < 5 && y >= 2 && y < 4 ? 255 : 100); },
         {0, 0, 6, 6},
         {0, 0, 6, 6},
         {1, 2, 5, 4}},
        {"an L: its larger arm",
         5,
         5,
         [](int x, int y) { return x < 2 || y == 4 ? Color4B(1, 2, 3, 255) : Color4B(0, 0, 0, 0); },
         {0, 0, 5, 5},
         {0, 0, 5, 5},
         {0, 0, 2, 5}},
        {"colour under no alpha is ink only when added",
         4,
         4,
         [](int x, int y) {
             if (y == 0) return Color4B(200, 0, 0, 0);
             return x == 2 && y == 2 ? Color4B(0, 0, 0, 50) : Color4B(0, 0, 0, 0);
         },
         {2, 2, 3, 3},
         {0, 0, 4, 3},
         {}},
        {"nothing", 3, 3, [](int, int) { return Color4B(0, 0, 0, 0); }, {}, {}, {}},
    };
    auto same = [](const Box& a, const Box& b) {
        return (a.empty() && b.empty()) || (a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1);
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const Color4B t = c.texel(x, y);
                rgba.insert(rgba.end(), {t.r, t.g, t.b, t.a});
            }
        Texture2D t;
        ASSERT_TRUE(t.initWithData(rgba.data(), c.w, c.h));
        EXPECT_TRUE(same(t.inkBox(true), c.alpha)) << c.what << ": ink by alpha";
        EXPECT_TRUE(same(t.inkBox(false), c.any)) << c.what << ": ink by any channel";
        EXPECT_TRUE(same(t.solidBox(), c.solid)) << c.what << ": solid";
    }
}

TEST_F(ImageTest, GetPixelIsBoundsChecked) {
    Image image;
    EXPECT_EQ(image.getPixel(0, 0), 0u);
    ASSERT_TRUE(image.initWithRawData(holedPicture().data(), 4, 3));
    // A missing x check would not crash for (4,0): index 0 * 4 + 4 is the red pixel at (0,1), so
    // the expected 0 catches it. The INT32 pair catches bounds arithmetic that overflows.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {4, 3}, {INT32_MIN, INT32_MAX}})
        EXPECT_EQ(image.getPixel(x, y), 0u) << x << "," << y;
    EXPECT_EQ(image.getPixel(3, 2), RED);
}

TEST_F(ImageTest, SavesPngWithOrWithoutAlphaAndJpeg) {
    Image image;
    ASSERT_TRUE(image.initWithRawData(holedPicture().data(), 4, 3));
    std::string rgb = (dir / "rgb.png").string(), rgba = (dir / "rgba.png").string();
    write("rgb.png", "an older file that must be overwritten");
    ASSERT_TRUE(image.saveToFile(rgb, true));
    ASSERT_TRUE(image.saveToFile(rgba, false));
    ASSERT_TRUE(image.saveToFile((dir / "out.jpg").string()));

    // The RGB file really has no alpha channel.
    SDL_Surface* s = IMG_Load(rgb.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format->BytesPerPixel, 3);
    SDL_FreeSurface(s);

    Image back;
    ASSERT_TRUE(back.initWithImageFile(rgb));
    EXPECT_EQ(back.getPixel(1, 1), 0x000000FFu);  // the hole keeps its colour, now opaque
    // Dropping alpha does not blend: half-transparent green comes back as full green with alpha
    // 255.
    EXPECT_EQ(back.getPixel(0, 2), 0x00FF00FFu);
    ASSERT_TRUE(back.initWithImageFile(rgba));
    EXPECT_EQ(std::vector<uint8_t>(back.getData(), back.getData() + back.getDataLen()), holedPicture());
    ASSERT_TRUE(back.initWithImageFile("out.jpg"));
    EXPECT_EQ(back.getWidth(), 4);

    size_t before = logLines.size();
    EXPECT_FALSE(image.saveToFile((dir / "out.bmp").string()));
    EXPECT_FALSE(Image().saveToFile((dir / "empty.png").string()));
    EXPECT_EQ(logLines.size(), before + 2);
}

TEST_F(ImageTest, TextureCacheSharesByFullPathAndPurgesWhatOnlyItHolds) {
    auto* cache = TextureCache::getInstance();
    Texture2D* pic = cache->addImage("sub/pic.png");
    ASSERT_NE(pic, nullptr);
    // A doubled slash and an absolute path name the same file, so they must give the same pointer
    // and not a second texture.
    EXPECT_EQ(cache->addImage("sub//pic.png"), pic);
    EXPECT_EQ(cache->addImage((dir / "sub/pic.png").string()), pic);
    EXPECT_EQ(cache->getTextureForKey("sub/pic.png"), pic);
    EXPECT_EQ(pic->getContentSize(), Size(8, 4));

    auto* sprite = Sprite::create("holed.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(4, 3));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 4, 3));
    // The extra reference keeps the sprite, and through it the holed.png texture, alive across the
    // purge.
    sprite->retain();
    EXPECT_EQ(cache->getTextureCount(), 2u);

    int64_t live = Ref::liveCount();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(Ref::liveCount(), live - 1);  // really freed, not only forgotten
    EXPECT_EQ(cache->getTextureForKey("sub/pic.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("holed.png"), sprite->getTexture());

    // This drops the retain above; clearing the pool drops the reference left by create, so the
    // sprite dies and the cache is the last holder of its texture.
    sprite->release();
    AutoreleasePool::getInstance()->clear();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

}  // namespace
