// Checks the generated asset folder against what the game needs of it: the hand-written
// inventory, the properties the game's code reads (sizes, alpha, sheet cells, numbered folders)
// and the two tool tables.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include "CsvTable.h"
#include "Inventory.h"

namespace fs = std::filesystem;

namespace {

// The build must define the macro. Names in the inventory, the tables and the tests are relative
// to this folder.
const fs::path kRoot = GLIM_ASSET_DIR;

// A decoded picture as 8-bit RGBA rows, top row first.
struct Picture {
    // Both are 0 in the empty picture that picture() returns for a name it can't decode, so the
    // tests read a width of 0 as "missing".
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // Does no bounds check. Rows are packed without padding, four bytes a pixel with alpha last:
    // in a picture 10 wide, pixel (3,2) has its alpha at (2 * 10 + 3) * 4 + 3 = 95.
    uint8_t alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
    // Takes fractions of the width and height, so a probe holds for any picture size. At a width
    // of 100, 0.5 reads column 50, and 1.0 gives 100, which is clamped to 99. The picture must not
    // be empty, because std::clamp needs its upper bound at or above its lower one and w - 1 would
    // be -1.
    uint8_t alphaAt(double fx, double fy) const {
        return alpha(std::clamp(static_cast<int>(fx * w), 0, w - 1),
                     std::clamp(static_cast<int>(fy * h), 0, h - 1));
    }
};

// Returns null if the file doesn't load or convert. Converting to RGBA32 gives the byte order R,
// G, B, A on every platform, whatever format the file had, and alpha() relies on that. The loaded
// surface is freed before the conversion is checked, so neither way out leaks it.
std::unique_ptr<Picture> decode(const std::string& name) {
    SDL_Surface* loaded = IMG_Load((kRoot / name).string().c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return nullptr;
    auto p = std::make_unique<Picture>();
    p->w = rgba->w;
    p->h = rgba->h;
    p->rgba.resize(static_cast<size_t>(p->w) * p->h * 4);
    for (int y = 0; y < p->h; ++y) {
        // SDL may pad its rows, so the source steps by pitch while the copy steps by w * 4. One
        // single copy of the block would shear a padded picture.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy(row, row + p->w * 4, p->rgba.begin() + static_cast<size_t>(y) * p->w * 4);
    }
    SDL_FreeSurface(rgba);
    return p;
}

// Decodes a name once and keeps the result until the program ends, so the reference stays valid
// while other pictures are loaded. A failed decode leaves the slot null: the caller gets the
// shared empty picture, and the next call for that name tries again.
const Picture& picture(const std::string& name) {
    static std::map<std::string, std::unique_ptr<Picture>> cache;
    auto& slot = cache[name];
    if (!slot) slot = decode(name);
    static const Picture none;
    return slot ? *slot : none;
}

// A file that can't be opened gives an empty string, not an error. Binary mode leaves the line
// endings as they are in the file.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The game finds a relative name at the root, then under "content/", then "studio/ui/"; "//" folds.
bool resolves(std::string name) {
    // Takes out one slash and searches again from the start, so longer runs fold too: "a///b"
    // becomes "a//b", then "a/b".
    for (auto at = name.find("//"); at != std::string::npos; at = name.find("//")) name.erase(at, 1);
    for (const char* prefix : {"", "content/", "studio/ui/"}) {
        // Only a regular file counts. An empty name therefore never resolves, since with each
        // prefix it leads to a folder.
        if (fs::is_regular_file(kRoot / (prefix + name))) return true;
    }
    return false;
}

// Each name goes on a line of its own below the message. The list is cut at `most`: 15 names with
// the default of 12 print 12 lines and then "... and 3 more".
std::string joined(const std::vector<std::string>& list, size_t most = 12) {
    std::string out;
    for (size_t i = 0; i < list.size() && i < most; ++i) out += "\n  " + list[i];
    if (list.size() > most) out += "\n  ... and " + std::to_string(list.size() - most) + " more";
    return out;
}

// Read on first use and then shared. `loaded` stays false after a failure, so each later call
// tries again and adds a failure to the test that asked, instead of letting it pass quietly on an
// empty or partial list.
const Inventory& inventory() {
    static Inventory inv;
    static bool loaded = false;
    if (!loaded) {
        std::string error;
        loaded = inv.load(GLIM_INVENTORY_FILE, error);
        if (!loaded) ADD_FAILURE() << error;
    }
    return inv;
}

TEST(InventoryList, ExpandsBracePatterns) {
    struct Case {
        const char* pattern;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a/b.png", {"a/b.png"}},
        {"d{1..3}.png", {"d1.png", "d2.png", "d3.png"}},
        {"icon/{0..1}.png", {"icon/0.png", "icon/1.png"}},
        {"p_{good,bad}.mp3", {"p_good.mp3", "p_bad.mp3"}},
        {"h/{1..2}{,_1}.png", {"h/1.png", "h/2.png", "h/1_1.png", "h/2_1.png"}},
    };
    for (const auto& c : cases) {
        auto got = Inventory::expand(c.pattern);
        // Both sides are sorted, so the order in which expand returns the names is not part of
        // what is tested.
        std::sort(got.begin(), got.end());
        auto want = c.expected;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.pattern;
    }
    // Every group multiplies the count: 6 folders * 2 prefixes * 6 numbers = 72.
    EXPECT_EQ(Inventory::expand("t/{1..6}/{1,2}_{1..6}.png").size(), 72u);
}

TEST(InventoryList, ListsEveryRequiredName) {
    const auto& items = inventory().items();
    std::set<std::string> names;
    for (const auto& item : items)
        EXPECT_TRUE(names.insert(item.name).second) << "listed twice: " << item.name;
    // A rough floor, so a broken reader that drops lines cannot pass the checks below.
    EXPECT_GT(
        std::count_if(items.begin(), items.end(), [](auto& i) { return i.kind == Inventory::Kind::Picture; }),
        400);
    EXPECT_GT(
        std::count_if(items.begin(), items.end(), [](auto& i) { return i.kind == Inventory::Kind::Sound; }),
        110);
}

// Collects all the failures before it checks, so one run shows everything that is wrong with the
// pack. An item with a width of 0 has no required size and only has to decode.
TEST(AssetPack, EveryRequiredPictureDecodesAtItsSize) {
    std::vector<std::string> missing, wrongSize;
    for (const auto& item : inventory().items()) {
        if (item.kind != Inventory::Kind::Picture) continue;
        const auto p = decode(item.name);  // not cached: the whole pack would not fit
        if (!p)
            missing.push_back(item.name);
        else if (item.width && (p->w != item.width || p->h != item.height)) {
            wrongSize.push_back(item.name + " is " + std::to_string(p->w) + "x" + std::to_string(p->h) +
                                ", needs " + std::to_string(item.width) + "x" + std::to_string(item.height));
        }
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " pictures missing or undecodable:" << joined(missing);
    EXPECT_TRUE(wrongSize.empty()) << joined(wrongSize);
}

TEST(AssetPack, PicturesAreEncodedAsTheirNamesSay) {
    // The game names JPEG backgrounds; every other picture is an 8-bit RGBA PNG whose pixels are read by
    // index. The game reads pictures by content, so a .jpg name may carry PNG data where it needs alpha.
    const std::set<std::string> pngUnderJpgName = {
        // The general screen's picture is also the overlay every named loading picture shows through.
        "content/bg/loading/loading_general.jpg",
    };
    std::vector<std::string> wrong;
    std::set<std::string> pngSeen;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".png" && ext != ".jpg")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        unsigned char head[26] = {};
        in.read(reinterpret_cast<char*>(head), sizeof head);
        const bool png = head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G';
        const bool rgbaPng = png && head[24] == 8 && head[25] == 6;
        const bool jpeg = head[0] == 0xFF && head[1] == 0xD8;
        const std::string name = fs::relative(entry.path(), kRoot).generic_string();
        const bool asPng = ext == ".png" || pngUnderJpgName.count(name);
        if (asPng && rgbaPng && ext == ".jpg") pngSeen.insert(name);
        if (asPng ? !rgbaPng : !jpeg) wrong.push_back(name);
    }
    EXPECT_TRUE(wrong.empty()) << "not encoded as named (PNG: 8-bit RGBA):" << joined(wrong);
    EXPECT_EQ(pngSeen, pngUnderJpgName);
}

TEST(AssetPack, EveryRequiredSoundDecodes) {
    std::vector<std::string> bad;
    for (const auto& item : inventory().items()) {
        if (item.kind != Inventory::Kind::Sound) continue;
        SDL_AudioSpec wanted;
        Uint8* data = nullptr;
        Uint32 length = 0;
        // Loads the samples into memory without opening an audio device. A length of 0 is a WAV
        // with a sound header but nothing to play, and it counts as bad.
        if (!SDL_LoadWAV((kRoot / item.name).string().c_str(), &wanted, &data, &length) || length == 0) {
            bad.push_back(item.name);
        }
        // Runs after a failed load too, which is why `data` starts as null.
        SDL_FreeWAV(data);
    }
    EXPECT_TRUE(bad.empty()) << bad.size() << " sounds missing or undecodable:" << joined(bad);
}

TEST(AssetPack, SpriteSheetsDivideIntoTheirCells) {
    struct Sheet {
        const char* name;
        int rows, cols;
    };
    for (const Sheet& s : {Sheet{"default/eye_animation.png", 3, 6}, Sheet{"default/left.png", 2, 8},
                           Sheet{"default/right1.png", 2, 8}, Sheet{"default/right2.png", 3, 6}}) {
        const Picture& p = picture(s.name);
        // Has to come before the remainders: a missing picture is 0 wide, and 0 % cols is 0, so it
        // would pass both checks.
        ASSERT_GT(p.w, 0) << s.name;
        // A remainder would make the cells a fraction of a pixel wide. With 6 columns a width of
        // 600 gives cells of 100, while 605 leaves 5 over and fails.
        EXPECT_EQ(p.w % s.cols, 0) << s.name;
        EXPECT_EQ(p.h % s.rows, 0) << s.name;
    }
}

TEST(AssetPack, AlphaWhereTheGameReadsIt) {
    enum class Want { Clear, Opaque, Hits };  // Hits: alpha above the pixel-hit threshold of 15
    struct Probe {
        const char* name;
        double fx, fy;
        Want want;
    };
    const Probe probes[] = {
        // The flashlight stencil: an opaque hole in a transparent picture.
        {"content/hidd/circle.png", 0.5, 0.5, Want::Opaque},
        {"content/hidd/circle.png", 0.02, 0.02, Want::Clear},
        // The ring around it leaves its middle open.
        {"content/hidd/circle_dark.png", 0.5, 0.5, Want::Clear},
        // Friends are hit by their shape, not their box.
        {"content/photo/people_1.png", 0.5, 0.5, Want::Hits},
        {"content/photo/people_1.png", 0.01, 0.01, Want::Clear},
        {"content/photo/people_4.png", 0.5, 0.5, Want::Hits},
        // The touch frame over the signature is open where the ink shows.
        {"content/home/box2.png", 0.5, 0.5, Want::Clear},
        // Brushes are soft: full in the middle, nothing at the corner.
        {"content/home/pen_brush_1.png", 0.5, 0.5, Want::Hits},
        {"content/home/pen_brush_1.png", 0.0, 0.0, Want::Clear},
        {"content/spa/wash_brush.png", 0.5, 0.5, Want::Hits},
        {"content/spa/wash_brush.png", 0.0, 0.0, Want::Clear},
        // The empty start picture of the splash animations.
        {"default/transparent.png", 0.5, 0.5, Want::Clear},
    };
    for (const Probe& probe : probes) {
        const Picture& p = picture(probe.name);
        // alphaAt can't work on an empty picture, so the first missing one ends the test here.
        ASSERT_GT(p.w, 0) << probe.name;
        // Held as an int so that a failure prints a number. GoogleTest would print a uint8_t as a
        // character.
        const int a = p.alphaAt(probe.fx, probe.fy);
        switch (probe.want) {
            case Want::Clear:
                EXPECT_EQ(a, 0) << probe.name << " at " << probe.fx << "," << probe.fy;
                break;
            case Want::Opaque:
                EXPECT_EQ(a, 255) << probe.name << " at " << probe.fx << "," << probe.fy;
                break;
            case Want::Hits:
                // Strictly above: an alpha of 15 fails and 16 passes. rowCover counts its pixels
                // by the same limit.
                EXPECT_GT(a, 15) << probe.name << " at " << probe.fx << "," << probe.fy;
                break;
        }
    }
    // No friend: not one pixel may take a touch.
    const Picture& none = picture("content/photo/people_0.png");
    ASSERT_GT(none.w, 0);
    // Looks at every pixel, since a few probes could miss a stray one. ASSERT stops at the first
    // bad pixel, where EXPECT would report one failure for each.
    for (int y = 0; y < none.h; ++y) {
        for (int x = 0; x < none.w; ++x) ASSERT_EQ(none.alpha(x, y), 0) << "people_0 at " << x << "," << y;
    }
    // The writing area takes ink everywhere.
    const Picture& area = picture("content/home/box1.png");
    ASSERT_GT(area.w, 0);
    for (int y = 0; y < area.h; ++y) {
        for (int x = 0; x < area.w; ++x) ASSERT_EQ(area.alpha(x, y), 255) << "box1 at " << x << "," << y;
    }
    // A soft brush has partial alpha, not a hard disc.
    const Picture& brush = picture("content/spa/wash_brush.png");
    bool partial = false;
    // Counts alpha from 21 to 199 as partial, so a brush made only of 0 and 255 fails. The outer
    // loop ends after the first row that has such a pixel, because one is enough.
    for (int y = 0; y < brush.h && !partial; ++y) {
        for (int x = 0; x < brush.w; ++x)
            partial = partial || (brush.alpha(x, y) > 20 && brush.alpha(x, y) < 200);
    }
    EXPECT_TRUE(partial) << "wash_brush.png has no soft edge";
}

// Rows, top first, with the number of pixels a touch would hit.
std::vector<int> rowCover(const Picture& p) {
    // Starts at zero for each row, and the comparison below adds 1 or 0 per pixel: a row with
    // three pixels above 15 ends at 3.
    std::vector<int> cover(static_cast<size_t>(p.h));
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) cover[static_cast<size_t>(y)] += p.alpha(x, y) > 15;
    }
    return cover;
}

