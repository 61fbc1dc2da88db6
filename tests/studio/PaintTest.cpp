#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "director/Director.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "paint/Scribble.h"
#include "paint/ScribbleArmatureNode.h"
#include "paint/ScribbleNode.h"
#include "paint/ScribbleShapeNode.h"
#include "render/Image.h"
#include "render/RenderTexture.h"
#include "render/Texture2D.h"
#include "support/EngineFixture.h"
#include "support/Pictures.h"

using namespace studio;
namespace fs = std::filesystem;

namespace {

using testing_support::Px;

// Flattens the pixels, in the order given, into a texture of w by h; px must hold w * h entries.
// The caller owns the returned reference and has to release it.
eng::Texture2D* texture(int w, int h, const std::vector<Px>& px) {
    std::vector<uint8_t> raw;
    for (const Px& p : px) raw.insert(raw.end(), p.begin(), p.end());
    auto* t = new eng::Texture2D();
    t->initWithData(raw.data(), w, h);
    return t;
}

// Puts a 1x1 target through a 1x1 brush onto one opaque blue pixel, so the outcome depends on the
// blend rule alone and not on geometry. The return value of paint is checked too: it has to be
// true exactly when the pixel ended up different from blue.
TEST(PaintBlendTest, EachBrushTypeBlendsOnePixelAsTheTableSays) {
    const Px blue{0, 0, 255, 255}, red{255, 0, 0, 255}, halfRed{255, 0, 0, 128}, halfGreen{0, 255, 0, 128};
    struct Case {
        const char* what;
        Px target;
        uint8_t brushAlpha;
        int type;
        bool antiAliased;
        bool solid;
        float rate;
        float brushTest, targetTest;
        Px expected;  // premultiplied, over a blue canvas
    };
    // Worked values: "over" with alpha 128 gives red 128 and leaves blue 255 * 127 / 255 = 127.
    // Type 2 multiplies the source by its alpha once more, so green 128 drops to 64 and the alpha
    // is 64 + 127 = 191. Not solid at rate 0.25 lays black at 0.75, leaving blue at 255 * 0.25,
    // about 64; a brush alpha of 128 weakens that to about 0.38, leaving 159. In the last two rows
    // an alpha of 128 / 255, about 0.50, falls short of the 0.6 test, so nothing is drawn.
    const Case cases[] = {
        {"replace", red, 255, 0, false, true, 1, 0, 0, {255, 0, 0, 255}},
        {"replace ignores a soft brush", red, 128, 0, false, true, 1, 0, 0, {255, 0, 0, 255}},
        {"replace, anti-aliased, goes over", red, 128, 0, true, true, 1, 0, 0, {128, 0, 127, 255}},
        {"over", halfRed, 255, 1, false, true, 1, 0, 0, {128, 0, 127, 255}},
        {"alpha weighs the source twice", halfGreen, 255, 2, false, true, 1, 0, 0, {0, 64, 127, 191}},
        {"erase by the brush alpha, not the solid rule",
         red,
         128,
         3,
         false,
         false,
         1,
         0,
         0,
         {0, 0, 127, 127}},
        {"erase with a full brush", red, 255, 3, true, true, 1, 0, 0, {0, 0, 0, 0}},
        {"clear", red, 128, 4, false, true, 1, 0, 0, {0, 0, 0, 0}},
        {"not solid: black at 1 - rate", red, 255, 1, false, false, 0.25f, 0, 0, {0, 0, 64, 255}},
        {"not solid, anti-aliased", red, 128, 1, true, false, 0.25f, 0, 0, {0, 0, 159, 255}},
        {"brush alpha under the test", red, 128, 0, false, true, 1, 0.6f, 0, blue},
        {"target alpha under the test", halfRed, 255, 0, false, true, 1, 0, 0.6f, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* target = texture(1, 1, {c.target});
        auto* brush = texture(1, 1, {{255, 255, 255, c.brushAlpha}});
        Scribble s;
        s.setTarget(target);
        s.setBrush(brush, 1);
        s.setBrushType(c.type);
        s.setAntiAliasingBrush(c.antiAliased);
        s.setTargetSolid(c.solid, c.rate);
        s.setBrushAlphaTest(c.brushTest);
        s.setTargetAlphaTest(c.targetTest);
        // The creation references are given up before painting, so this also relies on the painter
        // holding its own references to both textures.
        target->release();
        brush->release();
        ScribbleCanvas canvas{{blue.begin(), blue.end()}, 1, 1};
        // Start and end are both the centre of the only pixel, which makes the stroke a single
        // dot.
        const bool changed = s.paint(canvas, {0.5f, 0.5f}, {0.5f, 0.5f});
        EXPECT_EQ(Px({canvas.pixels[0], canvas.pixels[1], canvas.pixels[2], canvas.pixels[3]}), c.expected);
        EXPECT_EQ(changed, c.expected != blue);
    }
}

class PaintTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string pattern = (fs::temp_directory_path() / "paint-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        brush9 = picture("brush9.png", 9, 9, std::vector<Px>(81, Px{255, 255, 255, 255}));
        dot = picture("dot.png", 1, 1, {{255, 255, 255, 255}});
        runScene(eng::Scene::create());
    }
    void TearDown() override {
        EngineFixture::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string picture(const std::string& name, int w, int h, const std::vector<Px>& px) {
        return testing_support::writePicture(dir, name, w, h, px);
    }
    // The canvas upright, rows from the top.
    static std::vector<Px> shown(const ScribbleNode* node) {
        return testing_support::shownPixels(node->getCanvas());
    }
    // A node in the scene at `at`, so world points differ from canvas points.
    template <class T>
    T* placed(T* node, const eng::Vec2& at) {
        eng::Director::getInstance()->getRunningScene()->addChild(node);
        node->setPosition(at);
        return node;
    }

    std::string dir, brush9, dot;
    const Px clear{0, 0, 0, 0};
};

// The twelve colours all differ, for example pixel 0 is (0, 250, 0) and pixel 11 is (220, 30, 11),
// so a flipped, mirrored or shifted copy can't pass. The 9x9 brush at the canvas centre reaches
// 4.5 pixels each way, more than the 2 and 1.5 that the 4x3 canvas needs.
TEST_F(PaintTest, ABrushOverTheWholeCanvasCopiesTheTargetUpright) {
    std::vector<Px> target;
    for (int i = 0; i < 12; ++i) target.push_back({uint8_t(20 * i), uint8_t(250 - 20 * i), uint8_t(i), 255});
    auto* node = placed(ScribbleNode::create(eng::Size(4, 3)), {200, 300});
    ASSERT_NE(node, nullptr);
    node->useTarget(picture("target.png", 4, 3, target));
    node->useBrush(brush9, 0, 1.0f);
    const uint64_t before = node->getCanvas()->getTexture()->getVersion();
    node->paint({200, 300}, {200, 300});
    EXPECT_GT(node->getCanvas()->getTexture()->getVersion(), before) << "a changed canvas uploads";
    EXPECT_EQ(shown(node), target);
}

// The 6x3 canvas is centred on (100, 100), so its lower-left corner is at world (97, 98.5) and
// world (97.5, 100) is canvas (0.5, 1.5). In the expected list the middle row holds indices 6 to
// 11.
TEST_F(PaintTest, AStrokeReplacesThenErasesExactlyThePixelsItCrosses) {
    auto* node = placed(ScribbleNode::create(eng::Size(6, 3)), {100, 100});
    node->useTarget(picture("white.png", 6, 3, std::vector<Px>(18, Px{255, 255, 255, 255})));
    node->useBrush(dot, 0, 1.0f);
    // Canvas points (0.5, 1.5) to (4.5, 1.5): the middle row, all but the last pixel.
    node->paint({97.5f, 100}, {101.5f, 100});
    const Px w{255, 255, 255, 255};
    std::vector<Px> expected(18, clear);
    for (int x = 0; x < 5; ++x) expected[6 + x] = w;
    EXPECT_EQ(shown(node), expected);

    // This overload changes just the type: the dot texture stays in use, so the erasing stroke is
    // still one pixel wide. World x 98.5 to 99.5 is canvas x 1.5 to 2.5, which clears indices 7
    // and 8.
    node->useBrush(3);
    node->setBrushSolid(false, 1.0f);
    node->paint({98.5f, 100}, {99.5f, 100});
    expected[7] = expected[8] = clear;
    EXPECT_EQ(shown(node), expected);

    // One flag, two setters: solid again through the painter, and a dot replaces once more.
    node->useBrush(0);
    node->getScribble()->setTargetSolid(true, 1.0f);
    // With one point given, a single dot is painted: index 7 turns white again and index 8 stays
    // clear.
    node->paint({98.5f, 100});
    expected[7] = w;
    EXPECT_EQ(shown(node), expected);
}

// The canvas can be changed from outside between two strokes, so a stroke has to start from the
// pixels the texture holds now. If the painter kept an old copy, the first white pixel would come
// back with the second stroke. The test goes on to check that strokes without effect don't upload,
// and that a reset restores the sprite as well as the pixels.
TEST_F(PaintTest, PaintingKeepsWhatOthersDidToTheCanvas) {
    auto* node = placed(ScribbleNode::create(eng::Size(2, 1)), {50, 50});
    node->useTarget(picture("white.png", 2, 1, std::vector<Px>(2, Px{255, 255, 255, 255})));
    node->useBrush(dot, 0, 1.0f);
    node->paint({49.5f, 50});
    node->getCanvas()->clear(0, 0, 0, 0);  // as a logic resets the canvas through the render texture
    node->paint({50.5f, 50});
    EXPECT_EQ(shown(node), (std::vector<Px>{clear, {255, 255, 255, 255}}));

    const uint64_t version = node->getCanvas()->getTexture()->getVersion();
    // Two ways to change nothing: a stroke wholly off the canvas, and white painted over a pixel
    // that is already white.
    node->paint({500, 500}, {600, 600});
    node->paint({50.5f, 50});  // no pixel changes
    EXPECT_EQ(node->getCanvas()->getTexture()->getVersion(), version) << "nothing changed, nothing uploads";

    eng::Sprite* sprite = node->getCanvas()->getSprite();
    sprite->setOpacity(90);
    sprite->setColor(eng::Color3B::BLACK);
    node->resetCanvas();
    EXPECT_EQ(sprite->getOpacity(), 255);
    EXPECT_EQ(sprite->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(shown(node), (std::vector<Px>{clear, clear}));
}

// The warning has to be logged per call and not just once, so three calls give three lines. The
// brush type is that of the last call, 2.
TEST_F(PaintTest, BrushChoiceWarnsOnEveryCall) {
    auto* node = ScribbleNode::create(eng::Size(4, 4));
    for (int i = 0; i < 3; ++i) node->useBrush(brush9, i, 1.0f);
    EXPECT_EQ(countLogged("Warning: Dot use this function frequently"), 3);
    EXPECT_EQ(node->getScribble()->getBrushType(), 2);
}

// The brush covers the whole canvas at both ends of the stroke, so the right half can only stay
// clear because the shape is transparent there. The colour 27 / 255 has to survive the trip
// through floats and come back as the byte 27.
TEST_F(PaintTest, AShapeNodePaintsItsColourOnlyOnTheShapesOpaquePixels) {
    // Left half opaque, right half transparent, two rows.
    const Px on{255, 255, 255, 255};
    const std::string shape = picture("shape.png", 4, 2, {on, on, clear, clear, on, on, clear, clear});
    auto* node = placed(ScribbleShapeNode::create(eng::Size(4, 2)), {320, 480});
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->isEnabled());
    node->setShape(shape);
    node->useTargetColor(eng::Color4F{27 / 255.0f, 27 / 255.0f, 27 / 255.0f, 1});
    node->useBrush(brush9, 0, 1.0f);
    node->paint({320, 480}, {321, 480});
    const Px ink{27, 27, 27, 255};
    EXPECT_EQ(shown(node), (std::vector<Px>{ink, ink, clear, clear, ink, ink, clear, clear}));
}

// Uses no bone and no parent node, so the transform passed in is the only link between world and
// canvas. World (97, 197) is (-1.5, -1.5) from the armature's origin after undoing the scale,
// which is canvas (0.5, 0.5). That lower-left pixel is index 12, since rows are listed from the
// top.
TEST_F(PaintTest, AnArmatureCanvasTakesWorldPointsThroughTheArmature) {
    auto* node = ScribbleArmatureNode::create(eng::Size(4, 4));
    ASSERT_NE(node, nullptr);
    node->disable();
    node->useTarget(picture("white.png", 4, 4, std::vector<Px>(16, Px{255, 255, 255, 255})));
    node->useBrush(dot, 0, 1.0f);
    // An armature at (100, 200), scaled 2; the canvas sits at its origin, anchored in the middle,
    // so its lower-left pixel covers world (96..98, 196..198).
    node->setArmatureTransform(eng::AffineTransform::translation(100, 200) *
                               eng::AffineTransform::scaling(2, 2));
    node->paint({97, 197});
    std::vector<Px> expected(16, clear);
    expected[12] = {255, 255, 255, 255};
    EXPECT_EQ(shown(node), expected);
}

// Takes the scene's own convertToWorldSpace as the reference: painting where the scene shows a
// pixel has to hit that pixel. The bone turns by 90 degrees, so a mapping that ignored its
// rotation would land in another corner of the canvas.
TEST_F(PaintTest, ACanvasOnABoneTakesWorldPointsWhereTheBoneShowsIt) {
    const std::string exportFile = dir + "/model.ExportJson";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // manager reads it.
    std::ofstream(exportFile) << R"({"version": 1, "frameRate": 60, "armatures": [{"name": "model",
        "bones": [{"name": "cheek", "x": 30, "y": 250, "rotation": 90, "scale": 2, "displays": [{"size": [10, 10]}]}],
        "movements": [{"name": "idle", "duration": 5, "loop": true}]}]})";
    auto* armatures = eng::ArmatureDataManager::getInstance();
    ASSERT_TRUE(armatures->addArmatureFileInfo(exportFile));
    auto* model = placed(eng::Armature::create("model"), {200, 100});
    // The manager is a shared singleton, so the loaded entries are dropped here; the model has to
    // go on working without them.
    armatures->removeAll();
    eng::Bone* bone = model->getBone("cheek");
    ASSERT_NE(bone, nullptr);

    auto* node = ScribbleArmatureNode::create(eng::Size(4, 4));
    node->setBone(bone);
    node->disable();
    node->useTarget(picture("white.png", 4, 4, std::vector<Px>(16, Px{255, 255, 255, 255})));
    node->useBrush(dot, 0, 1.0f);
    bone->addDisplay(node, 0);
    bone->changeDisplayWithIndex(0, true);
    node->setArmatureTransform(model->getNodeToWorldTransform());

    // Where the scene shows the canvas's lower-left pixel: rotated, scaled and shifted by the bone.
    node->paint(node->convertToWorldSpace({0.5f, 0.5f}));
    std::vector<Px> expected(16, clear);
    expected[12] = {255, 255, 255, 255};
    EXPECT_EQ(shown(node), expected);

    // A logic may keep the canvas after its armature is gone; painting then must not reach the bone.
    node->retain();
    model->removeFromParent();
    frames(1);
    EXPECT_EQ(node->getParent(), nullptr);
    node->paint({0, 0});
    node->release();
}

TEST_F(PaintTest, SizesUnderAPixelGiveNull) {
    // NaN fails every comparison, so a plain "less than one" check would let it through, and
    // infinity passes any lower bound. Neither can be converted to an integer pixel count.
    const eng::Size sizes[] = {{0, 10}, {-5, 5}, {10, -1}, {0.3f, 0.3f}, {NAN, 4}, {INFINITY, 4}};
    for (const eng::Size& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        EXPECT_EQ(ScribbleNode::create(s), nullptr);
        EXPECT_EQ(ScribbleShapeNode::create(s), nullptr);
        EXPECT_EQ(ScribbleArmatureNode::create(s), nullptr);
    }
}

}  // namespace
