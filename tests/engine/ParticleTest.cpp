/*
 * Checks a particle emitter from its configuration to the drawn quads: how many particles live,
 * when the system leaves its parent, how particles move and change, and how a property-list file
 * sets it up or is refused. The fixture runs an empty scene; the behaviour tests add a system to
 * it, step frames, and look at the system or visit the scene with a recording or software
 * renderer. Expected counts rest on 60 frames a second, so a rate of 60 emits one particle a
 * frame.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "node/Scene.h"
#include "particle/ParticleSystem.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "render/soft/SoftRenderer.h"
#include "support/EngineFixture.h"
#include "support/RecordingRenderer.h"

using namespace eng;
using testing_support::RecordingRenderer;
namespace fs = std::filesystem;

namespace {

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>";
}

// One still particle a frame until ten live, each living `life` seconds.
ParticleConfig still(float duration, float life) {
    ParticleConfig c;
    c.duration = duration;
    c.maxParticles = 10;
    c.emissionRate = 60;
    c.life = life;
    return c;
}

class ParticleTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = fs::path(testing::TempDir()) / ("particle_test_" + std::to_string(::getpid()));
        fs::create_directories(dir / "fx");
        oldRoot = FileUtils::getInstance()->getAssetRoot();
        FileUtils::getInstance()->setAssetRoot(dir.string());
        scene = Scene::create();
        // The fixture keeps no reference of its own, so scene is valid as long as it stays the
        // running scene.
        runScene(scene);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        FileUtils::getInstance()->setAssetRoot(oldRoot);
        fs::remove_all(dir);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    // The returned list is the recorder's own and is cleared by the next call, so a reference into
    // it lasts until draw runs again.
    const std::vector<DrawQuad>& draw() {
        recorder.quads.clear();
        scene->visit(&recorder, AffineTransform::IDENTITY, 255);
        return recorder.quads;
    }
    // Mapping the middle of the quad gives the particle's place whatever the quad's size or turn.
    static Vec2 centre(const DrawQuad& q) {
        return q.transform.apply(Vec2(q.size.width / 2, q.size.height / 2));
    }

    fs::path dir;
    std::string oldRoot;
    Scene* scene = nullptr;
    RecordingRenderer recorder;
};

TEST_F(ParticleTest, AutoRemoveFiresOnlyAfterAFiniteEmissionAndItsLastParticle) {
    struct Case {
        const char* what;
        float duration;
        bool autoRemove;
        bool stop;  // stopSystem() after the first frames
        bool removed;
    };
    // Auto-remove depends on the duration, not on being stopped: an endless system that was
    // stopped runs dry but stays in its parent.
    const Case cases[] = {
        {"duration 1, auto-remove", 1, true, false, true},
        {"duration 1, kept", 1, false, false, false},
        {"endless, auto-remove", -1, true, false, false},
        {"endless, stopped, auto-remove", -1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem* p = ParticleSystem::createWithConfig(still(c.duration, 0.5f));
        p->setAutoRemoveOnFinish(c.autoRemove);
        // The reference lets the test ask p about its parent after the scene has dropped it.
        p->retain();
        scene->addChild(p);
        frames(6);
        if (c.stop) p->stopSystem();
        seconds(1.2);  // emission over; the last particles still live
        EXPECT_EQ(p->getParent(), scene);
        EXPECT_EQ(p->isActive(), c.duration < 0 && !c.stop);
        seconds(0.6);
        EXPECT_EQ(p->getParent() == nullptr, c.removed);
        if (!c.removed) {
            // The endless system that still emits has particles; the finished and the stopped one
            // have none.
            EXPECT_EQ(p->getParticleCount() == 0, !p->isActive());
            p->removeFromParent();
        }
        p->release();
    }
}

TEST_F(ParticleTest, StopLetsParticlesPlayOutAndResetStartsAgain) {
    ParticleSystem* p = ParticleSystem::createWithConfig(still(-1, 1));
    scene->addChild(p);
    frames(5);
    EXPECT_EQ(p->getParticleCount(), 5u);
    frames(10);
    EXPECT_EQ(p->getParticleCount(), 10u);  // maxParticles
    p->stopSystem();
    // This ends at frame 45, before the first particle's 60 frames are up, so stopping has ended
    // emission without taking particles away.
    frames(30);
    EXPECT_EQ(p->getParticleCount(), 10u);
    // By frame 105 the tenth particle, born at frame 10, is past its 60 frames.
    seconds(1);
    EXPECT_EQ(p->getParticleCount(), 0u);
    p->resetSystem();
    frames(3);
    EXPECT_EQ(p->getParticleCount(), 3u);
}

// A particle emitted at the system stays in the space its position type names.
TEST_F(ParticleTest, PositionTypeDecidesWhatParticlesFollow) {
    struct Case {
        ParticlePositionType type;
        Vec2 expected;  // after the system moves by (100, 0) and its parent by (0, 50)
    };
    // Free keeps the world position, Relative moves with the parent, and Grouped moves with the
    // system as well: 10 + 100 across, 20 + 50 up.
    const Case cases[] = {
        {ParticlePositionType::Free, {10, 20}},
        {ParticlePositionType::Relative, {10, 70}},
        {ParticlePositionType::Grouped, {110, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Node* parent = Node::create();
        scene->addChild(parent);
        ParticleConfig config = still(-1, 10);
        // One long-lived particle, so the quad seen after the moves is the one emitted before
        // them.
        config.maxParticles = 1;
        config.positionType = c.type;
        ParticleSystem* p = ParticleSystem::createWithConfig(config);
        p->setPosition(10, 20);
        parent->addChild(p);
        frames(1);
        ASSERT_EQ(draw().size(), 1u);
        EXPECT_NEAR(centre(draw()[0]).x, 10, 1e-3);
        p->setPosition(110, 20);
        parent->setPosition(0, 50);
        // No frame is stepped between the moves and this draw, so the change comes from the
        // transforms alone.
        ASSERT_EQ(draw().size(), 1u);
        EXPECT_NEAR(centre(draw()[0]).x, c.expected.x, 1e-3);
        EXPECT_NEAR(centre(draw()[0]).y, c.expected.y, 1e-3);
        // Leaves the scene empty, as draw visits it whole and the next case expects one quad.
        parent->removeFromParent();
    }
}

TEST_F(ParticleTest, ParticlesMoveAndChangeFromStartToEndOverTheirLife) {
    ParticleConfig c = still(-1, 1);
    c.maxParticles = 1;
    c.startSize = 10;
    c.endSize = 30;
    c.startColor = {1, 0, 0, 1};
    c.endColor = {0, 0, 1, 0};
    c.speed = 60;
    c.angle = 90;  // up
    c.gravity = Vec2(120, 0);
    ParticleSystem* p = ParticleSystem::createWithConfig(c);
    scene->addChild(p);
    frames(1);
    seconds(0.5);
    ASSERT_EQ(draw().size(), 1u);
    const DrawQuad& q = draw()[0];
    // Halfway through a one-second life, size is 20, midway between 10 and 30, and red, blue and
    // alpha are near 0.5 * 255.
    EXPECT_NEAR(q.size.width, 20, 0.5);
    EXPECT_NEAR(q.color.r, 128, 3);
    EXPECT_NEAR(q.color.b, 128, 3);
    EXPECT_NEAR(q.color.a, 128, 3);
    Vec2 at = centre(q);
    EXPECT_NEAR(at.y, 30, 1);    // 60 a second for half a second
    EXPECT_NEAR(at.x, 15, 1.5);  // half of 120 × 0.5²
}

// The file's keys reach the emitter: duration, position type, additive blending and the
// texture beside the file.
TEST_F(ParticleTest, AFileSetsTheEmitterAndItsTexture) {
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    Image image;
    ASSERT_TRUE(image.initWithRawData(white.data(), 4, 4));
    // The picture goes in the plist's own folder, not in the asset root, so finding it shows that
    // the name is resolved from the file.
    ASSERT_TRUE(image.saveToFile((dir / "fx" / "dot.png").string(), false));
    write("fx/spark.plist", plist(R"(
        <key>duration</key><real>0.5</real>
        <key>maxParticles</key><integer>20</integer>
        <key>emissionRate</key><real>120</real>
        <key>life</key><real>2</real>
        <key>startSize</key><real>8</real>
        <key>startColor</key><array><real>1</real><real>1</real><real>1</real><real>1</real></array>
        <key>positionType</key><string>grouped</string>
        <key>additive</key><true/>
        <key>texture</key><string>dot.png</string>)"));
    ParticleSystem* p = ParticleSystem::create("fx/spark.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getDuration(), 0.5f);
    EXPECT_EQ(p->getPositionType(), ParticlePositionType::Grouped);
    ASSERT_NE(p->getTexture(), nullptr);
    scene->addChild(p);
    frames(3);
    const auto& quads = draw();
    // 120 a second over three frames of 1/60 second is 6.
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_EQ(quads[0].texture, p->getTexture());
    EXPECT_EQ(quads[0].blend, BlendFunc::ADDITIVE);
    // The file gives no endSize, and the size stays at 8.
    EXPECT_EQ(quads[0].size, Size(8, 8));
}

// Drawn pixels: each particle a square of its size about its place, in its colour.
TEST_F(ParticleTest, ParticlesAreDrawnAsSquaresOfTheirSizeAndColour) {
    ParticleConfig c = still(-1, 10);
    c.maxParticles = 1;
    c.startSize = 20;
    c.startColor = {0, 1, 0, 1};
    c.additive = true;
    ParticleSystem* p = ParticleSystem::createWithConfig(c);
    p->setPosition(100, 200);
    scene->addChild(p);
    frames(1);
    SoftRenderer soft;
    soft.beginFrame(Size(640, 960), Color4B(255, 0, 0, 255));
    scene->visit(&soft, AffineTransform::IDENTITY, 255);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(soft.readFrame(px, w, h));
    auto at = [&](int x, int y) {  // y up
        // The frame's rows start at the top, so y is turned over: with h = 960, y = 200 is row
        // 759.
        const uint8_t* q = &px[static_cast<size_t>(((h - 1 - y) * w + x) * 4)];
        return Color4B(q[0], q[1], q[2], q[3]);
    };
    EXPECT_EQ(at(100, 200), Color4B(255, 255, 0, 255));  // green added to the red ground
    // The square reaches 10 each way, so (108, 192) is inside it; a disc of that radius would miss
    // this point, which is about 11.3 from the centre. The next two points, 13 away, lie outside.
    EXPECT_EQ(at(108, 192), Color4B(255, 255, 0, 255));
    EXPECT_EQ(at(113, 200), Color4B(255, 0, 0, 255));
    EXPECT_EQ(at(100, 187), Color4B(255, 0, 0, 255));
}

TEST_F(ParticleTest, MalformedFilesGiveOneLogLineAndNoSystem) {
    // These keys are enough for a file to load, as plain.plist shows below, so where a case adds
    // one bad entry to them, that entry is the cause of the failure.
    const std::string required =
        "<key>duration</key><real>1</real><key>maxParticles</key><integer>5</integer><key>life</key><real>1</"
        "real>";
    // The cut at 80 characters falls just inside the closing tag of the first key. A duration of
    // -1 means endless, so -3 stands for negatives without a meaning.
    const std::pair<const char*, std::string> cases[] = {
        {"empty file", ""},
        {"truncated", plist(required).substr(0, 80)},
        {"not a property list", "<root><dict/></root>"},
        {"no dictionary", "<plist version=\"1.0\"><array/></plist>"},
        {"key without a value", plist(required + "<key>speed</key>")},
        {"value without a key", plist("<real>1</real>" + required)},
        {"number that is not one", plist(required + "<key>speed</key><real>fast</real>")},
        {"string where a number belongs", plist(required + "<key>angle</key><string>up</string>")},
        {"colour of three numbers",
         plist(required + "<key>startColor</key><array><real>1</real><real>1</real>"
                          "<real>1</real></array>")},
        {"unknown position type", plist(required + "<key>positionType</key><string>sticky</string>")},
        {"no maxParticles", plist("<key>duration</key><real>1</real><key>life</key><real>1</real>")},
        {"no particles at all",
         plist("<key>duration</key><real>1</real><key>maxParticles</key><integer>0</integer>"
               "<key>life</key><real>1</real>")},
        {"duration below -1",
         plist("<key>duration</key><real>-3</real><key>maxParticles</key><integer>5</integer>"
               "<key>life</key><real>1</real>")},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        write("broken.plist", text);
        size_t before = logLines.size();
        EXPECT_EQ(ParticleSystem::create("broken.plist"), nullptr);
        // Stops here if nothing was logged, since back() on an empty list is undefined.
        ASSERT_EQ(logLines.size(), before + 1);
        EXPECT_NE(logLines.back().find("broken.plist"), std::string::npos);
    }
    size_t before = logLines.size();
    EXPECT_EQ(ParticleSystem::create("missing.plist"), nullptr);
    EXPECT_EQ(logLines.size(), before + 1);

    // A texture that is not there: one line, and plain quads.
    write("plain.plist", plist(required + "<key>texture</key><string>nowhere.png</string>"));
    before = logLines.size();
    ParticleSystem* p = ParticleSystem::create("plain.plist");
    // A missing texture, unlike a bad key, does not refuse the file.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(logLines.size(), before + 1);
    EXPECT_EQ(p->getTexture(), nullptr);
}

}  // namespace