// Judges each shape by where it is widest and by two points near its bottom edge. Together they
// tell a picture that is upside down or off centre from a right one, without fixing its size.
TEST(AssetPack, ArrowPointsDownAndBeamRisesFromItsBottomCentre) {
    struct Case {
        const char* name;
        bool widestInLowerHalf;
    };
    for (const Case& c : {Case{"content/hidd/direction.png", true}, Case{"content/hidd/light.png", false}}) {
        const Picture& p = picture(c.name);
        ASSERT_GT(p.w, 0) << c.name;
        const auto cover = rowCover(p);
        // The row index of the widest row. Among equal rows max_element takes the first, so a
        // shape that is equally wide over many rows is judged by the topmost of them.
        const auto widest = std::max_element(cover.begin(), cover.end()) - cover.begin();
        // The middle row belongs to the lower half: at a height of 100, row 50 counts as lower and
        // row 49 as upper.
        EXPECT_EQ(widest >= p.h / 2, c.widestInLowerHalf) << c.name << " is widest at row " << widest;
        // At a height of 100 this reads row 97, near the edge but not on it. The check after it
        // reads the same row close to the left side, where the shape must already have ended.
        EXPECT_GT(p.alphaAt(0.5, 0.97), 15) << c.name << ": its bottom centre";
        EXPECT_EQ(p.alphaAt(0.05, 0.97), 0) << c.name << ": its bottom corner";
    }
}

TEST(AssetPack, PicturesAPlayerMeetsFirstSayWhatTheyAreLargeWithTheirFileNameSmallBeneath) {
    // Rows that hold text: pixels far in brightness from the picture's flat colour, which its
    // lowest part keeps. The word is the first run of such rows, the file name the last one.
    struct Case {
        const char* name;
        int wordRows;  // at least; 0: no word, only the small file name
    };
    const Case cases[] = {
        {"content/home/home1_btn_right.png", 12},
        {"studio/rewardui/studio_ui/reward/btn_close.png", 12},
        {"studio/rewardui/studio_ui/reward/btn_get.png", 20},
        {"content/photo/show_btn_mail.png", 20},
        {"content/photo/show_btn_close.png", 12},
        {"content/designcrown/popup_box.png", 0},  // dialogs write their own text over it
        {"content/home/home1_btn_delete.png", 12},
        {"studio/ui/studio_ui/public/public_btn_home.png", 20},
        {"content/hidd/public_btn_map.png", 20},
        {"studio/ui/studio_ui/public/public_btn_reward.png", 20},
        {"content/designcrown/public_btn_back.png", 20},
        {"content/bg/loading/loading_spa.jpg", 40},
        {"content/home/bg1.png", 40},
    };
    for (const Case& c : cases) {
        const Picture& p = picture(c.name);
        ASSERT_GT(p.w, 0) << c.name;
        auto luma = [&](int x, int y) {
            const uint8_t* q = &p.rgba[(static_cast<size_t>(y) * p.w + x) * 4];
            return (q[0] * 299 + q[1] * 587 + q[2] * 114) / 1000;
        };
        const int flat = luma(p.w / 2, p.h * 9 / 10);
        std::vector<std::pair<int, int>> runs;  // [first, last] rows
        for (int y = 3; y < p.h - 3; ++y) {     // inside the border, which is dark on a light picture
            bool ink = false;
            for (int x = p.w / 10; x < p.w * 9 / 10 && !ink; ++x) ink = std::abs(luma(x, y) - flat) > 80;
            if (!ink) continue;
            if (!runs.empty() && y - runs.back().second <= 2)
                runs.back().second = y;
            else
                runs.push_back({y, y});
        }
        if (c.wordRows == 0) {
            ASSERT_EQ(runs.size(), 1u) << c.name << ": only a file name";
            EXPECT_LE(runs[0].second - runs[0].first + 1, 14) << c.name << ": the file name is small";
            continue;
        }
        ASSERT_GE(runs.size(), 2u) << c.name << ": a word and a file name";
        const int word = runs.front().second - runs.front().first + 1;
        const int name = runs.back().second - runs.back().first + 1;
        EXPECT_GE(word, c.wordRows) << c.name;
        EXPECT_LT(name, word) << c.name << ": the file name is smaller than the word";
        EXPECT_GT(runs.back().first, runs.front().second) << c.name << ": the file name is beneath";
    }
}

TEST(AssetPack, SizesTheGameLaysOutAround) {
    struct Case {
        const char* name;
        std::function<bool(const Picture&)> fits;
        const char* why;
    };
    const Case cases[] = {
        {"content/guide_make.png", [](auto& p) { return p.h <= 400; },
         "rises 400 from -400, so starts off screen"},
        {"content/guide_dress.png", [](auto& p) { return p.h <= 400; },
         "rises 400 from -400, so starts off screen"},
        {"content/designcrown/progress_bar.png", [](auto& p) { return p.h >= 400; }, "the marker climbs 400"},
        {"content/designcrown/popup_box.png", [](auto& p) { return p.w > 428 && p.h > 270; },
         "holds crown buttons up to (428,270)"},
        {"content/bg/loading/loading_general.jpg",
         [](auto& p) { return p.w >= 640 && p.h >= 1136 && p.alphaAt(0.5, 0.5) == 255; },
         "the general screen's whole picture on a tall frame, with an opaque card in its middle"},
        {"content/bg/loading/loading_general.jpg",
         [](auto& p) {
             const int veil[] = {p.alphaAt(0.02, 0.02), p.alphaAt(0.5, 0.1), p.alphaAt(0.98, 0.9)};
             return std::all_of(std::begin(veil), std::end(veil), [](int a) { return a > 0 && a <= 128; });
         },
         "lies above every named loading picture, which must show through it"},
        {"content/home/box2.png", [](auto& p) { return p.w >= 400 && p.h >= 200; },
         "frames the 400x200 writing area"},
    };
    for (const Case& c : cases) {
        const Picture& p = picture(c.name);
        ASSERT_GT(p.w, 0) << c.name;
        EXPECT_TRUE(c.fits(p)) << c.name << " (" << p.w << "x" << p.h << "): " << c.why;
    }
    // Crowns are drawn into a 400x300 render and carry placement points up to (333,222).
    for (int crown = 1; crown <= 6; ++crown) {
        for (const std::string leaf : {"1", "1_1", "2_6", "dirty", "crack"}) {
            const std::string name =
                "content/designcrown/tiara/" + std::to_string(crown) + "/" + leaf + ".png";
            const Picture& p = picture(name);
            ASSERT_GT(p.w, 0) << name;
            EXPECT_TRUE(p.w > 333 && p.w <= 400 && p.h > 222 && p.h <= 300)
                << name << " is " << p.w << "x" << p.h;
        }
    }
}

// `atLeast` is inclusive. `pictures` says what must lie beside the "icon" folder for each icon n:
// Items need both "n.png" and "n_1.png", Colours need "n.png", and IconsOnly need nothing more.
struct IconFolder {
    const char* dir;
    int atLeast;
    enum { Items, Colours, IconsOnly } pictures;
};

// Every icon folder the game counts, with the fewest icons the gift table locks.
const IconFolder kIconFolders[] = {
    {"content/makeup/hair", 8, IconFolder::Items},
    {"content/makeup/headwear", 7, IconFolder::Items},
    {"content/makeup/necklace", 8, IconFolder::Items},
    {"content/makeup/earings", 2, IconFolder::Items},
    {"content/makeup/dress", 2, IconFolder::Items},
    {"content/makeup/top", 5, IconFolder::Items},
    {"content/makeup/bottom", 2, IconFolder::Items},
    {"content/makeup/gloves", 10, IconFolder::Items},
    {"content/makeup/stocking", 1, IconFolder::Items},
    {"content/makeup/shoes", 2, IconFolder::Items},
    {"content/makeup/accessories", 3, IconFolder::Items},
    {"content/makeup/h_eye", 2, IconFolder::Items},
    {"content/makeup/brow", 1, IconFolder::Items},
    {"content/makeup/face", 3, IconFolder::Items},
    {"content/makeup/lip_gross", 1, IconFolder::Colours},
    {"content/makeup/blusher", 1, IconFolder::Colours},
    {"content/makeup/eyeliner", 1, IconFolder::Colours},
    {"content/makeup/eyelash", 1, IconFolder::Colours},
    {"content/makeup/eye_shadow", 1, IconFolder::Colours},
    {"content/designcrown/center", 1, IconFolder::IconsOnly},
    {"content/designcrown/accessory", 1, IconFolder::IconsOnly},
    {"content/designcrown/decoration", 1, IconFolder::IconsOnly},
    {"content/designcrown/cushion", 1, IconFolder::IconsOnly},
};

// The game counts the files of an icon folder, then loads 1.png to N.png: anything else breaks the count.
int countIcons(const std::string& dir, std::vector<std::string>& problems) {
    std::set<std::string> files;
    // A folder that doesn't exist counts as 0 icons. The caller then reports it as having too few,
    // so no separate error is needed.
    if (fs::is_directory(kRoot / dir / "icon")) {
        for (const auto& e : fs::directory_iterator(kRoot / dir / "icon"))
            files.insert(e.path().filename().string());
    }
    const int n = static_cast<int>(files.size());
    // The count covers every entry, whatever its name, so a gap and a stray file both show up as a
    // missing number. With 1.png, 2.png and 4.png the count is 3 and 3.png is reported; the same
    // happens with 1.png, 2.png and a text file.
    for (int i = 1; i <= n; ++i) {
        if (!files.count(std::to_string(i) + ".png"))
            problems.push_back(dir + "/icon: " + std::to_string(i) + ".png missing among " +
                               std::to_string(n));
    }
    return n;
}

TEST(AssetPack, IconFoldersAreNumberedFromOneWithoutGaps) {
    std::vector<std::string> problems;
    for (const IconFolder& f : kIconFolders) {
        const int n = countIcons(f.dir, problems);
        if (n < f.atLeast)
            problems.push_back(std::string(f.dir) + ": " + std::to_string(n) + " icons, needs " +
                               std::to_string(f.atLeast));
        // Runs to the number of icons found, not to `atLeast`, so an icon added to a folder needs
        // its pictures as well.
        for (int i = 1; i <= n; ++i) {
            const std::string base = std::string(f.dir) + "/" + std::to_string(i);
            // Dress-up reads "<n>.png" only, the wardrobe prefers "<n>_1.png".
            if (f.pictures == IconFolder::Items) {
                for (const std::string& name : {base + ".png", base + "_1.png"}) {
                    // A width of 0 covers both a file that is absent and one that is there but
                    // doesn't decode.
                    if (picture(name).w == 0) problems.push_back(name + " missing");
                }
            } else if (f.pictures == IconFolder::Colours && picture(base + ".png").w == 0) {
                problems.push_back(base + ".png missing");
            }
        }
    }
    // The hidden objects are indexed 0 to 9, their hint icons too.
    std::set<std::string> hints;
    for (const auto& e : fs::directory_iterator(kRoot / "content/hidd/icon"))
        hints.insert(e.path().filename().string());
    std::set<std::string> expected;
    for (int i = 0; i <= 9; ++i) expected.insert(std::to_string(i) + ".png");
    // Comparing whole sets demands exactly ten names, so an extra file fails just as a gap does.
    // Numbering starts at 0 here, while the folders above start at 1.
    EXPECT_EQ(hints, expected);
    EXPECT_TRUE(problems.empty()) << joined(problems, 30);
}

// `ok` is true only when both tables were parsed. Tests assert it before they read a cell.
struct Tables {
    CsvTable spa, make;
    bool ok = false;
};

// Parses both tables once for all the tests. `loaded` is set before the work, so unlike
// inventory() a failure is reported only in the first test that asks; the later ones stop at their
// own check of `ok`.
const Tables& tables() {
    static Tables t;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        std::string error;
        const bool spa = t.spa.parse(readFile(kRoot / "content/spa/SpaConfig.csv"), error);
        if (!spa) ADD_FAILURE() << "SpaConfig.csv: " << error;
        // Skipped when the first table failed, so `error` still belongs to the table that the
        // message names.
        const bool make = spa && t.make.parse(readFile(kRoot / "content/makeup/MakeConfig.csv"), error);
        if (spa && !make) ADD_FAILURE() << "MakeConfig.csv: " << error;
        t.ok = spa && make;
    }
    return t;
}

// The row of tool (page, position): the position counts rows of that page in file order.
int toolRow(const CsvTable& t, int page, int position) {
    int seen = 0;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        // The count goes up only on rows of the wanted page, because && skips ++seen on the
        // others. If the page column reads 1, 1, 2, 1, tool (1,3) is row 3.
        if (t.cell(r, "page").text == std::to_string(page) && ++seen == position) return static_cast<int>(r);
    }
    // No such tool. Rule this out before casting the row to size_t, since -1 would become a huge
    // index.
    return -1;
}

// Maps each page number to its count of rows, sorted by page. Text that isn't a number becomes
// page 0 through atoi, and the page checks below then fail on it.
std::map<int, int> toolsPerPage(const CsvTable& t) {
    std::map<int, int> pages;
    for (size_t r = 0; r < t.rowCount(); ++r) ++pages[std::atoi(t.cell(r, "page").text.c_str())];
    return pages;
}

// The header names that both tables must have. Cells are looked up by name, so the order of this
// list and of the columns in a file is free.
const char* const kColumns[] = {"tag",           "defaultImg",    "selectImg",   "useImg",      "page",
                                "defaultEffect", "beforeEffect",  "usingEffect", "afterEffect", "clickEffect",
                                "logic",         "particle",      "boneName",    "soundLoop",   "soundClick",
                                "dragPoint",     "responsePoint", "actionPoint", "targetPath",  "brushPath"};

TEST(ToolTables, HaveEveryColumnAndTheirPages) {
    const Tables& t = tables();
    ASSERT_TRUE(t.ok);
    for (const CsvTable* table : {&t.spa, &t.make}) {
        for (const char* c : kColumns) EXPECT_GE(table->column(c), 0) << "column " << c;
    }
    // The spa pager opens on its last page, the seventh; the makeup pager on page 9 of at least 13.
    const std::map<int, int> spaPages = {{1, 5}, {2, 1}, {3, 2}, {4, 1}, {5, 4}, {6, 2}, {7, 3}};
    const auto spa = toolsPerPage(t.spa);
    // The size is exact, while the counts per page are lower limits. With seven pages required and
    // each of 1 to 7 looked up below, an eighth page fails, and so does a page 0 in place of a
    // real one.
    ASSERT_EQ(spa.size(), 7u);
    for (const auto& [page, least] : spaPages) EXPECT_GE(spa.at(page), least) << "spa page " << page;
    const std::map<int, int> makePages = {{1, 1}, {2, 3},  {3, 5},  {4, 3},  {5, 5},  {6, 5}, {7, 1},
                                          {8, 3}, {9, 11}, {10, 5}, {11, 5}, {12, 2}, {13, 3}};
    const auto make = toolsPerPage(t.make);
    for (const auto& [page, least] : makePages) {
        // Checked before at(), which would throw on a missing page instead of naming it.
        ASSERT_TRUE(make.count(page)) << "makeup page " << page;
        EXPECT_GE(make.at(page), least) << "makeup page " << page;
    }
    // Keys in a map are distinct and sorted, so if the first is 1 and the last equals their
    // number, there is no gap. Pages 1, 2 and 4 give a size of 3 but a last page of 4, and fail.
    // More than 13 pages are allowed.
    EXPECT_EQ(make.begin()->first, 1);
    EXPECT_EQ(make.rbegin()->first, static_cast<int>(make.size())) << "makeup pages have a gap";
}

// One cell that must hold exactly `value`. `spa` picks the spa table, otherwise the makeup table;
// page and position count from 1, as in toolRow.
struct Expect {
    bool spa;
    int page, position;
    const char* column;
    const char* value;
};

// What the game's code fixes for particular tools.
const Expect kFixedCells[] = {
    {true, 1, 1, "logic", "MyLogic_1"},
    {true, 1, 1, "boneName", "h_model1"},
    {true, 1, 1, "targetPath", "content/spa/bubble.png"},
    {true, 1, 2, "logic", "MyLogic_1"},
    {true, 1, 3, "logic", "MyLogic_5"},
    {true, 1, 3, "targetPath", "content/spa/bubble.png"},
    {true, 1, 4, "logic", "MyLogic_2"},
    {true, 1, 4, "boneName", "facial_scrub"},
    {true, 1, 4, "targetPath", "content/spa/wash_target.png"},
    {true, 1, 4, "brushPath", "content/spa/wash_brush.png"},
    {true, 1, 5, "boneName", "{water_drop}"},
    {true, 3, 1, "logic", "Logic_8_s"},
    {true, 3, 1, "boneName", "doudou_"},
    {true, 5, 1, "boneName", "{eye_mask_1,eye_mask_2}"},
    {true, 5, 2, "boneName", "{eye_mask_1,eye_mask_2}"},
    {true, 5, 3, "boneName", "{eye_mask_1,eye_mask_2}"},
    {true, 5, 4, "boneName", "{eye_mask_1,eye_mask_2}"},
    {true, 5, 2, "defaultEffect", "DefaultEyeMask"},
    {true, 5, 2, "beforeEffect", "none"},
    {true, 5, 2, "usingEffect", "UsingEyeMask"},
    {true, 5, 2, "afterEffect", "AfterEyeMask"},
    {true, 5, 2, "clickEffect", "ClickEyeMask"},
    {true, 6, 1, "logic", "Logic_2"},
    {true, 6, 1, "boneName", "dark_circles_1"},
    {true, 6, 1, "brushPath", "content/spa/wash_brush.png"},
    {true, 6, 2, "logic", "Logic_8_s"},
    {true, 6, 2, "boneName", "fur_"},
    {true, 7, 3, "defaultEffect", "DefaultNext_Scale"},

    {false, 1, 1, "targetPath", "h_eye"},
    {false, 1, 1, "logic", "MyLogic_3"},
    {false, 1, 1, "boneName", "{h_eye_1}"},
    {false, 2, 2, "targetPath", "eyelash"},
    {false, 2, 2, "logic", "MyLogic_4_s"},
    {false, 2, 2, "boneName", "eyelash_1"},
    {false, 2, 3, "boneName", "eyelash_2"},
    {false, 3, 2, "targetPath", "brow"},
    {false, 3, 2, "boneName", "{brow_1}"},
    {false, 3, 3, "targetPath", "blusher"},
    {false, 3, 3, "logic", "MyLogic_4_s_alpha"},
    {false, 3, 3, "boneName", "blusher_2"},
    {false, 3, 4, "targetPath", "lip_gross"},
    {false, 3, 4, "logic", "MyLogic_4_s"},
    {false, 3, 4, "boneName", "lip_gross"},
    {false, 3, 5, "targetPath", "eyeliner"},
    {false, 3, 5, "logic", "MyLogic_4"},
    {false, 3, 5, "boneName", "eyeliner_0"},
    {false, 4, 2, "targetPath", "eye_shadow"},
    {false, 4, 2, "boneName", "eye_shadow_1"},
    {false, 4, 3, "targetPath", "eye_shadow"},
    {false, 4, 3, "boneName", "eye_shadow_2"},
    {false, 4, 4, "logic", "MyLogic_11"},
    {false, 4, 4, "boneName",
     "{eye_shadow_1,eye_shadow_2,lip_gross,blusher_1,blusher_2,eyeliner_0,eyeliner_1,eyelash_1,eyelash_2}"},
    {false, 5, 5, "boneName", "{h_eyelash}"},
    {false, 6, 5, "boneName", "{blusher_1}"},
    {false, 8, 3, "targetPath", "face"},
    {false, 8, 3, "boneName", "{face_1}"},
    {false, 9, 4, "logic", "MyLogic_4"},
    {false, 9, 11, "logic", "MyLogic_4"},
    {false, 9, 11, "targetPath", "lip_gross"},
    {false, 10, 2, "logic", "MyLogic_4"},
    {false, 10, 5, "targetPath", "blusher"},
    {false, 10, 4, "boneName", "blusher_1"},
    {false, 11, 2, "logic", "MyLogic_4"},
    {false, 11, 5, "targetPath", "eyeliner"},
    {false, 11, 3, "boneName", "eyeliner_1"},
    {false, 12, 1, "targetPath", "hair"},
    {false, 12, 1, "boneName", "{hair_1}"},
    {false, 12, 2, "targetPath", "headwear"},
    {false, 12, 2, "boneName", "{headwear_1}"},
    {false, 13, 1, "targetPath", "earings"},
    {false, 13, 2, "targetPath", "necklace"},
    {false, 13, 2, "boneName", "{necklace_1}"},
};

TEST(ToolTables, HoldTheToolsTheGameFixes) {
    const Tables& t = tables();
    ASSERT_TRUE(t.ok);
    for (const Expect& e : kFixedCells) {
        const CsvTable& table = e.spa ? t.spa : t.make;
        const int row = toolRow(table, e.page, e.position);
        // Ends the test at the first missing tool, as there is no row to read from. It also means
        // that the makeup tools (3,3) and (3,4), which are in the list, are known to exist when
        // their rows are used at the end without a check.
        ASSERT_GE(row, 0) << (e.spa ? "spa" : "makeup") << " tool (" << e.page << "," << e.position
                          << ") is missing";
        EXPECT_EQ(table.cell(static_cast<size_t>(row), e.column).text, e.value)
            << (e.spa ? "spa" : "makeup") << " tool (" << e.page << "," << e.position << ") " << e.column;
    }
    // The game hands the first four eye-mask tools, in page order, to the four masks.
    std::vector<std::pair<int, size_t>> masks;  // page, row
    // Gathers the mask tools of the whole table in file order, wherever they are, because a tool
    // on another page would count among the first four as well.
    for (size_t r = 0; r < t.spa.rowCount(); ++r) {
        if (t.spa.cell(r, "defaultEffect").text == "DefaultEyeMask")
            masks.emplace_back(std::atoi(t.spa.cell(r, "page").text.c_str()), r);
    }
    // The sort has to be stable: it compares pages only, and rows of the same page must keep their
    // file order, which is what gives them their positions.
    std::stable_sort(masks.begin(), masks.end(), [](auto& a, auto& b) { return a.first < b.first; });
    ASSERT_GE(masks.size(), 4u);
    // The first four have to be tools (5,1) to (5,4). A mask tool on page 4 would sort ahead of
    // them and move each one to the next mask.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<int>(masks[static_cast<size_t>(i)].second), toolRow(t.spa, 5, i + 1));
    // Two neighbouring grid tools must not share a category.
    EXPECT_NE(t.make.cell(static_cast<size_t>(toolRow(t.make, 3, 3)), "targetPath").text,
              t.make.cell(static_cast<size_t>(toolRow(t.make, 3, 4)), "targetPath").text);
}

TEST(ToolTables, NameOnlyRegisteredEffectsAndLogics) {
    // The names a table may use. A name new to a table has to be added here too, or this test
    // fails. An empty cell isn't in the set, so a tool without an effect must say "none".
    const std::set<std::string> effects = {"DefaultShadow_8",
                                           "DefaultShadow_8_action",
                                           "DefaultEyeMask",
                                           "UsingEyeMask",
                                           "AfterEyeMask",
                                           "ClickEyeMask",
                                           "DefaultNext_Scale",
                                           "AfterShadow",
                                           "UsingShadow",
                                           "ClickShadow",
                                           "none"};
    const std::set<std::string> logics = {"MyLogic_1",  "MyLogic_5",   "MyLogic_2",         "MyLogic_3",
                                          "MyLogic_4",  "MyLogic_4_s", "MyLogic_4_s_alpha", "MyLogic_e1",
                                          "MyLogic_e4", "MyLogic_e6",  "MyLogic_11",        "Logic_8_s",
                                          "Logic_1",    "Logic_2",     "Logic_3",           "Logic_4",
                                          "Logic_6",    "Logic_10",    "Logic_11"};
    const Tables& t = tables();
    ASSERT_TRUE(t.ok);
    for (const CsvTable* table : {&t.spa, &t.make}) {
        for (size_t r = 0; r < table->rowCount(); ++r) {
            const std::string tag = table->cell(r, "tag").text;
            for (const char* c :
                 {"defaultEffect", "beforeEffect", "usingEffect", "afterEffect", "clickEffect"}) {
                EXPECT_TRUE(effects.count(table->cell(r, c).text))
                    << tag << " " << c << " \"" << table->cell(r, c).text << "\"";
            }
            // There is no "none" among the logics, so every tool must name a real one; an empty
            // cell fails.
            EXPECT_TRUE(logics.count(table->cell(r, "logic").text))
                << tag << " logic \"" << table->cell(r, "logic").text << "\"";
        }
    }
}

TEST(ToolTables, QuoteListsAndPoints) {
    const Tables& t = tables();
    ASSERT_TRUE(t.ok);
    for (const CsvTable* table : {&t.spa, &t.make}) {
        for (size_t r = 0; r < table->rowCount(); ++r) {
            const std::string tag = table->cell(r, "tag").text;
            const auto& bones = table->cell(r, "boneName");
            // Only a value that starts with a brace is treated as a list; a plain name needs no
            // quotes. In "{eye_mask_1,eye_mask_2}" the comma would split the cell in two if it
            // weren't quoted. The check for empty text protects front().
            if (!bones.text.empty() && bones.text.front() == '{') {
                EXPECT_TRUE(bones.quoted && bones.text.back() == '}') << tag << " boneName " << bones.text;
            }
            for (const char* c : {"dragPoint", "responsePoint", "actionPoint"}) {
                const auto& cell = table->cell(r, c);
                // Start outside the allowed range, so a number that sscanf didn't read fails the
                // range check as well.
                double x = -1, y = -1;
                char rest = 0;
                EXPECT_TRUE(cell.quoted) << tag << " " << c;
                // Exactly 2 means two numbers and nothing after them, since the final %c catches
                // any leftover character, even a space. "0.5;0.5" gives 2, "0.5;0.5x" gives 3 and
                // "0.5" gives 1.
                EXPECT_EQ(std::sscanf(cell.text.c_str(), "%lf;%lf%c", &x, &y, &rest), 2)
                    << tag << " " << c << " " << cell.text;
                EXPECT_TRUE(x >= 0 && x <= 1 && y >= 0 && y <= 1) << tag << " " << c << " " << cell.text;
            }
        }
    }
}

TEST(ToolTables, NameFilesThatExist) {
    const Tables& t = tables();
    ASSERT_TRUE(t.ok);
    std::vector<std::string> missing;
    // Records a name that doesn't resolve and carries on, so the check near the end lists them
    // all, each with its tool and column.
    auto need = [&](const std::string& tag, const char* column, const std::string& name) {
        if (!resolves(name)) missing.push_back(tag + " " + column + ": " + name);
    };
    for (const CsvTable* table : {&t.spa, &t.make}) {
        for (size_t r = 0; r < table->rowCount(); ++r) {
            const std::string tag = table->cell(r, "tag").text;
            for (const char* c :
                 {"defaultImg", "selectImg", "useImg", "soundLoop", "soundClick", "brushPath"}) {
                const std::string name = table->cell(r, c).text;
                // Only brushPath may be empty. In the other columns an empty cell goes to need(),
                // doesn't resolve and is listed as missing.
                if (!name.empty() || std::string(c) != "brushPath") need(tag, c, name);
            }
            const std::string target = table->cell(r, "targetPath").text;
            // A spa target is the path of a picture and is looked up as it stands. A target may be
            // empty in either table.
            if (table == &t.spa && !target.empty()) need(tag, "targetPath", target);
            // A makeup target is a category folder: painting logics load "makeup/<target>/<n>.png".
            if (table == &t.make && !target.empty()) need(tag, "targetPath", "makeup/" + target + "/1.png");
        }
    }
    // Colour tools paint with the colour picture of their index.
    struct Colours {
        // Positions `first` to `last`, both included, on a makeup page. The picture number is the
        // position plus `offset`.
        int page, first, last, offset;
    };
    // On page 9, positions 4 to 11 need pictures 4.png to 11.png of their target folder. On page
    // 11, positions 2 to 5 with an offset of 4 need 6.png to 9.png.
    for (const Colours& c : {Colours{9, 4, 11, 0}, Colours{10, 2, 5, 0}, Colours{11, 2, 5, 4}}) {
        for (int pos = c.first; pos <= c.last; ++pos) {
            const int row = toolRow(t.make, c.page, pos);
            ASSERT_GE(row, 0);
            const std::string target = t.make.cell(static_cast<size_t>(row), "targetPath").text;
            // The double slash is folded by resolves(): tool (9,11) with the target "lip_gross"
            // asks for "makeup//lip_gross/11.png", which is found as
            // "content/makeup/lip_gross/11.png".
            need(t.make.cell(static_cast<size_t>(row), "tag").text, "colour",
                 "makeup//" + target + "/" + std::to_string(pos + c.offset) + ".png");
        }
    }
    // The dark-circle tool's target is swapped at start for one of two pictures.
    need("spa_6_1", "targetPath", "spa/dark_circles.png");
    need("spa_6_1", "targetPath", "spa/dark_circles1.png");
    EXPECT_TRUE(missing.empty()) << joined(missing, 30);

    // The tweezers' clip frames replace their use picture, so they match it.
    const int tweezers = toolRow(t.spa, 6, 2);
    ASSERT_GE(tweezers, 0);
    // picture() looks only under the root and doesn't try the prefixes that resolves() does, so
    // this cell has to hold the full path from the root.
    const Picture& use = picture(t.spa.cell(static_cast<size_t>(tweezers), "useImg").text);
    for (const char* frame : {"content/spa/tweezers_u1.png", "content/spa/tweezers_u2.png"}) {
        const Picture& p = picture(frame);
        // The test for p.w > 0 matters because two missing pictures are both 0x0 and would match
        // each other.
        EXPECT_TRUE(p.w == use.w && p.h == use.h && p.w > 0) << frame;
    }
}

}  // namespace
